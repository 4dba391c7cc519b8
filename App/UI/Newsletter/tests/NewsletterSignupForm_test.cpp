/*
 * Table-driven checks of the pure parts: which texts pass as one whole address, how form values
 * are percent-encoded byte by byte, how a submission moves the form's state and what reaches the
 * send step, and which states carry a message. None of these touch the network. The send step is a
 * lambda that records each address and answers the case's server verdict, so a test can tell what
 * would have been posted.
 */
#include "Newsletter/EmailAddressValidation.h"
#include "Newsletter/NewsletterRequest.h"
#include "Newsletter/NewsletterSignupForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;
using FormState = NewsletterSignupForm::FormState;

TEST(EmailAddressValidation, OnlyOneWholeAddressPasses) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Each invalid case breaks one rule: no "@" or two, an empty side, a single-label domain, a
    // top level of one letter or of digits, a leading hyphen, stray dots, whitespace, a second
    // address or extra words, a quoted local part, or a scheme prefix, whose ':' is not a
    // local-part character.
    const std::vector<Case> cases{
        {"jane@example.com", true},
        {"jane.doe+news@mail.example.co.uk", true},
        {"o'neil&co@example.org", true},
        {"j\xC3\xB6rg@b\xC3\xA4" "ckerei.de", true},
        {"", false},
        {"jane", false},
        {"jane@", false},
        {"@example.com", false},
        {"jane@example", false},
        {"jane@example.c", false},
        {"jane@example.123", false},
        {"jane@@example.com", false},
        {"jane@-example.com", false},
        {".jane@example.com", false},
        {"ja..ne@example.com", false},
        {"jane@example..com", false},
        {"jane doe@example.com", false},
        {" jane@example.com", false},
        {"jane@example.com bob@example.com", false},
        {"jane@example.com, bob@example.com", false},
        {"mail jane@example.com", false},
        {"\"jane\"@example.com", false},
        {"mailto:jane@example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidEmailAddress(c.text), c.valid) << c.text;
}

TEST(NewsletterRequest, FormValuesAreEncodedOutsideTheQueryCharactersAndTheReservedOnes) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    // Every reserved character is escaped, as is '%' itself ("100%" gives "100%25"), each byte of
    // a multi-byte character separately, and control characters such as a newline ("%0A"). Only
    // alphanumerics and "-._~/?" pass unchanged.
    const std::vector<Case> cases{
        {"jane@example.com", "jane%40example.com"},
        {"a+b c", "a%2Bb%20c"},
        {":#[]@!$&'()*+,;=", "%3A%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {"\"quoted\"", "%22quoted%22"},
        {"-._~/?", "-._~/?"},
        {"100%", "100%25"},
        {"j\xC3\xB6rg\xF0\x9F\x87\xAA", "j%C3%B6rg%F0%9F%87%AA"},
        {"line\nbreak", "line%0Abreak"},
    };
    for (const auto& c : cases) EXPECT_EQ(formURLEncoded(c.text), c.encoded) << c.text;

    const std::string long10k(10'000, 'x');
    EXPECT_EQ(formURLEncoded(long10k), long10k);
    // Each '&' grows to three characters: 10,000 times 3 gives 30,000.
    EXPECT_EQ(formURLEncoded(std::string(10'000, '&')).size(), 30'000u);
    EXPECT_EQ(newsletterSignupBody("a+b@example.com", "com.fernquill.navorel"),
              "email=a%2Bb%40example.com&tag=com.fernquill.navorel");
}

TEST(NewsletterSignupForm, SubmissionsMoveTheStateAndSendOnlyValidTrimmedAddresses) {
    struct Case {
        std::string what;
        std::string field;
        std::optional<bool> serverAccepts; // none: nothing may be sent
        FormState state;
        std::string fieldAfter;
        std::string sent;
    };
    const std::vector<Case> cases{
        {"blank field is cleared", " \n\t ", std::nullopt, FormState::empty, "", ""},
        {"spaces around a valid address", "  jane@example.com\n", true, FormState::formDataAccepted,
         "  jane@example.com\n", "jane@example.com"},
        {"server rejects", "jane@example.com", false, FormState::formDataRejected, "jane@example.com",
         "jane@example.com"},
        {"two addresses", "jane@example.com bob@example.com", std::nullopt, FormState::emailAddressInvalid,
         "jane@example.com bob@example.com", ""},
        {"address and words", "jane@example.com please", std::nullopt, FormState::emailAddressInvalid,
         "jane@example.com please", ""},
    };
    for (const auto& c : cases) {
        NewsletterSignupForm form;
        // Starting from formDataRejected shows that each submission replaces the previous outcome.
        form.formState = FormState::formDataRejected; // any state before
        form.emailAddress = c.field;
        std::vector<std::string> sent;
        form.submit([&](const std::string& address) {
            sent.push_back(address);
            // The send step already sees formDataSent, so the state moves before the request; the
            // view relies on this to disable the field during a request.
            EXPECT_EQ(form.formState, FormState::formDataSent) << c.what;
            // The fallback of true matters only for cases that must not send; a send there would
            // show up as an extra entry in sent.
            return c.serverAccepts.value_or(true);
        });
        EXPECT_EQ(form.formState, c.state) << c.what;
        EXPECT_EQ(form.emailAddress, c.fieldAfter) << c.what;
        // An empty expected string means nothing may be sent; otherwise exactly that trimmed
        // address is sent once.
        EXPECT_EQ(sent, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent}) << c.what;
    }
}

TEST(NewsletterSignupForm, OnlyTheThreeOutcomesHaveAMessage) {
    EXPECT_EQ(NewsletterSignupForm::message(FormState::empty), std::nullopt);
    EXPECT_EQ(NewsletterSignupForm::message(FormState::formDataSent), std::nullopt);
    EXPECT_EQ(NewsletterSignupForm::message(FormState::emailAddressInvalid),
              "\u2753 This address doesn\u2019t look right. Please check for typos.");
    EXPECT_EQ(NewsletterSignupForm::message(FormState::formDataAccepted),
              "\u2705 Success! To complete the sign-up, please **click the link in the confirmation email in your "
              "mailbox.**");
    EXPECT_EQ(NewsletterSignupForm::message(FormState::formDataRejected),
              "\u274C That didn\u2019t work. Try again, please\u2026?");
    // rawValue spells the enumerator's own name.
    EXPECT_EQ(NewsletterSignupForm::rawValue(FormState::emailAddressInvalid), "emailAddressInvalid");
}
