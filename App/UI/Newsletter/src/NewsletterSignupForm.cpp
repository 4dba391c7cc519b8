/*
 * The form's state machine, kept apart from any widget. beginSubmission trims and checks the
 * address and moves to formDataSent only when there is something to send. finishSubmission records
 * the server's answer, and message maps each state to its localised text. subscribe is the default
 * send step: it validates again and posts to the base address from the NewsletterServerKey
 * dependency, so a direct call never sends an address that fails validation.
 */
#include "Newsletter/NewsletterSignupForm.h"

#include "Dependencies/DependencyValues.h"
#include "Localization/Localization.h"
#include "Newsletter/EmailAddressValidation.h"
#include "Newsletter/NewsletterRequest.h"
#include "StringExtensions/StringExtensions.h"

namespace navorel {

std::string_view NewsletterSignupForm::rawValue(FormState state) {
    switch (state) {
    case FormState::empty: return "empty";
    case FormState::emailAddressInvalid: return "emailAddressInvalid";
    case FormState::formDataSent: return "formDataSent";
    case FormState::formDataAccepted: return "formDataAccepted";
    case FormState::formDataRejected: return "formDataRejected";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "empty";
}

std::optional<std::string> NewsletterSignupForm::message(FormState state) {
    switch (state) {
    case FormState::emailAddressInvalid:
        return localized("NewsletterSignup.FormState.emailAddressInvalid",
                         "\u2753 This address doesn\u2019t look right. Please check for typos.",
                         "Final onboarding newsletter sign-up form validation message shown when the entered email "
                         "address is malformed. Preserve the leading question-mark symbol; the user-provided address "
                         "remains verbatim.");
    case FormState::formDataAccepted:
        return localized("NewsletterSignup.FormState.formDataAccepted",
                         "\u2705 Success! To complete the sign-up, please **click the link in the confirmation email in "
                         "your mailbox.**",
                         "Final onboarding newsletter sign-up success message shown after the service accepts the "
                         "request. Preserve the leading checkmark symbol and Markdown bold markers; it instructs the "
                         "user to confirm the opt-in email.");
    case FormState::formDataRejected:
        return localized("NewsletterSignup.FormState.formDataRejected",
                         "\u274C That didn\u2019t work. Try again, please\u2026?",
                         "Final onboarding newsletter sign-up failure message shown when the service rejects the "
                         "request. Preserve the leading cross-mark symbol; it asks the user to retry.");
    case FormState::empty:
    case FormState::formDataSent: return std::nullopt;
    }
    // Reached only for a value outside the enumerators; it shows no message.
    return std::nullopt;
}

bool NewsletterSignupForm::subscribe(const std::string& emailAddress, const std::string& tag) {
    // Validated again because subscribe can be called without beginSubmission, as the server tests
    // do.
    if (!isValidEmailAddress(emailAddress)) return false;
    // dependency<NewsletterServerKey>() gives the base address, which tests replace through
    // DependencyOverride.
    return postNewsletterSignup(dependency<NewsletterServerKey>(), newsletterSignupBody(emailAddress, tag));
}

std::optional<std::string> NewsletterSignupForm::beginSubmission() {
    std::string trimmed = trimmingWhitespacesAndNewlines(emailAddress);
    if (trimmed.empty()) {
        formState = FormState::empty;
        // A field that holds only whitespace is emptied, so the view clears it as well.
        emailAddress.clear();
        return std::nullopt;
    }
    if (!isValidEmailAddress(trimmed)) {
        // The text stays as typed so the user can correct it in place.
        formState = FormState::emailAddressInvalid;
        return std::nullopt;
    }
    formState = FormState::formDataSent;
    return trimmed;
}

void NewsletterSignupForm::finishSubmission(bool accepted) {
    formState = accepted ? FormState::formDataAccepted : FormState::formDataRejected;
}

void NewsletterSignupForm::submit(const std::function<bool(const std::string&)>& send) {
    // When there is nothing to send, send is never called and the state stays as beginSubmission
    // set it.
    if (auto address = beginSubmission()) finishSubmission(send(*address));
}

} // namespace navorel
