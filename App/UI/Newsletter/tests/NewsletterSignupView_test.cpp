/*
 * Tests the newsletter sign-up view against HeldServer, whose send records each address and then
 * blocks until the test sets the shared answer. The first test submits three times while the first
 * request is still held, checks that the form is locked and the button running, then releases the
 * answer and checks the accepted state and the bold message. The second test checks that an
 * invalid address and a whitespace-only one both end with no request at all.
 */
#include "Newsletter/NewsletterSignup.h"

#include "CustomViews/TitleClickableDisclosureGroup.h"
#include "DesktopUI/AsyncButton.h"
#include "MarkdownExtensions/MarkdownView.h"
#include "QtTestSupport/QtTestApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

using namespace navorel;
using FormState = NewsletterSignupForm::FormState;

namespace {

// Sends only a key press, with no release, straight to the widget; that is enough to trigger a
// submit from the address field.
void pressReturn(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// A server stand-in that holds each request until the test answers it.
struct HeldServer {
    std::mutex mutex;
    std::vector<std::string> received;
    std::promise<bool> answer;
    // Every send waits on this one shared future, so a single set_value releases all of them with
    // the same result.
    std::shared_future<bool> answered = answer.get_future().share();

    NewsletterSignup::Send send() {
        return [this](const std::string& address) {
            {
                std::lock_guard lock(mutex);
                received.push_back(address);
            }
            // Blocks whichever thread called send until the test sets the answer; the address is
            // recorded before this, so count() already sees the request while it is held.
            return answered.get();
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return received.size();
    }
};

class NewsletterSignupViewTest : public ::testing::Test {
protected:
    PrivateRuntimeFolder runtime;
    void SetUp() override { ensureQtApplication(); }
};

} // namespace

TEST_F(NewsletterSignupViewTest, ReturnSendsOnceAndTheFormIsLockedUntilTheAnswer) {
    HeldServer server;
    NewsletterSignup view("submit-button", server.send());
    view.show();
    EXPECT_EQ(view.submitButton()->objectName(), "submit-button");
    EXPECT_FALSE(view.explainer()->isExpanded());

    // The surrounding spaces test trimming: the server must get the bare address while the field
    // keeps the text as typed.
    view.addressField()->setText("  jane@example.com ");
    // Two Returns and a click while the first request is held; only one request may reach the
    // server.
    pressReturn(view.addressField());
    pressReturn(view.addressField());
    view.submitButton()->button()->click();
    ASSERT_TRUE(processEventsUntil([&] { return server.count() == 1; }));
    EXPECT_EQ(view.form().formState, FormState::formDataSent);
    EXPECT_FALSE(view.addressField()->isEnabled());
    EXPECT_FALSE(view.submitButton()->button()->isEnabled());
    EXPECT_TRUE(view.submitButton()->isRunning());

    // Releases the held send with true, which the view reports as accepted.
    server.answer.set_value(true);
    ASSERT_TRUE(processEventsUntil([&] { return !view.submitButton()->isRunning(); }));
    EXPECT_EQ(server.count(), 1u);
    EXPECT_EQ(server.received[0], "jane@example.com");
    EXPECT_EQ(view.form().formState, FormState::formDataAccepted);
    EXPECT_TRUE(view.addressField()->isEnabled());
    // The field is enabled again after the answer and still holds the untrimmed text.
    EXPECT_EQ(view.addressField()->text(), "  jane@example.com ");
    EXPECT_TRUE(view.messageView()->isVisible());
    // The second sentence is bold, not asterisks.
    EXPECT_FALSE(view.messageView()->toPlainText().contains("**"));
    EXPECT_TRUE(view.messageView()->toHtml().contains("font-weight:700") ||
                view.messageView()->toHtml().contains("font-weight:600"));
}

TEST_F(NewsletterSignupViewTest, BlankAndInvalidAddressesSendNothing) {
    HeldServer server;
    NewsletterSignup view("submit-button", server.send());
    view.show();

    // Text around a valid address makes the whole entry invalid; the field keeps it and the
    // message explains the problem.
    view.addressField()->setText("jane@example.com and bob");
    view.submitButton()->button()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !view.submitButton()->isRunning(); }));
    EXPECT_EQ(view.form().formState, FormState::emailAddressInvalid);
    EXPECT_EQ(view.addressField()->text(), "jane@example.com and bob");
    EXPECT_TRUE(view.messageView()->toPlainText().contains("doesn\u2019t look right"));

    // Whitespace only counts as empty: the field is cleared, the message is hidden and nothing is
    // sent.
    view.addressField()->setText(" \t ");
    view.submitButton()->button()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !view.submitButton()->isRunning(); }));
    EXPECT_EQ(view.form().formState, FormState::empty);
    EXPECT_EQ(view.addressField()->text(), "");
    EXPECT_FALSE(view.messageView()->isVisible());
    EXPECT_EQ(server.count(), 0u);
    // Settles the promise before the server goes out of scope; no request was made here, so this
    // only completes it.
    server.answer.set_value(false);
}
