#include "StartedProgramInput.h"

#include "AllyKit/AllyApp.h"
#include "BrowserHandling/TaskWait.h"
#include "BrowserModel/ChromiumBrowserKind.h"
#include "ChromiumBrowser/ChromiumBrowser.h"
#include "ChromiumBrowser/ChromiumBrowserRegistry.h"
#include "Dependencies/DependencyValues.h"
#include "Keyboard/KeyboardSystem.h"

#include <cmath>
#include <optional>
#include <string>

namespace navorel {

namespace {

// The page in the browser's front window, by its tab and address, when it
// has loaded, has painted and has the keyboard focus within the browser:
// Chromium drops input that reaches a page before its first paint.
std::optional<std::string> frontPageTakingKeys(ChromiumBrowser& browser) {
    const auto look = browser.snapshot();
    if (!look || (*look)->windows.empty()) return std::nullopt;
    const ChromiumTab* tab = (*look)->windows.front().activeTab();
    if (!tab) return std::nullopt;
    const auto loading = browser.isLoading(tab->id);
    if (!loading || *loading) return std::nullopt;
    const auto focused = browser.executeJavascript(
        tab->id, "document.hasFocus() && performance.getEntriesByType('paint').length > 0");
    if (!focused || *focused != true) return std::nullopt;
    return tab->id + " " + tab->url;
}

// The same page in two looks in a row: on a busy machine keys posted at the
// first look that found a page ready were still lost at times, and a new
// tab's first, blank page gives way to the start page.
bool browserTakesKeys(const TargetContext& target) {
    auto browser = dependency<ChromiumBrowserRegistryKey>()->browser(target.id());
    if (!browser) return false;
    std::optional<std::string> lastPage;
    int looks = 0;
    return waitUntil(
        [&] {
            auto page = frontPageTakingKeys(**browser);
            looks = !page ? 0 : page == lastPage ? looks + 1 : 1;
            lastPage = std::move(page);
            return looks == 2;
        },
        inputWaitLimit, activationPause);
}

std::expected<void, InputRefusal> programTakesKeys(const std::shared_ptr<RunningApplication>& application) {
    const auto keyboard = dependency<KeyboardSystemKey>();
    const long settleLooks = std::lround(keyboardSettleTime / activationPause);
    bool keyboardTaken = false;
    long looksWithKeyboard = 0;
    const bool took = waitUntil(
        [&] {
            if (application->isTerminated()) return true;
            if (keyboard->focusedProcess() != application->processIdentifier()) {
                looksWithKeyboard = 0;
                return false;
            }
            keyboardTaken = true;
            ++looksWithKeyboard;
            const auto focused = AllyApp::make(application)->focusedElement();
            if (focused) return true;
            // Not on the accessibility bus (it does not join it, or there is
            // none): its own focus cannot be seen, only that it keeps the keyboard.
            return focused.error() == AXError::invalidUIElement && looksWithKeyboard > settleLooks;
        },
        inputWaitLimit, activationPause);
    if (application->isTerminated()) return std::unexpected(InputRefusal::ended);
    if (took) return {};
    return std::unexpected(keyboardTaken ? InputRefusal::noFocusedControl : InputRefusal::keyboardNotTaken);
}

} // namespace

std::expected<void, InputRefusal> awaitStartedProgramInput(const TargetContext& target,
                                                           const std::shared_ptr<RunningApplication>& application) {
    if (!chromiumBrowserKind(target.id())) return programTakesKeys(application);
    if (browserTakesKeys(target)) return {};
    return std::unexpected(application->isTerminated() ? InputRefusal::ended : InputRefusal::pageNotReady);
}

} // namespace navorel
