#pragma once

#include "Newsletter/NewsletterSignupForm.h"

#include <QGroupBox>

#include <functional>
#include <string>

class QLineEdit;

namespace navorel {

class AsyncButton;
class MarkdownView;
class TitleClickableDisclosureGroup;

// The newsletter sign-up card: an introduction, the address field with its
// Submit button, the outcome's message and the opt-in terms.
class NewsletterSignup : public QGroupBox {
public:
    // Sends the trimmed address; runs off the main thread.
    using Send = std::function<bool(const std::string& emailAddress)>;

    // By default the sign-up goes to the configured newsletter server with
    // the application's identifier as tag.
    explicit NewsletterSignup(std::string submitButtonID, Send send = {}, QWidget* parent = nullptr);

    const NewsletterSignupForm& form() const { return form_; }
    const std::string& submitButtonID() const { return submitButtonID_; }
    QLineEdit* addressField() const { return field_; }
    AsyncButton* submitButton() const { return submit_; }
    MarkdownView* messageView() const { return message_; }
    TitleClickableDisclosureGroup* explainer() const { return explainer_; }

private:
    void submit(std::function<void()> finished);
    void showState();

    std::string submitButtonID_;
    Send send_;
    NewsletterSignupForm form_;
    QLineEdit* field_;
    AsyncButton* submit_;
    MarkdownView* message_;
    TitleClickableDisclosureGroup* explainer_;
};

} // namespace navorel
