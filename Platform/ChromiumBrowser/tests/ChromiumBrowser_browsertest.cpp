/*
 * Exercises ChromiumBrowser against a real test browser and a local test page server. The fixture
 * starts the browser, builds a model over one connection, and leaves only a window of the model's
 * own making, waiting until another client sees a single page. Tests drive the model through
 * windows, tabs, navigation, script and loading state. They check it against listings taken over
 * fresh side connections (raw), or through a CountingConnection that counts a model's DevTools
 * calls by method. Many checks poll, because the browser loads pages and closes targets on its own
 * time; ChromiumBrowserRun scopes mark where a model may reuse one listing.
 */
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "ChromiumBrowser/ChromiumBrowser.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace navorel;
using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {

class ChromiumBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = TestBrowser::start();
        ASSERT_TRUE(started) << started.error();
        testBrowser = std::move(*started);
        auto connection = testBrowser->connect();
        ASSERT_TRUE(connection) << connection.error().message;
        browser = ChromiumBrowser::create(*connection, testBrowser->endpoint().browserPath);
        // The browser's first tab may still be on its way to its start page,
        // which would overtake navigations of the test: tests start from a
        // window of their own.
        auto made = browser->makeWindow({});
        ASSERT_TRUE(made) << made.error().message();
        const auto initial = snapshot();
        // Closes every window other than the one just made, so tests can assume one window holding
        // one tab.
        for (const auto& window : initial->windows) {
            if (window.id != *made) {
                ASSERT_TRUE(browser->closeWindow(window.id));
            }
        }
        // The browser closes windows on its own time: until it has, another
        // client would still list them.
        ASSERT_TRUE(navorel::testing::eventually([&] {
            const json targets = raw("Target.getTargets")["targetInfos"];
            // Counts page targets only. One means the made window's tab is the browser's only
            // page.
            return std::count_if(targets.begin(), targets.end(), [](const json& t) { return t.at("type") == "page"; }) == 1;
        })) << "the browser kept the windows it was asked to close";
        // Pages that every test can use. /busy answers an empty plain-text body; startBusyScript
        // requests it to signal that its script has begun.
        pages.setPage("/alpha", {"<title>Alpha</title><p>alpha</p>"});
        pages.setPage("/beta", {"<title>Beta</title><p>beta</p>"});
        pages.setPage("/busy", {"", "text/plain"});
    }

    // On failure it records a non-fatal failure and answers an empty snapshot, since an ASSERT
    // cannot return from a function that answers a value. Callers can keep dereferencing the
    // pointer and fail on their own checks instead of on a null.
    ChromiumBrowser::SnapshotPointer snapshot() {
        auto taken = browser->snapshot();
        EXPECT_TRUE(taken) << (taken ? "" : taken.error().message());
        return taken ? *taken : std::make_shared<ChromiumBrowserSnapshot>();
    }

    // Polls fresh snapshots: pages load and tabs close on the browser's time.
    bool eventually(const std::function<bool(const ChromiumBrowserSnapshot&)>& condition,
                    std::chrono::milliseconds timeout = 15s) {
        // Each try takes a new snapshot, and a failed snapshot counts as the condition not holding
        // yet. With the default 15s and a 20ms pause, that is at most about 750 tries.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto taken = browser->snapshot(); taken && condition(**taken)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Starts page script on `tab` that keeps the page busy for `busy`, and
    // returns once the script runs (it tells the test's server so first).
    // The tab must be on its way to a page of the test's server. The future answers the
    // call's result and how long it took.
    using TimedResult = std::pair<std::expected<json, ChromiumBrowserError>, std::chrono::steady_clock::duration>;
    std::future<TimedResult> startBusyScript(const std::string& tab, std::chrono::milliseconds busy) {
        // A tab may report its navigation done before it has begun: the page
        // must be the server's for the script to reach it.
        EXPECT_TRUE(navorel::testing::eventually([&] {
            const auto origin = browser->executeJavascript(tab, "location.origin");
            return origin && *origin == pages.url("");
        })) << "the tab never showed a page of the test's server";
        // /busy requests counted before the script starts, so a higher count later shows that this
        // script's request has arrived.
        const auto before = pages.requests("/busy");
        // A synchronous XMLHttpRequest reaches the server from inside the script, then the loop
        // spins for busy milliseconds and the script's value is 1. The try keeps a failing request
        // from ending the script early. For busy = 3000ms the loop runs about three seconds.
        const std::string source = "try { const r = new XMLHttpRequest(); r.open('GET', '/busy', false); r.send(); } catch (e) {}\n"
                                   "const t = Date.now(); while (Date.now() - t < " + std::to_string(busy.count()) + ") {} 1";
        // Runs on its own thread because executeJavascript blocks until the script ends. The
        // lambda copies tab and source, since the caller's string and this function's local are
        // gone by then.
        auto running = std::async(std::launch::async, [this, tab, source] {
            const auto started = std::chrono::steady_clock::now();
            auto result = browser->executeJavascript(tab, source);
            return TimedResult(std::move(result), std::chrono::steady_clock::now() - started);
        });
        EXPECT_TRUE(navorel::testing::eventually([&] { return pages.requests("/busy") > before; }))
            << "the page script never started";
        return running;
    }

    std::string onlyTab() {
        auto s = snapshot();
        // Failures here do not stop the test, but at() still throws if there is no window or no
        // tab.
        EXPECT_EQ(s->windows.size(), 1u);
        EXPECT_EQ(s->windows.at(0).tabs.size(), 1u);
        return s->windows.at(0).tabs.at(0).id;
    }

    std::vector<std::string> titles(const ChromiumWindow& window) {
        std::vector<std::string> result;
        for (const auto& tab : window.tabs) result.push_back(tab.title);
        return result;
    }

    // A second connection, as another DevTools client would have.
    json raw(const std::string& method, json params = json::object()) {
        // Each call opens a new connection, so it sees the browser's own state rather than
        // anything a model remembers.
        auto connection = testBrowser->connect();
        EXPECT_TRUE(connection);
        auto answer = (*connection)->call(method, std::move(params));
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().message);
        return answer ? *answer : json::object();
    }

    TestPageServer pages;
    std::unique_ptr<TestBrowser> testBrowser;
    std::shared_ptr<ChromiumBrowser> browser;
};

