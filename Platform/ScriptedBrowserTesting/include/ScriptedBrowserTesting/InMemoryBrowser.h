#pragma once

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

struct InMemoryTab {
    std::string id;  // assigned when empty
    std::string title;
    std::string url;
    bool loading = false;
    std::string readyState = "complete";
    std::string selectionText;
    std::string selectionHTML;
    std::string html;
    std::string text;
    // The page's globals (window.x) as scripts set them.
    std::map<std::string, nlohmann::json> globals;
};

struct InMemoryWindow {
    std::int64_t id = 0;  // assigned when 0
    std::string title;    // empty: the active tab's title
    std::string givenName;
    bool isPrivate = false;
    bool visible = true;
    bool isDevTools = false;      // no tabs, active tab index 0
    bool closedButListed = false; // Safari still lists it, without a current tab
    std::int64_t activeTabIndex = 1;
    std::vector<InMemoryTab> tabs;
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

// A browser held in memory, with windows front to back and their tabs. It is
// a Chromium-family browser, and `safariView` shows the same model through
// Safari's dictionary, so every script of either family runs against it. JavaScript is answered from the model: the page
// globals that the run's JavaScript file and polling use, document.readyState,
// the selection and content reads, the version query, and for anything else
// the test's responder.
class InMemoryBrowser final : public ChromiumBinding {
public:
    explicit InMemoryBrowser(std::string version = "124");

    std::int64_t addWindow(InMemoryWindow window);
    // The windows as the test set them and the scripts left them, front to back.
    std::vector<InMemoryWindow> windows() const;
    std::optional<InMemoryWindow> window(std::int64_t id) const;
    // The page's answer to the JavaScript file of a run; the source is the
    // whole file text.
    void setPageScript(std::function<InMemoryPageOutcome(InMemoryTab& tab, const std::string& source)> script);
    // Answers any other JavaScript; none: missing value.
    void setJavascriptResponder(std::function<std::optional<nlohmann::json>(InMemoryTab& tab, const std::string& js)> responder);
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
    InMemoryWindow* findWindow(std::int64_t id);
    InMemoryTab* findTab(std::string_view id, InMemoryWindow** owner = nullptr);
    std::string nextTabID();
    // Records the source; false when the browser refuses JavaScript.
    bool acceptsJavascript(const std::string& source);
    nlohmann::json runJavascript(InMemoryTab& tab, const std::string& source);

    mutable std::recursive_mutex mutex_;
    std::string version_;
    std::vector<InMemoryWindow> windows_;
    std::int64_t nextWindowID_ = 11;
    std::int64_t nextTabID_ = 101;
    std::function<InMemoryPageOutcome(InMemoryTab&, const std::string&)> pageScript_;
    std::function<std::optional<nlohmann::json>(InMemoryTab&, const std::string&)> responder_;
    bool refuseJavascript_ = false;
    std::vector<std::string> executed_;
    int activations_ = 0;
    bool quit_ = false;
};

// Safari's dictionary binding over an in-memory browser.
std::shared_ptr<SafariBrowser> safariView(std::shared_ptr<InMemoryBrowser> browser);

} // namespace navorel
