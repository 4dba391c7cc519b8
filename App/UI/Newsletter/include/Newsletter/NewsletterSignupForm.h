#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// The newsletter sign-up form's state, apart from its view: the address in
// the field and where the last submission stands. A submission is two
// steps, so the request between them can run off the main thread.
class NewsletterSignupForm {
public:
    enum class FormState { empty, emailAddressInvalid, formDataSent, formDataAccepted, formDataRejected };

    static std::string_view rawValue(FormState state);
    // The localised Markdown message under the button; none for `empty`
    // and `formDataSent`.
    static std::optional<std::string> message(FormState state);

    // Sends one sign-up of an address that passes validation to the
    // configured newsletter server; false without sending for one that does
    // not. Blocks until the answer or the time-out: not on the main thread.
    static bool subscribe(const std::string& emailAddress, const std::string& tag);

    std::string emailAddress;
    FormState formState = FormState::empty;

    // Starts a submission of the field's text. Answers the trimmed address
    // to send (the state is then `formDataSent`), or none when nothing is to
    // be sent: a blank field is cleared (`empty`), an invalid address keeps
    // its text (`emailAddressInvalid`).
    std::optional<std::string> beginSubmission();
    // Ends a submission that was sent.
    void finishSubmission(bool accepted);

    // Both steps at once, blocking on `send`: for callers off the main thread.
    void submit(const std::function<bool(const std::string& emailAddress)>& send);
};

} // namespace navorel
