#pragma once

#include "BrowserModel/ChromiumBinding.h"
#include "DevTools/DevToolsConnection.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace navorel {

struct ChromiumBrowserOptions {
    // The browser as the person knows it, "Chromium (org.chromium.chromium)":
    // a call it leaves unanswered fails naming it. Empty: "The browser".
    std::string name;
    std::chrono::milliseconds callTimeout = devToolsCallLimit;
    std::chrono::milliseconds javascriptTimeout{30000};
};

// A Chromium-family browser driven over one DevTools connection: the model
// behind the Chromium dictionary of the script interpreter, which it serves
// directly as the dictionary's binding.
//
// Reads are answered from a snapshot of the browser's tab targets. Between
// `beginRun()` and `endRun()` one snapshot serves every read until a command
// changes the browser; outside a run every read takes a fresh one. Page
// sessions are kept for the life of the connection: a tab that opens while
// we are connected is attached as it opens, in the background; one that was
// open before is attached when its page is first needed. Safe to use from
// several threads.
//
// Where the binding leaves a choice to the browser: activating a tab also
// raises its window, so the window becomes the front one; a private window
// gets a browser context of its own; given names, which the browser lacks,
// live here for as long as their windows do; `quit` closes every window,
// which ends Chromium on Linux. JavaScript values come back as plain JSON:
// strings, numbers, Booleans, arrays and objects as they are; undefined,
// null, NaN, ±Infinity and BigInt as null; -0 as 0; functions, DOM nodes,
// dates, maps and promises as empty objects.
class ChromiumBrowser : public ChromiumBinding {
public:
    using Options = ChromiumBrowserOptions;

    // `instance` names the browser process behind the connection (the
    // endpoint's browser path); reconnecting to another instance forgets the
    // old one's windows and tabs.
    static std::shared_ptr<ChromiumBrowser> create(std::shared_ptr<DevToolsConnection> connection,
                                                   std::string instance = {}, Options options = {});

    virtual bool isConnected() const = 0;
    virtual std::string instance() const = 0;
    virtual void reconnect(std::shared_ptr<DevToolsConnection> connection, std::string instance) = 0;

    // Scope of one script run; runs may nest and overlap.
    virtual void beginRun() = 0;
    virtual void endRun() = 0;
    // Drops the run's snapshot so the next read sees the browser anew.
    virtual void invalidate() = 0;
    // Asks for the tab listing that a run's first look needs, while the run
    // is still being prepared. The listing serves that first look as long as
    // the answer is held and nothing of ours changed the browser meanwhile;
    // a later look-ahead replaces it.
    virtual std::shared_ptr<void> lookAhead() = 0;

    // The browser's version as its product string gives it ("156.0.8078.149").
    virtual Result<std::string> version() = 0;
};

// Holds a browser's run scope for the lifetime of the object.
class ChromiumBrowserRun {
public:
    explicit ChromiumBrowserRun(std::shared_ptr<ChromiumBrowser> browser) : browser_(std::move(browser)) {
        browser_->beginRun();
    }
    ~ChromiumBrowserRun() { browser_->endRun(); }
    ChromiumBrowserRun(const ChromiumBrowserRun&) = delete;
    ChromiumBrowserRun& operator=(const ChromiumBrowserRun&) = delete;

private:
    std::shared_ptr<ChromiumBrowser> browser_;
};

} // namespace navorel