// Passes every call on and counts them by method.
class CountingConnection final : public DevToolsConnection {
public:
    explicit CountingConnection(std::shared_ptr<DevToolsConnection> inner) : inner_(std::move(inner)) {}

    // Counts under the lock but sends outside it, so a slow inner send does not hold up counting
    // on other threads.
    PendingCall send(const std::string& method, nlohmann::json params, const std::string& sessionId) override {
        {
            std::lock_guard lock(mutex_);
            ++counts_[method];
        }
        return inner_->send(method, std::move(params), sessionId);
    }
    void abandon(std::int64_t id) override { inner_->abandon(id); }
    int addEventHandler(EventHandler handler) override { return inner_->addEventHandler(std::move(handler)); }
    void removeEventHandler(int token) override { inner_->removeEventHandler(token); }
    bool isOpen() const override { return inner_->isOpen(); }
    void close() override { inner_->close(); }

    // A method never sent counts zero; find does not add it to the map.
    int count(const std::string& method) const {
        std::lock_guard lock(mutex_);
        auto found = counts_.find(method);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    std::shared_ptr<DevToolsConnection> inner_;
    mutable std::mutex mutex_;
    std::map<std::string, int> counts_;
};

TEST_F(ChromiumBrowserTest, ARunOnOneTabListsTheBrowserOnceAndAttachesOnlyToThatTab) {
    const std::int64_t window = snapshot()->windows.at(0).id;
    const std::string tab = onlyTab();
    ASSERT_TRUE(browser->setURL(tab, pages.url("/alpha")));
    auto other = browser->makeTab(window);
    ASSERT_TRUE(other && browser->setURL(*other, pages.url("/beta")));
    // A third, blank tab, so the listing holds more than the two tabs the checks name.
    ASSERT_TRUE(browser->makeTab(window));
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) {
        const auto first = s.tab(tab);
        const auto second = s.tab(*other);
        return first && first->tab->title == "Alpha" && second && second->tab->title == "Beta";
    }));
    // A model of its own, as a fresh connection of the application has.
    auto connection = testBrowser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    // The model sits on the counting connection, so the counts below cover only this model's calls
    // and not the fixture's.
    auto counting = std::make_shared<CountingConnection>(*connection);
    auto model = ChromiumBrowser::create(counting, testBrowser->endpoint().browserPath);
    ChromiumBrowserRun run(model);

    // What a page action reads before it runs its script in the tab.
    auto windows = model->snapshot();
    ASSERT_TRUE(windows);
    auto place = (*windows)->tab(tab);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->tab->title, "Alpha");
    auto title = model->executeJavascript(tab, "document.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(*title, "Alpha");

    // One listing for the run and one attach, so the other two tabs were never attached to.
    EXPECT_EQ(counting->count("Target.getTargets"), 1);
    EXPECT_EQ(counting->count("Target.attachToTarget"), 1);
    // Another tab's place comes from the same listing; a closed one has none.
    auto again = model->snapshot();
    ASSERT_TRUE(again);
    auto second = (*again)->tab(*other);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->tab->title, "Beta");
    EXPECT_FALSE((*again)->tab("no-such-tab"));
    // Still one listing: the second snapshot in the same run reused the first.
    EXPECT_EQ(counting->count("Target.getTargets"), 1);
}

// The listing a run's first look needs is asked for while the run is being
// prepared. It serves that look only while the run holds it and nothing of
// ours changed the browser since, and a later look-ahead replaces it.
TEST_F(ChromiumBrowserTest, AListingAskedForAheadServesOnlyWhileItsRunHoldsIt) {
    const std::string tab = onlyTab();
    auto connection = testBrowser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    auto counting = std::make_shared<CountingConnection>(*connection);
    auto model = ChromiumBrowser::create(counting, testBrowser->endpoint().browserPath);
    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> prepare;  // answers what the run holds
        int listings;                                    // the look-ahead's included
    };
    // listings counts every Target.getTargets call a case makes. It is 1 when the run's look uses
    // the held look-ahead's listing or, with none, makes its own. It is 2 when a look-ahead listed
    // but could not serve, so the look listed again. In the last case the two listings are both
    // look-aheads: the look made none of its own.
    const Case cases[] = {
        {"no look-ahead", [] { return std::shared_ptr<void>(); }, 1},
        {"held by the run", [&] { return model->lookAhead(); }, 1},
        {"let go before the look", [&] { model->lookAhead(); return std::shared_ptr<void>(); }, 2},
        {"a change of ours after it", [&] {
             auto held = model->lookAhead();
             model->invalidate();
             return held;
         }, 2},
        {"replaced by a later one", [&] {
             auto both = std::make_shared<std::vector<std::shared_ptr<void>>>();
             both->push_back(model->lookAhead());
             both->push_back(model->lookAhead());
             return std::shared_ptr<void>(both);
         }, 2},
    };
    for (const auto& c : cases) {
        const int before = counting->count("Target.getTargets");
        {
            // held lives to the end of the block, past the run and both snapshots, so a held
            // look-ahead stays held throughout the look.
            auto held = c.prepare();
            ChromiumBrowserRun run(model);
            auto looked = model->snapshot();
            ASSERT_TRUE(looked) << c.what << ": " << looked.error().message();
            EXPECT_TRUE((*looked)->tab(tab)) << c.what;
            // A second look in the same run must not list again, which the count after the block
            // checks.
            ASSERT_TRUE(model->snapshot()) << c.what;
        }
        EXPECT_EQ(counting->count("Target.getTargets") - before, c.listings) << c.what;
    }
}

} // namespace

