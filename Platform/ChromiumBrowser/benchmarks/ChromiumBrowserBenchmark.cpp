// Timings of the browser model against a private headless Chromium:
//   ChromiumBrowserBenchmark [tab count, default 50]
// prints the median of 100 JavaScript runs on a loaded page and the time to
// list every tab with its title, URL and loading state.
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "ChromiumBrowser/ChromiumBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace navorel;
using Clock = std::chrono::steady_clock;

namespace {

// Wall-clock time of one call in milliseconds, on the steady clock.
double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy; with an even count it takes the upper middle: 20 values give index 10, the
// 11th smallest. Every caller here passes 20 or 100 values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints the reason to stderr and ends the process with status 1.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
    std::exit(1);
}

std::size_t countTabs(const ChromiumBrowserSnapshot& snapshot) {
    std::size_t count = 0;
    for (const auto& window : snapshot.windows) count += window.tabs.size();
    return count;
}

} // namespace

int main(int argc, char** argv) {
    // Line buffering makes each result line appear as soon as it is printed, even when stdout is a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // `atoi` gives 0 for an argument that is not a number.
    const std::size_t tabCount = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 50;
    TestPageServer pages;
    for (std::size_t i = 0; i < tabCount; ++i) {
        // Each page has the title "Page i", so the settling loop below can count loaded tabs by
        // their title prefix.
        pages.setPage("/page" + std::to_string(i), {"<title>Page " + std::to_string(i) + "</title><p>page</p>"});
    }
    auto testBrowser = TestBrowser::start();
    if (!testBrowser) fail(testBrowser.error());
    auto connection = (*testBrowser)->connect();
    if (!connection) fail(connection.error().message);
    auto browser = ChromiumBrowser::create(*connection, (*testBrowser)->endpoint().browserPath);

    auto window = browser->makeWindow({});
    if (!window) fail(window.error().message());
    auto first = browser->snapshot();
    if (!first) fail(first.error().message());
    // Leaves only the new window, so the tab count below includes no window the browser opened by
    // itself.
    for (const auto& other : (*first)->windows) {
        if (other.id != *window) browser->closeWindow(other.id);
    }
    const std::string tab = (*first)->window(*window)->tabs.at(0).id;
    if (!browser->setURL(tab, pages.url("/page0"))) fail("navigate");
    while (browser->isLoading(tab).value_or(true)) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::vector<double> runs;
    // Untimed warm-up: the first call attaches the tab's page session, which the timed runs then
    // reuse.
    browser->executeJavascript(tab, "document.title");
    for (int i = 0; i < 100; ++i) {
        runs.push_back(millisecondsOf([&] {
            if (!browser->executeJavascript(tab, "document.title")) fail("execute javascript");
        }));
    }
    std::printf("execute javascript on a loaded page: median %.2f ms of 100 (fastest %.2f, slowest %.2f)\n", median(runs),
                *std::min_element(runs.begin(), runs.end()), *std::max_element(runs.begin(), runs.end()));

    // Opened by another client, as a person opens tabs: the model has not
    // attached to them.
    auto opener = (*testBrowser)->connect();
    if (!opener) fail(opener.error().message);
    // Starts at 1 because page 0 is already in the first tab, so `tabCount` tabs exist in all.
    for (std::size_t i = 1; i < tabCount; ++i) {
        if (!(*opener)->call("Target.createTarget", {{"url", pages.url("/page" + std::to_string(i))}})) fail("make tab");
    }
    // Settle: every tab titled.
    while (true) {
        auto s = browser->snapshot();
        if (!s) fail(s.error().message());
        std::size_t titled = 0;
        for (const auto& w : (*s)->windows) {
            // A tab counts only once its page's title has arrived, not while it still shows the
            // new-tab title.
            for (const auto& t : w.tabs) titled += t.title.starts_with("Page ");
        }
        // Loops until every tab is titled and has no limit of its own; a tab that never loads
        // keeps it waiting.
        if (titled == tabCount) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    auto listEveryTab = [&] {
        // Holds a run scope, so the snapshot and each `isLoading` inside the listing share one
        // cached snapshot.
        ChromiumBrowserRun run(browser);
        auto s = browser->snapshot();
        if (!s || countTabs(**s) != tabCount) fail("listing");
        std::size_t characters = 0;
        for (const auto& w : (*s)->windows) {
            for (const auto& t : w.tabs) {
                auto loading = browser->isLoading(t.id);
                if (!loading) fail(loading.error().message());
                // Adds lengths from each tab so that every field is read; a total of 0 means no
                // tab had a title or URL.
                characters += t.title.size() + t.url.size() + (*loading ? 1 : 0);
            }
        }
        if (characters == 0) fail("no titles");
    };

    // The first listing attaches to every tab; later ones reuse the page
    // sessions.
    std::printf("list %zu tabs with title, URL and loading, first time: %.2f ms\n", tabCount, millisecondsOf(listEveryTab));
    std::vector<double> listings;
    for (int i = 0; i < 20; ++i) listings.push_back(millisecondsOf(listEveryTab));
    std::printf("list %zu tabs with title, URL and loading, again: median %.2f ms of 20\n", tabCount, median(listings));

    std::vector<double> raw;
    for (int i = 0; i < 20; ++i) {
        raw.push_back(millisecondsOf([&] {
            auto fresh = (*testBrowser)->connect();
            // The baseline: a fresh connection plus one unfiltered-by-window `Target.getTargets`
            // for tabs, with no window lookups or page attachment.
            if (!fresh || !(*fresh)->call("Target.getTargets", {{"filter", nlohmann::json::array({{{"type", "tab"}}})}})) {
                fail("raw listing");
            }
        }));
    }
    std::printf("for comparison, a new connection and one raw tab listing: median %.2f ms of 20\n", median(raw));
    return 0;
}
