#pragma once

#include "BrowserModel/ChromiumBrowserSnapshot.h"
#include "ScriptInterpreter/ChromiumDictionary.h"
#include "ScriptInterpreter/SafariBrowser.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// The page a tab of the in-memory browser shows, as JavaScript reads it.
struct InMemoryPage {
    bool loading = false;
    std::string readyState = "complete";
    std::string selectionText;
    std::string selectionHTML;
    std::string html;
    std::string text;
    // The page's globals (window.x) as scripts set them.
    std::map<std::string, nlohmann::json> globals;
};

// How the page answers the JavaScript file a run starts in a tab.
struct InMemoryPageOutcome {
    enum class Kind {
        returns,         // the page function's value (flattened into texts)
        returnsNothing,  // undefined or null: the run's empty-result marker
        neverFinishes,   // no result is ever stored
        navigatesAway,   // the page is replaced: its globals are gone
    };
    Kind kind = Kind::returnsNothing;
    nlohmann::json value;

    static InMemoryPageOutcome returning(nlohmann::json value) { return {Kind::returns, std::move(value)}; }
};

// A browser held in memory for tests: the model's own windows and tabs,
// front to back, and the page in each tab. It is a Chromium-family browser,
// and `safariView` shows the same model through Safari's dictionary, so
// every script of either family runs against it. JavaScript is answered from
// the pages: the globals that the run's JavaScript file and polling use,
// document.readyState, the selection and content reads, the version query,
// and for anything else the test's responder. A window without tabs is a
// developer-tools window.
class InMemoryBrowser final : public ChromiumBinding {
public:
    explicit InMemoryBrowser(std::string version = "124");

    // Adds a window behind the others. A window id of 0 and empty tab ids
    // are assigned; the active tab is the first unless set. Each tab shows a
    // loaded page with nothing selected until `setPage` says otherwise.
    std::int64_t addWindow(ChromiumWindow window);
    void setPage(const std::string& tabID, InMemoryPage page);
    // The windows as the test set them and the scripts left them, front to
    // back, as the browser's snapshot shows them.
    std::vector<ChromiumWindow> windows() const;
    std::optional<ChromiumWindow> window(std::int64_t id) const;
    // The page's answer to the JavaScript file of a run; the source is the
    // whole file text.
    using PageScript = std::function<InMemoryPageOutcome(const ChromiumTab& tab, InMemoryPage& page, const std::string& source)>;
    void setPageScript(PageScript script);
    // Answers any other JavaScript; none: missing value.
    using JavascriptResponder =
        std::function<std::optional<nlohmann::json>(const ChromiumTab& tab, InMemoryPage& page, const std::string& js)>;
    void setJavascriptResponder(JavascriptResponder responder);
    // Refuses JavaScript as a browser without "Allow JavaScript from Apple
    // Events" does.
    void refuseJavascript(bool refuse);
    std::vector<std::string> executedJavascript() const;
    int activationCount() const;
    bool quitRequested() const;
    // The window names System Events lists for Safari's process: a private
    // window's name differs from its browser name.
    std::vector<std::string> processWindowNames() const;
    // Opens a private window in front, as Safari's File menu item does.
    std::int64_t openPrivateWindow();

    // ChromiumBinding
    Result<SnapshotPointer> snapshot() override;
    Result<bool> isLoading(std::string_view tabID) override;
    Result<void> setActiveTabIndex(std::int64_t windowID, std::int64_t index) override;
    Result<void> setWindowIndex(std::int64_t windowID, std::int64_t index) override;
    Result<void> setGivenName(std::int64_t windowID, const std::string& name) override;
    Result<void> setURL(std::string_view tabID, const std::string& url) override;
    Result<std::int64_t> makeWindow(const NewWindowProperties& properties) override;
    Result<std::string> makeTab(std::int64_t windowID) override;
    Result<void> closeTab(std::string_view tabID) override;
    Result<void> closeWindow(std::int64_t windowID) override;
    Result<void> activate() override;
    Result<void> quit() override;
    Result<nlohmann::json> executeJavascript(std::string_view tabID, const std::string& source) override;

    // The same model in Safari's terms (see safariView).
    BindingResult<std::vector<SafariWindow>> safariWindows();
    BindingResult<void> setCurrentTab(std::int64_t windowID, std::int64_t tabIndex);
    BindingResult<void> setTabURL(std::int64_t windowID, std::int64_t tabIndex, const std::string& url);
    BindingResult<std::int64_t> makeDocument(const std::optional<std::string>& url);
    BindingResult<std::int64_t> makeSafariTab(std::int64_t windowID);
    BindingResult<void> closeTab(std::int64_t windowID, std::int64_t tabIndex);
    BindingResult<nlohmann::json> doJavascript(std::int64_t windowID, std::int64_t tabIndex, const std::string& source);

private:
    ChromiumWindow* findWindow(std::int64_t id);
    ChromiumTab* findTab(std::string_view id, ChromiumWindow** owner = nullptr);
    // A new tab at the end of the window, made active.
    ChromiumTab& addTab(ChromiumWindow& window, std::string title, std::string url);
    // The windows as a look shows them: with their places, their tabs'
    // places and their titles.
    std::vector<ChromiumWindow> shown() const;
    // Records the source; false when the browser refuses JavaScript.
    bool acceptsJavascript(const std::string& source);
    nlohmann::json runJavascript(const ChromiumTab& tab, const std::string& source);

    mutable std::recursive_mutex mutex_;
    std::string version_;
    std::vector<ChromiumWindow> windows_;            // front to back
    std::map<std::string, InMemoryPage, std::less<>> pages_;  // by tab id
    std::int64_t nextWindowID_ = 11;
    std::int64_t nextTabID_ = 101;
    PageScript pageScript_;
    JavascriptResponder responder_;
    bool refuseJavascript_ = false;
    std::vector<std::string> executed_;
    int activations_ = 0;
    bool quit_ = false;
};

// Safari's dictionary binding over an in-memory browser.
std::shared_ptr<SafariBrowser> safariView(std::shared_ptr<InMemoryBrowser> browser);

} // namespace navorel