TEST_F(ChromiumBrowserTest, TabsThatOpenWhileConnectedAreListedWithoutAskingForEachOnesWindowOrPage) {
    auto connection = testBrowser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    auto counting = std::make_shared<CountingConnection>(*connection);
    auto model = ChromiumBrowser::create(counting, testBrowser->endpoint().browserPath);
    const std::int64_t window = snapshot()->windows.at(0).id;
    {
        // A first look inside a run, so the model has listed and attached before the new tabs
        // open. The counts taken after the run are the baseline.
        ChromiumBrowserRun run(model);
        ASSERT_TRUE(model->snapshot());
    }
    const int windowLookups = counting->count("Browser.getWindowForTarget");
    const int attaches = counting->count("Target.attachToTarget");

    // Another client opens the tabs while the model is connected.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(browser->makeTab(window));
    // The model looks up each new tab's window as the tab opens, three lookups, without any
    // snapshot being asked for.
    ASSERT_TRUE(navorel::testing::eventually([&] { return counting->count("Browser.getWindowForTarget") == windowLookups + 3; }))
        << "the model did not learn the new tabs' window as they opened";

    ChromiumBrowserRun run(model);
    auto listed = model->snapshot();
    ASSERT_TRUE(listed) << listed.error().message();
    const auto found = std::find_if((*listed)->windows.begin(), (*listed)->windows.end(),
                                    [&](const ChromiumWindow& w) { return w.id == window; });
    ASSERT_NE(found, (*listed)->windows.end());
    ASSERT_EQ(found->tabs.size(), 4u);
    for (const auto& tab : found->tabs) EXPECT_TRUE(model->isLoading(tab.id)) << tab.url;
    // The listing adds no window lookups beyond the three made as the tabs opened.
    EXPECT_EQ(counting->count("Browser.getWindowForTarget"), windowLookups + 3);
    EXPECT_EQ(counting->count("Target.attachToTarget"), attaches + 3 + 1);
}

TEST_F(ChromiumBrowserTest, ListsWindowsFrontToBackWithTheirTabsInStripOrder) {
    const auto first = snapshot();
    ASSERT_EQ(first->windows.size(), 1u);
    const std::int64_t original = first->windows[0].id;
    const std::string alpha = onlyTab();

    ASSERT_TRUE(browser->setURL(alpha, pages.url("/alpha")));
    auto beta = browser->makeTab(original);
    ASSERT_TRUE(beta) << beta.error().message();
    ASSERT_TRUE(browser->setURL(*beta, pages.url("/beta")));
    auto made = browser->makeWindow({});
    ASSERT_TRUE(made) << made.error().message();

    // Waits until both titles show in strip order before checking the order of windows.
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) {
        const auto* w = s.window(original);
        return w && titles(*w) == std::vector<std::string>{"Alpha", "Beta"};
    }));
    const auto s = snapshot();
    ASSERT_EQ(s->windows.size(), 2u);
    // The window made last is first, and indexes count from 1.
    EXPECT_EQ(s->windows[0].id, *made);
    EXPECT_EQ(s->windows[0].index, 1);
    const ChromiumWindow& w = s->windows[1];
    EXPECT_EQ(w.id, original);
    EXPECT_EQ(w.index, 2);
    EXPECT_EQ(w.mode(), "normal");
    EXPECT_TRUE(w.visible);
    ASSERT_EQ(w.tabs.size(), 2u);
    EXPECT_EQ(w.tabs[0].id, alpha);
    EXPECT_EQ(w.tabs[1].id, *beta);
    EXPECT_EQ(w.tabs[0].index, 1);
    EXPECT_EQ(w.tabs[1].index, 2);
    EXPECT_EQ(w.tabs[0].url, pages.url("/alpha"));
    // The new tab came to the front of its window, and the window's title is its title.
    EXPECT_EQ(w.activeTabIndex, 2);
    EXPECT_EQ(w.title, "Beta");

    // Three distinct non-empty ids: two tabs in the original window and one in the new window.
    std::set<std::string> ids;
    for (const auto& window : s->windows) {
        for (const auto& tab : window.tabs) {
            EXPECT_FALSE(tab.id.empty());
            ids.insert(tab.id);
        }
    }
    EXPECT_EQ(ids.size(), 3u);
    // A new snapshot gives the first tab the same id again.
    EXPECT_EQ(snapshot()->window(original)->tabs[0].id, alpha);

    auto version = browser->version();
    ASSERT_TRUE(version);
    // The cast to unsigned char keeps isdigit defined for a char with its high bit set.
    EXPECT_TRUE(!version->empty() && std::isdigit(static_cast<unsigned char>(version->front())) &&
                version->find('.') != std::string::npos)
        << *version;
}

// A client that makes a window before it ever listed the browser: the
// windows that were already there are behind it, while a window opened by
// someone else after that first look comes in front.
// The model remembers which window holds each tab; the window's state is
// still the browser's at every look.
TEST_F(ChromiumBrowserTest, AWindowMinimisedByAnotherClientIsNotVisibleAtTheNextLook) {
    const auto first = snapshot();
    const std::int64_t window = first->windows.at(0).id;
    EXPECT_TRUE(first->windows.at(0).visible);
    // Minimised through a separate connection, so the model learns of it only by reading the
    // browser at its next look.
    raw("Browser.setWindowBounds", {{"windowId", window}, {"bounds", {{"windowState", "minimized"}}}});
    EXPECT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) { return s.window(window) && !s.window(window)->visible; }));
}

