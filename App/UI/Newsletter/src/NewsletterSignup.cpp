/*
 * Qt view for the newsletter sign-up. It builds the card's widgets, copies the field's text into a
 * NewsletterSignupForm on each Submit, and mirrors the form's state back onto the field and the
 * message view. A submission runs beginSubmission on the main thread, passes the trimmed address
 * to the send function on the global thread pool, and queues finishSubmission and the redraw back
 * to the main thread. The AsyncButton's finished callback runs at once when nothing is sent.
 * Otherwise it runs after the answer is shown, unless the card was destroyed in between.
 */
#include "Newsletter/NewsletterSignup.h"

#include "AppDetails/AppDetails.h"
#include "CustomViews/TitleClickableDisclosureGroup.h"
#include "DesktopUI/AsyncButton.h"
#include "Localization/Localization.h"
#include "MarkdownExtensions/MarkdownView.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace navorel {

namespace {

std::string introduction() {
    return withPlaceholdersFilled(
        localized("NewsletterSignup.intro %@",
                  "### May I keep you in the loop about %@, my other apps, and the occasional sale?\n\n"
                  "Approx. one email per month. I won't spam you, and I will respect your time.",
                  "Final onboarding newsletter sign-up card introduction. The %@ interpolation is the app "
                  "name and remains verbatim. Preserve the Markdown heading marker and paragraph break."),
        {AppDetails::name()});
}

MarkdownView* growingMarkdown(QWidget* parent) {
    auto* view = new MarkdownView(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setSizesToContent(true);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return view;
}

} // namespace

NewsletterSignup::NewsletterSignup(std::string submitButtonID, Send send, QWidget* parent)
    : QGroupBox(parent), submitButtonID_(std::move(submitButtonID)), send_(std::move(send)) {
    // An empty Send, as the default argument gives, becomes a real subscription tagged with the
    // application's identifier.
    if (!send_) {
        send_ = [](const std::string& address) { return NewsletterSignupForm::subscribe(address, AppDetails::idString()); };
    }
    auto* intro = growingMarkdown(this);
    intro->setMarkdown(introduction());

    field_ = new QLineEdit(this);
    field_->setObjectName("NewsletterSignup.emailAddress");
    const auto fieldLabel = localized("NewsletterSignup.emailAddress.label", "Your email address",
                                      "Final onboarding newsletter sign-up form text-field label. The email address "
                                      "entered by the user is separate input and remains verbatim.");
    field_->setPlaceholderText(QString::fromStdString(fieldLabel));
    submit_ = new AsyncButton(localized("NewsletterSignup.button.submit", "Submit",
                                        "Final onboarding newsletter sign-up form button. Activating it sends the "
                                        "entered email address to start the opt-in subscription request."),
                              [this](std::function<void()> finished) { submit(std::move(finished)); }, this);
    submit_->setObjectName(QString::fromStdString(submitButtonID_));
    // Return presses the Submit button itself, so it runs exactly one
    // submission, as a click does.
    connect(field_, &QLineEdit::returnPressed, submit_, [this] { submit_->trigger(); });
    message_ = growingMarkdown(this);
    // Hidden until the form's state carries a message; showState switches it on and off.
    message_->setVisible(false);

    auto* form = new QFormLayout;
    form->addRow(QString::fromStdString(fieldLabel + ":"), field_);
    form->addRow(QString(), submit_);
    form->addRow(QString(), message_);

    explainer_ = new TitleClickableDisclosureGroup(
        localized("NewsletterSignup.explainer.title", "About this email subscription",
                  "Final onboarding newsletter sign-up disclosure title. It opens the opt-in subscription terms below."),
        localized("NewsletterSignup.explainer.details",
                  "After clicking \"Submit\" you will receive an opt-in email, which you need to confirm to complete "
                  "your subscription. Changed your mind? Just ignore that email.\n\nYour address will only be used "
                  "for updating you on the progress of my apps and the occasional sale. Every email will contain a "
                  "working unsubscribe link. I'm committed to the GDPR\U0001F1EA\U0001F1FA both by conviction and by "
                  "law. Common decency applies.",
                  "Expanded final onboarding newsletter sign-up disclosure. Translate the quoted Submit label to match "
                  "the localized submit button, preserve the paragraph break and EU flag, and use the locale's "
                  "standard legal term for GDPR."),
        this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(16);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(explainer_);
}

void NewsletterSignup::submit(std::function<void()> finished) {
    form_.emailAddress = field_->text().toStdString();
    const auto address = form_.beginSubmission();
    showState();
    if (!address) {
        finished();
        return;
    }
    // Becomes null if the card is destroyed while the request runs, so the queued step can tell
    // and leave the card's members alone.
    QPointer<NewsletterSignup> self(this);
    // send and the address are captured by value, so the pool thread reads nothing from the widget
    // while it waits on the network.
    QThreadPool::globalInstance()->start([self, send = send_, address = *address, finished = std::move(finished)] {
        const bool accepted = send(address);
        // Queued to qApp, which lives on the main thread, so finishSubmission and the widget
        // updates run there and not on the pool thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, accepted, finished] {
                // A destroyed card drops the result, and finished is not called either.
                if (!self) return;
                self->form_.finishSubmission(accepted);
                self->showState();
                finished();
            },
            Qt::QueuedConnection);
    });
}

void NewsletterSignup::showState() {
    // Rewrites the field only when the two differ. A valid address with surrounding spaces keeps
    // the text and cursor as typed, while a blank field that beginSubmission cleared is emptied
    // here too.
    if (field_->text().toStdString() != form_.emailAddress) field_->setText(QString::fromStdString(form_.emailAddress));
    // Disabled only while a submission is in flight, so the address cannot change under it.
    field_->setEnabled(form_.formState != NewsletterSignupForm::FormState::formDataSent);
    const auto message = NewsletterSignupForm::message(form_.formState);
    message_->setVisible(message.has_value());
    if (message) message_->setMarkdown(*message);
}

} // namespace navorel