TEST_F(ChromiumBrowserTest, WindowsFoundAtTheFirstLookAreBehindTheOnesWeMade) {
    const std::int64_t existing = snapshot()->windows.at(0).id;
    // The windows closed while setting up may still be going; another
    // client would see them until they are gone.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // Lists tab-type targets only, and waits until at most one remains or the 15s pass.
    while (raw("Target.getTargets", {{"filter", json::array({{{"type", "tab"}}})}}).value("targetInfos", json::array()).size() > 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    auto connection = testBrowser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    // A fresh model that has never listed the browser.
    auto fresh = ChromiumBrowser::create(*connection, testBrowser->endpoint().browserPath);

    // Its first look comes after its makeWindow, so the made window stands in front of the one
    // that was already there.
    auto made = fresh->makeWindow({});
    ASSERT_TRUE(made) << made.error().message();
    auto listed = fresh->snapshot();
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ((*listed)->windows.size(), 2u);
    EXPECT_EQ((*listed)->windows[0].id, *made);
    EXPECT_EQ((*listed)->windows[1].id, existing);

    // Another client opens a window after the model's first look. The browser is then asked which
    // window holds the new target, and that window must be listed in front.
    const json opened = raw("Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}});
    const json home = raw("Browser.getWindowForTarget", {{"targetId", opened.at("targetId")}});
    listed = fresh->snapshot();
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ((*listed)->windows.size(), 3u);
    EXPECT_EQ((*listed)->windows[0].id, home.at("windowId").get<std::int64_t>());
    EXPECT_EQ((*listed)->windows[1].id, *made);
}

TEST_F(ChromiumBrowserTest, ARunReadsOneSnapshotUntilACommandChangesTheBrowser) {
    const std::int64_t window = snapshot()->windows.at(0).id;
    // Outside a run, every snapshot is a new object.
    EXPECT_NE(snapshot(), snapshot());

    // run lives to the end of the test, so every snapshot after it falls within the run.
    ChromiumBrowserRun run(browser);
    const auto before = snapshot();
    EXPECT_EQ(snapshot(), before);
    // makeTab changes the browser, so the next snapshot is a new listing, which is then reused in
    // its turn.
    ASSERT_TRUE(browser->makeTab(window));
    const auto after = snapshot();
    EXPECT_NE(after, before);
    EXPECT_EQ(after->windows.at(0).tabs.size(), 2u);
    EXPECT_EQ(snapshot(), after);
}

TEST_F(ChromiumBrowserTest, MakesATabInTheRequestedWindowEvenWhenAnotherWasMadeLater) {
    // The page replaces window.open; the new tab must come all the same.
    pages.setPage("/hostile", {"<title>Hostile</title><script>window.open = () => null;</script>"});
    const std::int64_t original = snapshot()->windows.at(0).id;
    ASSERT_TRUE(browser->setURL(onlyTab(), pages.url("/hostile")));
    ASSERT_TRUE(eventually([](const ChromiumBrowserSnapshot& s) { return s.windows.at(0).title == "Hostile"; }));
    // Two windows made after the original, so the most recently made window is not the target of
    // either makeTab.
    auto second = browser->makeWindow({});
    auto third = browser->makeWindow({});
    ASSERT_TRUE(second && third);

    auto inOriginal = browser->makeTab(original);
    ASSERT_TRUE(inOriginal) << inOriginal.error().message();
    auto inSecond = browser->makeTab(*second);
    ASSERT_TRUE(inSecond) << inSecond.error().message();

    const auto s = snapshot();
    // Each new tab lands in the window asked for, not the latest one made; the third window keeps
    // only its own tab.
    EXPECT_EQ(s->tab(*inOriginal)->window->id, original);
    EXPECT_EQ(s->tab(*inSecond)->window->id, *second);
    EXPECT_EQ(s->window(original)->tabs.size(), 2u);
    EXPECT_EQ(s->window(*second)->tabs.size(), 2u);
    EXPECT_EQ(s->window(*third)->tabs.size(), 1u);
    // The new tab goes to the end of its window's strip.
    EXPECT_EQ(s->window(original)->tabs.back().id, *inOriginal);

    // An id that none of the windows here has.
    auto missing = browser->makeTab(424242);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ChromiumBrowserError::Kind::windowNotFound);
}

TEST_F(ChromiumBrowserTest, TabsMadeAtOnceEachAnswerTheirOwnWhileAnotherClientOpensTabsInTheSameWindow) {
    const std::int64_t window = snapshot()->windows.at(0).id;
    ASSERT_TRUE(browser->setURL(onlyTab(), pages.url("/alpha")));
    ASSERT_TRUE(eventually([](const ChromiumBrowserSnapshot& s) { return s.windows.at(0).title == "Alpha"; }));
    // The person, or a page, opening tabs as the model makes its own.
    auto other = testBrowser->connect();
    ASSERT_TRUE(other) << other.error().message;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::future<ChromiumBinding::Result<std::string>>> making;
        // Four makes run at once on separate threads against the same window.
        for (int i = 0; i < 4; ++i) making.push_back(std::async(std::launch::async, [&] { return browser->makeTab(window); }));
        std::set<std::string> theirs;
        for (int i = 0; i < 2; ++i) {
            // Meanwhile the other client opens two /beta tabs of its own, which the makes must not
            // mistake for theirs.
            auto opened = (*other)->call("Target.createTarget", {{"url", pages.url("/beta")}, {"forTab", true}});
            ASSERT_TRUE(opened) << opened.error().message;
            theirs.insert((*opened)["targetId"].get<std::string>());
        }
        std::set<std::string> made;
        for (auto& one : making) {
            auto tab = one.get();
            ASSERT_TRUE(tab) << tab.error().message();
            EXPECT_TRUE(made.insert(*tab).second) << "two makes answered " << *tab;
            EXPECT_FALSE(theirs.contains(*tab)) << "a make answered the other client's tab " << *tab;
        }
        const auto s = snapshot();
        for (const auto& id : made) {
            const auto place = s->tab(id);
            ASSERT_TRUE(place) << id;
            EXPECT_EQ(place->window->id, window);
            // The model's tabs stay blank, which also tells them apart from the other client's
            // /beta tabs.
            EXPECT_EQ(place->tab->url, "about:blank");
        }
    }
}

TEST_F(ChromiumBrowserTest, AWindowWhosePageCannotOpenATabGetsTheOneTheBrowserMakesForIt) {
    const std::int64_t window = snapshot()->windows.at(0).id;
    const std::string crashed = onlyTab();
    // A page whose renderer has gone runs nothing, window.open included, and
    // answers nothing either: a model of the test's own waits for it only briefly.
    auto connection = testBrowser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    auto model = ChromiumBrowser::create(*connection, testBrowser->endpoint().browserPath, {.callTimeout = 2s});
    // Attached before the crash, as a model that worked with the page is.
    ASSERT_TRUE(model->executeJavascript(crashed, "1"));
    auto other = testBrowser->connect();
    ASSERT_TRUE(other) << other.error().message;
    // Shared and atomic: the handler holds its own reference and may run on another thread than
    // the test.
    auto gone = std::make_shared<std::atomic_bool>(false);
    (*other)->addEventHandler([gone](const std::string& method, const json&, const std::string&) {
        if (method == "Inspector.targetCrashed") *gone = true;
    });
    const json targets = raw("Target.getTargets")["targetInfos"];
    const auto page = std::find_if(targets.begin(), targets.end(), [](const json& t) { return t.at("type") == "page"; });
    ASSERT_NE(page, targets.end());
    // A flat session to the page, so Page.crash can be sent to it by that session's id.
    auto attached = (*other)->call("Target.attachToTarget", {{"targetId", page->at("targetId")}, {"flatten", true}});
    ASSERT_TRUE(attached) << attached.error().message;
    (*other)->send("Page.crash", json::object(), (*attached)["sessionId"].get<std::string>());
    ASSERT_TRUE(navorel::testing::eventually([&] { return gone->load(); })) << "the page did not crash";

    // The crashed page cannot open the tab, yet makeTab must still answer a new tab in the window
    // asked for.
    auto made = model->makeTab(window);
    ASSERT_TRUE(made) << made.error().message();
    EXPECT_NE(*made, crashed);
    const auto s = snapshot();
    const auto place = s->tab(*made);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->window->id, window);
    EXPECT_EQ(place->tab->url, "about:blank");
    // Two tabs: the crashed one is still listed beside the new one.
    EXPECT_EQ(s->window(window)->tabs.size(), 2u);
}

TEST_F(ChromiumBrowserTest, FocusingActivatesTheTabAndBringsItsWindowToTheFront) {
    const std::int64_t original = snapshot()->windows.at(0).id;
    const std::string first = onlyTab();
    ASSERT_TRUE(browser->makeTab(original));
    auto other = browser->makeWindow({});
    ASSERT_TRUE(other);
    // The newest window is in front, and the original's active tab is the one makeTab added, its
    // second.
    ASSERT_EQ(snapshot()->windows.at(0).id, *other);
    ASSERT_EQ(snapshot()->window(original)->activeTabIndex, 2);

    // Activating the first tab also brings the original window to the front.
    ASSERT_TRUE(browser->setActiveTabIndex(original, 1));
    auto s = snapshot();
    EXPECT_EQ(s->window(original)->activeTabIndex, 1);
    EXPECT_EQ(s->window(original)->activeTab()->id, first);
    EXPECT_EQ(s->windows.at(0).id, original);

    // Index 1 is the front. Moving the other window to index 2 puts the original back in front.
    ASSERT_TRUE(browser->setWindowIndex(*other, 1));
    EXPECT_EQ(snapshot()->windows.at(0).id, *other);
    EXPECT_EQ(snapshot()->window(original)->index, 2);
    ASSERT_TRUE(browser->setWindowIndex(*other, 2));
    EXPECT_EQ(snapshot()->windows.at(0).id, original);
    ASSERT_TRUE(browser->activate());

    // 3 is past the original window's two tabs.
    auto badIndex = browser->setActiveTabIndex(original, 3);
    ASSERT_FALSE(badIndex);
    EXPECT_EQ(badIndex.error().kind, ChromiumBrowserError::Kind::indexOutOfRange);
    auto badWindow = browser->setWindowIndex(424242, 1);
    ASSERT_FALSE(badWindow);
    EXPECT_EQ(badWindow.error().kind, ChromiumBrowserError::Kind::windowNotFound);
}

TEST_F(ChromiumBrowserTest, ClosesTabsAndWindowsAtOnceAsFarAsScriptsCanSee) {
    const std::int64_t original = snapshot()->windows.at(0).id;
    const std::string kept = onlyTab();
    auto closed = browser->makeTab(original);
    auto named = browser->makeWindow({false, "Named"});
    ASSERT_TRUE(closed && named);

    // The snapshot right after the close no longer lists the tab, even though the browser may
    // still be closing it.
    ASSERT_TRUE(browser->closeTab(*closed));
    auto s = snapshot();
    ASSERT_EQ(s->window(original)->tabs.size(), 1u);
    EXPECT_EQ(s->window(original)->tabs[0].id, kept);

    ASSERT_TRUE(browser->closeWindow(*named));
    s = snapshot();
    ASSERT_EQ(s->windows.size(), 1u);
    EXPECT_EQ(s->windows[0].id, original);

    // The browser agrees once it has finished closing.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::size_t tabs = 0;
    do {
        // Counts tab-type targets through fresh connections until one remains or 5s pass, with no
        // pause between tries.
        tabs = raw("Target.getTargets", {{"filter", json::array({{{"type", "tab"}}})}})["targetInfos"].size();
    } while (tabs != 1 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(tabs, 1u);
    EXPECT_EQ(snapshot()->windows.size(), 1u);

    // A second close of either answers not found.
    auto again = browser->closeTab(*closed);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, ChromiumBrowserError::Kind::tabNotFound);
    auto gone = browser->closeWindow(*named);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, ChromiumBrowserError::Kind::windowNotFound);
}

TEST_F(ChromiumBrowserTest, APrivateWindowIsIncognitoKeepsItsGivenNameAndTakesItsContextAlong) {
    const std::int64_t original = snapshot()->windows.at(0).id;
    auto research = browser->makeWindow({true, "Research"});
    ASSERT_TRUE(research) << research.error().message();
    auto added = browser->makeTab(*research);
    ASSERT_TRUE(added) << added.error().message();

    auto s = snapshot();
    const ChromiumWindow* priv = s->window(*research);
    ASSERT_TRUE(priv);
    // The private window, made last, is in front.
    EXPECT_EQ(priv->index, 1);
    EXPECT_EQ(priv->mode(), "incognito");
    EXPECT_EQ(priv->givenName, "Research");
    EXPECT_EQ(priv->title, "Research");
    ASSERT_EQ(priv->tabs.size(), 2u);
    EXPECT_EQ(priv->tabs[1].id, *added);
    // The added tab shares the private window's browser context, and that context differs from the
    // normal window's.
    EXPECT_EQ(priv->tabs[0].browserContextId, priv->tabs[1].browserContextId);
    EXPECT_NE(priv->tabs[0].browserContextId, s->window(original)->tabs[0].browserContextId);
    EXPECT_EQ(s->window(original)->mode(), "normal");
    EXPECT_TRUE(s->window(original)->givenName.empty());

    // Closing the window must also dispose of its context, which the browser's own context list
    // shows once it is done.
    const std::string context = priv->tabs[0].browserContextId;
    auto listed = [&] {
        auto ids = raw("Target.getBrowserContexts")["browserContextIds"];
        return std::find(ids.begin(), ids.end(), context) != ids.end();
    };
    EXPECT_TRUE(listed());
    ASSERT_TRUE(browser->closeWindow(*research));
    // The snapshot is ignored; eventually serves only as a poller for the context list.
    EXPECT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return !listed(); }));
}

TEST_F(ChromiumBrowserTest, ATabIsLoadingFromItsNavigationOrReloadUntilItsPageHasLoaded) {
    // /slow answers after 1200ms, long enough for isLoading to be seen true right after setURL.
    pages.setPage("/slow", {"<title>Slow</title>", "text/html; charset=utf-8", 1200ms});
    const std::string tab = onlyTab();
    ASSERT_TRUE(browser->setURL(tab, pages.url("/slow")));
    auto loading = browser->isLoading(tab);
    ASSERT_TRUE(loading) << loading.error().message();
    EXPECT_TRUE(*loading);
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(tab) == false; }));
    EXPECT_EQ(snapshot()->windows.at(0).title, "Slow");

    // A reload (the page's own, as the Reload action asks for it) is a load
    // like any other, and replaces the page's document.
    ASSERT_TRUE(browser->executeJavascript(tab, "window.mark = 'before'"));
    ASSERT_TRUE(browser->executeJavascript(tab, "location.reload()"));
    // Waits to see the reload begin before waiting for it to end, so a false read before it began
    // is not taken for its end.
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(tab) == true; }));
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(tab) == false; }));
    EXPECT_EQ(browser->executeJavascript(tab, "window.mark"), json(nullptr));
}

TEST_F(ChromiumBrowserTest, TabsSeenForTheFirstTimeReportWhetherTheirPagesAreStillLoading) {
    pages.setPage("/pictures", {"<title>Pictures</title><img src=\"/picture\">"});
    // Longer than the test: the page is still loading whenever it is asked.
    pages.setPage("/picture", {"", "image/png", 60s});
    // Another client opens the tabs; the model has never attached to them.
    auto titled = [&](const std::string& title) {
        std::string id;
        EXPECT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) {
            for (const auto& window : s.windows) {
                for (const auto& t : window.tabs) {
                    if (t.title == title) id = t.id;
                }
            }
            return !id.empty();
        }));
        return id;
    };
    raw("Target.createTarget", {{"url", pages.url("/alpha")}});
    const std::string loaded = titled("Alpha");
    raw("Target.createTarget", {{"url", pages.url("/pictures")}});
    const std::string pictures = titled("Pictures");

    // The picture never arrives, so the page is still loading when the model first asks about it.
    EXPECT_EQ(browser->isLoading(pictures), true);
    // Attached along with it; its page had finished, or finishes now.
    EXPECT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(loaded) == false; }));
    // Another navigation ends the load; the change comes through the page's events.
    ASSERT_TRUE(browser->setURL(pictures, pages.url("/beta")));
    EXPECT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) {
        return s.tab(pictures)->tab->title == "Beta" && browser->isLoading(pictures) == false;
    }));
}

// A new tab opens on a blank document and then navigates to its page. A
// model that meets the tab in between is told of the navigation, and of the
// blank document's finished load: the tab is loading all the same, through
// its page's commit, until the page has loaded.
TEST_F(ChromiumBrowserTest, TabsMetWhileTheirFirstPageIsOnItsWayAreLoadingUntilThePageHasLoaded) {
    pages.setPage("/late", {"<title>Late</title><img src=\"/late-picture\">"});
    pages.setPage("/late-picture", {"", "image/png"});
    struct Case {
        const char* what;
        bool sinceBefore;  // connected before the tab opened, so following it from its start
    };
    for (const Case c : {Case{"followed", true}, Case{"met on a first read", false}}) {
        // Both paths are held, so the tab waits on /late and then its page waits on the picture
        // until each is released.
        pages.hold("/late");
        pages.hold("/late-picture");
        const auto asked = pages.requests("/late");
        std::shared_ptr<ChromiumBrowser> model = browser;
        raw("Target.createTarget", {{"url", pages.url("/late")}});
        // Waits for the server to get the request, so the tab is on its way to the page when a
        // model first meets it.
        ASSERT_TRUE(navorel::testing::eventually([&] { return pages.requests("/late") > asked; })) << c.what;
        // In the met-at-first-read case the model is built only now, after the tab has opened.
        if (!c.sinceBefore) {
            auto connection = testBrowser->connect();
            ASSERT_TRUE(connection) << connection.error().message;
            model = ChromiumBrowser::create(*connection, testBrowser->endpoint().browserPath);
        }
        std::string tab;
        ASSERT_TRUE(navorel::testing::eventually([&] {
            auto s = model->snapshot();
            if (!s) return false;
            for (const auto& window : (*s)->windows) {
                for (const auto& t : window.tabs) {
                    if (t.url == pages.url("/late")) tab = t.id;
                }
            }
            return !tab.empty();
        })) << c.what;

        auto state = [&]() -> std::string {
            auto loading = model->isLoading(tab);
            // An error's message is returned as it is, so a failure shows in the comparison with
            // "loading" or "loaded".
            return !loading ? loading.error().message() : *loading ? "loading" : "loaded";
        };
        EXPECT_EQ(state(), "loading") << c.what << ", while its page is on its way";
        pages.release("/late");
        ASSERT_TRUE(navorel::testing::eventually([&] {
            auto s = model->snapshot();
            return s && (*s)->tab(tab) && (*s)->tab(tab)->tab->title == "Late";
        })) << c.what;
        EXPECT_EQ(state(), "loading") << c.what << ", while its page waits for its picture";
        pages.release("/late-picture");
        EXPECT_TRUE(navorel::testing::eventually([&] { return state() == "loaded"; })) << c.what;
        // Closed so the next case's search for the /late URL finds only its own tab.
        ASSERT_TRUE(model->closeTab(tab)) << c.what;
    }
}

// A first look at a hundred and more tabs keeps the browser busy attaching
// to them all: a page slow to answer then is not a page still loading. (The
// count stays within what a busy two-core machine opens inside the test's
// time limit.)
TEST_F(ChromiumBrowserTest, ManyLoadedTabsSeenForTheFirstTimeAreNotLoading) {
    constexpr std::size_t count = 120;
    // The title changes only once the page's load has ended.
    pages.setPage("/settled", {"<script>onload = () => setTimeout(() => document.title = 'Settled')</script>"});
    const std::string opener = onlyTab();
    ASSERT_TRUE(browser->setURL(opener, pages.url("/alpha")));
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) { return s.tab(opener)->tab->title == "Alpha"; }));

    // Another client opens the tabs from one page, so they share its
    // renderer.
    auto control = testBrowser->connect();
    ASSERT_TRUE(control) << control.error().message;
    std::string openerPage;
    ASSERT_TRUE(navorel::testing::eventually([&] {
        const json targets = raw("Target.getTargets")["targetInfos"];
        for (const auto& target : targets) {
            if (target.value("type", "") == "page" && target.value("url", "") == pages.url("/alpha"))
                openerPage = target.value("targetId", "");
        }
        return !openerPage.empty();
    })) << "the opening page is not among the page targets";
    // A flat session to the opener, so each window.open is evaluated in that page.
    auto attached = (*control)->call("Target.attachToTarget", {{"targetId", openerPage}, {"flatten", true}});
    ASSERT_TRUE(attached) << attached.error().message;
    const std::string session = (*attached)["sessionId"].get<std::string>();
    std::vector<DevToolsConnection::PendingCall> opening;
    for (std::size_t i = 0; i < count; ++i) {
        // Each opening needs a gesture of its own.
        opening.push_back((*control)->send(
            "Runtime.evaluate", {{"expression", "window.open('/settled?" + std::to_string(i) + "'); 1"}, {"userGesture", true}},
            session));
    }
    // All evaluations are sent before any is awaited, and each has up to 120s to answer.
    for (auto& call : opening) ASSERT_TRUE((*control)->await(call, std::chrono::steady_clock::now() + 120s, "Runtime.evaluate"));
    std::vector<std::string> settled;
    // Up to 100s for every tab to reach the Settled title, the sign that its load has ended.
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) {
        settled.clear();
        for (const auto& window : s.windows) {
            for (const auto& tab : window.tabs) {
                if (tab.title == "Settled") settled.push_back(tab.id);
            }
        }
        return settled.size() == count;
    }, 100s)) << settled.size() << " of " << count << " tabs loaded";

    // The model connected all along followed the tabs as they opened; one
    // connected only now, as after a restart, meets them all at once.
    auto connection = testBrowser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    auto restarted = ChromiumBrowser::create(*connection, testBrowser->endpoint().browserPath);
    // Each model reads every tab within one run, and none may report loading.
    for (const auto& model : {browser, restarted}) {
        // As a listing reads them: each tab in turn, within one run.
        ChromiumBrowserRun run(model);
        std::size_t loading = 0;
        for (const auto& id : settled) {
            auto state = model->isLoading(id);
            ASSERT_TRUE(state) << state.error().message();
            if (*state) ++loading;
        }
        EXPECT_EQ(loading, 0u) << "of " << count << " loaded tabs, " << (model == browser ? "followed" : "met at once");
    }
}

TEST_F(ChromiumBrowserTest, JavascriptAnswersPlainJsonValues) {
    const std::string tab = onlyTab();
    ASSERT_TRUE(browser->setURL(tab, pages.url("/alpha")));
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(tab) == false; }));

    // Answers follow JSON. undefined, NaN, infinities and BigInt come back null, undefined members
    // drop out of objects, and -0 becomes 0. Values with no JSON form, such as a DOM node, a
    // function or a promise, come back as empty objects.
    const std::vector<std::pair<std::string, json>> cases{
        {"document.title", "Alpha"},
        {"40 + 2", 42},
        {"1.5", 1.5},
        {"true", true},
        {"[1, 'a', [false, null]]", json::array({1, "a", json::array({false, nullptr})})},
        {"({a: 1, b: 'x', c: undefined})", json{{"a", 1}, {"b", "x"}}},
        {"[undefined]", json::array({nullptr})},
        {"undefined", nullptr},
        {"null", nullptr},
        {"NaN", nullptr},
        {"-Infinity", nullptr},
        {"-0", 0},
        {"10n", nullptr},
        {"document.body", json::object()},
        {"() => 1", json::object()},
        {"Promise.resolve(3)", json::object()},
        {"'\\u00e9\\\\\"'", "\u00e9\\\""},
    };
    for (const auto& [source, expected] : cases) {
        auto value = browser->executeJavascript(tab, source);
        ASSERT_TRUE(value) << source << ": " << value.error().message();
        EXPECT_EQ(*value, expected) << source;
    }

    // A thrown error and a syntax error both count as javascriptException.
    for (const std::string source : {"throw new Error('boom')", "this is not javascript"}) {
        auto thrown = browser->executeJavascript(tab, source);
        ASSERT_FALSE(thrown) << source;
        EXPECT_EQ(thrown.error().kind, ChromiumBrowserError::Kind::javascriptException) << source;
    }
    auto thrown = browser->executeJavascript(tab, "throw new Error('boom')");
    EXPECT_NE(thrown.error().detail.find("boom"), std::string::npos) << thrown.error().detail;

    // An id that names no tab.
    auto nowhere = browser->executeJavascript("999999", "1");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().kind, ChromiumBrowserError::Kind::tabNotFound);
}

TEST_F(ChromiumBrowserTest, JavascriptWhosePageIsReplacedByANavigationReportsNavigatedAway) {
    const std::string tab = onlyTab();
    ASSERT_TRUE(browser->setURL(tab, pages.url("/alpha")));
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(tab) == false; }));

    // The script spins for 3s, so the navigation lands while it is still running.
    auto running = startBusyScript(tab, 3000ms);
    // Another site: the browser swaps the page's renderer for a new one.
    const std::string elsewhere = "http://localhost:" + std::to_string(pages.port()) + "/beta";
    ASSERT_TRUE(browser->setURL(tab, elsewhere));
    // get() waits for the script's call to end.
    auto result = running.get().first;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ChromiumBrowserError::Kind::navigatedAway) << result.error().message();

    // The tab itself goes on, with the new page.
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) {
        auto host = browser->executeJavascript(tab, "location.host");
        return host && *host == "localhost:" + std::to_string(pages.port());
    }));
}

TEST_F(ChromiumBrowserTest, ATabClosedWhileItsJavascriptRunsEndsTheCall) {
    const std::int64_t window = snapshot()->windows.at(0).id;
    auto doomed = browser->makeTab(window);
    ASSERT_TRUE(doomed);
    ASSERT_TRUE(browser->setURL(*doomed, pages.url("/alpha")));
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(*doomed) == false; }));
    // The page stays busy far longer than the call may take to end.
    auto running = startBusyScript(*doomed, 8000ms);
    ASSERT_TRUE(browser->closeTab(*doomed));
    auto [result, took] = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ChromiumBrowserError::Kind::tabNotFound) << result.error().message();
    // Well under the 8s the script spins: closing the tab ended the call, not the script
    // finishing.
    EXPECT_LT(took, 6000ms);
}

TEST_F(ChromiumBrowserTest, TheBrowserQuittingMidCallGivesAnErrorNotAHang) {
    const std::string tab = onlyTab();
    ASSERT_TRUE(browser->setURL(tab, pages.url("/alpha")));
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) { return browser->isLoading(tab) == false; }));
    auto running = startBusyScript(tab, 8000ms);
    testBrowser->stop();
    auto [result, took] = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ChromiumBrowserError::Kind::browserGone) << result.error().message();
    // Well under the script's 8s, so the quit ended the call.
    EXPECT_LT(took, 6000ms);
    // After the quit the model reports itself disconnected, and later snapshots fail as
    // browserGone.
    EXPECT_FALSE(browser->isConnected());
    auto after = browser->snapshot();
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().kind, ChromiumBrowserError::Kind::browserGone);
}

// Another model over a connection of its own stands for the application
// after it quit and started again.
TEST_F(ChromiumBrowserTest, ATabKeepsItsIdentifierAcrossModelsAndAClosedTabsIdentifierNamesNoTab) {
    const std::int64_t window = snapshot()->windows.at(0).id;
    const std::string alpha = onlyTab();
    ASSERT_TRUE(browser->setURL(alpha, pages.url("/alpha")));
    auto doomed = browser->makeTab(window);
    ASSERT_TRUE(doomed) << doomed.error().message();
    ASSERT_TRUE(browser->closeTab(*doomed));
    // Waits until the close shows, so the next tab opens only after it.
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot& s) { return !s.tab(*doomed); }));
    // A tab opened after the close must not answer to the closed one's identifier.
    auto beta = browser->makeTab(window);
    ASSERT_TRUE(beta) << beta.error().message();
    ASSERT_TRUE(browser->setURL(*beta, pages.url("/beta")));

    auto connection = testBrowser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    auto restarted = ChromiumBrowser::create(*connection, testBrowser->endpoint().browserPath);
    // Polls the new model until beta's page is up, since setURL did not wait for it to load.
    ASSERT_TRUE(eventually([&](const ChromiumBrowserSnapshot&) {
        auto title = restarted->executeJavascript(*beta, "document.title");
        return title && *title == "Beta";
    }));
    auto alphaTitle = restarted->executeJavascript(alpha, "document.title");
    ASSERT_TRUE(alphaTitle) << alphaTitle.error().message();
    EXPECT_EQ(*alphaTitle, "Alpha");
    // Both the old and the new model refuse the closed tab's id, for script and for close alike.
    for (auto* model : {browser.get(), restarted.get()}) {
        auto closed = model->executeJavascript(*doomed, "document.title");
        ASSERT_FALSE(closed);
        EXPECT_EQ(closed.error().kind, ChromiumBrowserError::Kind::tabNotFound);
        EXPECT_EQ(model->closeTab(*doomed).error().kind, ChromiumBrowserError::Kind::tabNotFound);
    }
}
