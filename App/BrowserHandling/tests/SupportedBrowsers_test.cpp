/*
 * Checks the browser-choosing layer against a FakeWorkspace: the fixed registry of supported
 * browsers, the scan of installed applications, and lookups by bundle identifier or desktop-file
 * id. It also covers the list of running supported browsers, the picker sections, and the query
 * and parameter that turn identifiers back into contexts. The RunningBrowsers fixture copies every
 * application of installedApplicationsWorkspace into a new FakeWorkspace and holds a
 * DependencyOverride for it while the fixture lives, so the free functions under test see programs
 * a test adds with addRunning. Expected contexts such as brave, chrome and safari come from
 * knownBrowsers.
 */
#include "BrowserHandling/BrowserEntityQuery.h"
#include "BrowserHandling/BrowserTargetContextsProvider.h"
#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextManager.h"
#include "BrowserHandling/TargetContextQuery.h"

#include "Dependencies/DependencyValues.h"
#include "Intents/Parameter.h"
#include "support/InstalledApplications.h"
#include "support/KnownBrowsers.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace knownBrowsers;

namespace {
// The vector keeps the set's iteration order, so EXPECT_EQ against a vector checks order as well
// as membership; the tests below rely on that order being the registry's or a sort by name.
std::vector<TargetContext> list(const TargetContextSet& set) { return {set.begin(), set.end()}; }

// The choices of one picker section; each is shown as its context shows itself.
std::vector<TargetContext> values(const IntentItemSection<TargetContext>& section) {
    std::vector<TargetContext> out;
    for (const auto& item : section.items) {
        // The check sits inside the loop, so an item carrying its own display text fails the test,
        // but the remaining values are still collected and compared.
        EXPECT_FALSE(item.display.has_value());
        out.push_back(item.value);
    }
    return out;
}

// The activation policy defaults to regular, the only kind the running-browser test below keeps;
// an absent identifier or name is passed on as nullopt.
std::shared_ptr<FakeRunningApplication> running(std::optional<std::string> identifier, std::optional<std::string> name,
                                                ActivationPolicy policy = ActivationPolicy::regular) {
    auto application = std::make_shared<FakeRunningApplication>(std::move(identifier), std::move(name));
    application->setActivationPolicy(policy);
    return application;
}

class RunningBrowsers : public ::testing::Test {
protected:
    // The lambda runs once per test. Members are built in declaration order, so workspace already
    // holds the filled FakeWorkspace when workspaceOverride is constructed from it; swapping the
    // two declarations would hand the override an empty pointer.
    std::shared_ptr<FakeWorkspace> workspace = [] {
        auto made = std::make_shared<FakeWorkspace>();
        // Each installed entry's bundle identifier, location and name is copied, so the installed
        // browsers stay those of installedApplicationsWorkspace while addRunning in a test touches
        // only this copy.
        for (const auto& application : installedApplicationsWorkspace()->installedApplications())
            made->install(application.bundleIdentifier, application.location, application.name);
        return made;
    }();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
};
} // namespace

// The registry lists all six whether installed or not; the installed subset tested below keeps
// this same order instead of sorting.
TEST(SupportedBrowsers, AreTheSixBrowsersInTheirFixedOrder) {
    EXPECT_EQ(list(supportedBrowsers()), (std::vector<TargetContext>{brave, chromium, chrome, edge, safari, vivaldi}));
}

TEST(TargetContextManager, NamesEveryInstalledApplicationOnceSortedWithoutRegardToCase) {
    FakeWorkspace workspace;
    workspace.install("org.gnome.Nautilus", "/a/nautilus.desktop", "Files");
    workspace.install("com.google.chrome", "/a/google-chrome.desktop", "Google Chrome");
    workspace.install("org.gnome.gedit", "/a/gedit.desktop", "gedit");
    workspace.install("com.google.chrome", "/b/google-chrome.desktop", "Google Chrome");
    workspace.install("com.google.chrome", "/a/chrome-copy.desktop", "Chrome Copy");
    workspace.install("org.example.First", "/a/first.desktop", "Files");
    // The manager is built on this local workspace directly, not through the dependency, so no
    // fixture is needed.
    const TargetContextManager manager(workspace);
    // Of the six entries, the two at /a and /b named Google Chrome collapse into one, while Chrome
    // Copy stays separate because its name differs, and identifiers come out lower-cased. Sorting
    // ignores case: Chrome Copy, Files, Files, gedit, Google Chrome, whereas a case-sensitive
    // order would put gedit last. The two Files keep Nautilus ahead, so the tie is not broken by
    // ascending identifier.
    EXPECT_EQ(list(manager.installedApps()),
              (std::vector<TargetContext>{TargetContext("com.google.chrome", "Chrome Copy"),
                                          TargetContext("org.gnome.nautilus", "Files"),
                                          TargetContext("org.example.first", "Files"),
                                          TargetContext("org.gnome.gedit", "gedit"), chrome}));
}

TEST(SupportedBrowsers, InstalledAreThoseTheScanFoundUnderTheirOwnNameInRegistryOrder) {
    EXPECT_EQ(list(installedSupportedBrowsers()), (std::vector<TargetContext>{brave, chrome, safari}));
    EXPECT_EQ(installedSupportedBrowser("com.apple.safari"), safari);
    EXPECT_EQ(installedSupportedBrowser("com.google.chrome"), chrome);
    // The argument must already be lower-case, so com.apple.Safari misses. Vivaldi is supported
    // but not installed, gedit is no supported browser, and the .focussed pseudo-id is no
    // installed browser.
    for (const auto* missing : {"com.apple.Safari", "com.vivaldi.vivaldi", "org.gnome.gedit", ".focussed"})
        EXPECT_EQ(installedSupportedBrowser(missing), std::nullopt) << missing;
}

// A command line may name a browser by its bundle identifier or by the
// desktop-file id of one of its entries, as the desktop's menus know it.
TEST(SupportedBrowsers, ACommandLineNamesABrowserByItsIdentifierOrItsEntrysID) {
    // google-chrome and brave-browser are desktop-file ids that resolve to their browsers;
    // chromium is a registry browser absent from this workspace, and a non-browser identifier also
    // gives nullopt.
    const std::vector<std::pair<std::string, std::optional<TargetContext>>> cases{
        {"com.google.chrome", chrome},
        {"google-chrome", chrome},
        {"brave-browser", brave},
        {"chromium", std::nullopt},  // not installed here
        {"org.gnome.gedit", std::nullopt},
    };
    for (const auto& [identifier, expected] : cases) EXPECT_EQ(browserForIdentifier(identifier), expected) << identifier;
}

TEST_F(RunningBrowsers, AreOrdinaryRunningSupportedBrowsersSortedByName) {
    workspace->addRunning(running("com.apple.Safari", "Safari"));
    workspace->addRunning(running("org.gnome.gedit", "gedit"));
    workspace->addRunning(running("com.google.chrome", "Google Chrome"));
    workspace->addRunning(running("org.chromium.chromium", "Chromium", ActivationPolicy::accessory));
    workspace->addRunning(running("com.microsoft.edgemac", "Edge", ActivationPolicy::prohibited));
    workspace->addRunning(running(std::nullopt, "Nameless"));
    workspace->addRunning(running("com.brave.browser", "brave"));
    workspace->addRunning(running("com.vivaldi.vivaldi", "  "));
    workspace->addRunning(running("com.google.chrome", "Google Chrome"));
    // Of the nine running entries three remain. Gedit is no supported browser, Chromium is an
    // accessory, Edge is prohibited, Nameless has no identifier, Vivaldi's name is blank, and the
    // second Google Chrome duplicates the first. com.apple.Safari matches because running
    // identifiers are lower-cased. Brave keeps its running name brave, and the case-blind sort
    // puts it first.
    EXPECT_EQ(list(runningSupportedBrowsers()),
              (std::vector<TargetContext>{TargetContext("com.brave.browser", "brave"), chrome, safari}));
}

TEST_F(RunningBrowsers, PickerSectionsComeInFixedOrderWhenAskedFor) {
    workspace->addRunning(running("com.google.chrome", "Chrome"));
    struct Case {
        bool dynamic, running, installed;
        std::vector<std::string> labels;
    };
    // The flags are dynamic, running and installed. Each false flag drops its section, the rest
    // keep the order Dynamic, Running browsers, Installed browsers, and all false gives no
    // section.
    const std::vector<Case> cases{
        {true, true, true, {"Dynamic", "Running browsers", "Installed browsers"}},
        {false, false, true, {"Installed browsers"}},
        {true, false, true, {"Dynamic", "Installed browsers"}},
        {false, false, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        for (const auto& section : TargetContextManager::browserPickerSections(c.dynamic, c.running, c.installed))
            labels.push_back(section.label.resolved());
        EXPECT_EQ(labels, c.labels);
    }

    // The provider asks for all three sections: the running Chrome shows under its running name
    // Chrome, while the installed list holds the registry's chrome. The provider sets no prompt
    // label and no indexed collation.
    const auto picker = BrowserTargetContextsProvider().results();
    EXPECT_FALSE(picker.promptLabel.has_value());
    EXPECT_FALSE(picker.usesIndexedCollation);
    const auto& sections = picker.sections;
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title->key, "entity.TargetContext.query.section.dynamic");
    EXPECT_EQ(values(sections[0]), std::vector<TargetContext>{TargetContext::focussed()});
    EXPECT_EQ(sections[1].title->key, "entity.TargetContext.query.section.runningBrowsers");
    EXPECT_EQ(values(sections[1]), std::vector<TargetContext>{TargetContext("com.google.chrome", "Chrome")});
    EXPECT_EQ(sections[2].title->key, "entity.TargetContext.query.section.installedBrowsers");
    EXPECT_EQ(values(sections[2]), (std::vector<TargetContext>{brave, chrome, safari}));
    // The provider's default is the pseudo-context, which the parameter test below reads back as
    // the default id .focussed.
    EXPECT_EQ(BrowserTargetContextsProvider().defaultResult(), TargetContext::focussed());
}

TEST_F(RunningBrowsers, WithNothingRunningTheRunningSectionIsEmpty) {
    // The running section is kept even when empty, so with all three asked for, sections stay at
    // fixed positions and index 1 is the running one.
    const auto sections = TargetContextManager::browserPickerSections(true, true, true);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_TRUE(sections[1].items.empty());
}

TEST_F(RunningBrowsers, TheQueryResolvesIdentifiersAgainstThePickerChoices) {
    workspace->addRunning(running("com.apple.safari", "Safari Technology"));
    workspace->addRunning(running("com.vivaldi.vivaldi", "Vivaldi"));
    const TargetContextQuery query;
    struct Case {
        std::vector<std::string> identifiers;
        std::vector<TargetContext> expected;
    };
    // Results follow the order of the identifiers given. Vivaldi, not installed, resolves from the
    // running program, whose name matches the registry's, and brave resolves from the installed
    // list. A capitalised identifier, a non-browser and a browser neither running nor installed
    // each give nothing.
    const std::vector<Case> cases{
        {{".focussed"}, {TargetContext::focussed()}},
        // Running and installed: both, the running one first.
        {{"com.apple.safari"}, {TargetContext("com.apple.safari", "Safari Technology"), safari}},
        {{"com.vivaldi.vivaldi", "com.brave.browser"}, {vivaldi, brave}},
        {{"com.apple.Safari"}, {}},
        {{"org.gnome.gedit"}, {}},
        {{"org.chromium.chromium"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(query.entitiesFor(c.identifiers), c.expected) << c.identifiers.front();
    // A name that both the running and the installed Safari carry finds nothing, so choices are
    // not found by text search.
    EXPECT_TRUE(query.entitiesMatching("Safari").empty());

    // A running program that is no browser, by its lower-cased identifier.
    workspace->addRunning(running("org.xfce.Mousepad", "Mousepad"));
    // Only the lower-case form matches; the capitalised identifier and an unknown id give an empty
    // list, not a failure.
    EXPECT_EQ(query.entitiesFor({"org.xfce.mousepad"}), std::vector<TargetContext>{TargetContext("org.xfce.mousepad", "Mousepad")});
    EXPECT_EQ(query.entitiesFor({"org.xfce.Mousepad"}), std::vector<TargetContext>{});
    EXPECT_EQ(query.entitiesFor({"featherpad"}), std::vector<TargetContext>{});
}

TEST_F(RunningBrowsers, ABrowserParameterOffersThePickerAndTakesTheFrontmostBrowserByDefault) {
    workspace->addRunning(running("com.google.chrome", "Chrome"));
    Parameter<TargetContext> target{{
        .name = "target",
        .title = {"intent.general.parameter.target.title", "Browser"},
        .optionsProvider = std::make_shared<BrowserTargetContextsProvider>(),
    }};
    // optionsJSON carries the default's id, three sections whose titles hold key and resolved
    // text, and items titled by their display title, so the pseudo-context shows as frontmost
    // browser.
    const nlohmann::json options = target.optionsJSON();
    EXPECT_EQ(options["default"]["id"], ".focussed");
    ASSERT_EQ(options["sections"].size(), 3u);
    EXPECT_EQ(options["sections"][0]["title"], nlohmann::json({{"key", "entity.TargetContext.query.section.dynamic"},
                                                               {"text", "Dynamic"}}));
    EXPECT_EQ(options["sections"][0]["items"][0]["title"], "frontmost browser");
    EXPECT_EQ(options["sections"][0]["items"][0]["value"]["id"], ".focussed");
    EXPECT_EQ(options["sections"][1]["items"][0]["title"], "Chrome");
    EXPECT_EQ(options["sections"][2]["title"]["text"], "Installed browsers");
    EXPECT_EQ(options["sections"][2]["items"].size(), 3u);

    // applyDefault succeeds and sets the value to the provider's default.
    ASSERT_TRUE(target.applyDefault());
    EXPECT_EQ(target.value(), TargetContext::focussed());
}

TEST_F(RunningBrowsers, ABrowserParameterTakesAnIdentifierOrTheEntityObject) {
    workspace->addRunning(running("com.google.chrome", "Chrome"));
    // This parameter has no optionsProvider, so the identifier resolution below does not depend on
    // the picker provider.
    Parameter<TargetContext> target{{.name = "target", .title = {"intent.general.parameter.target.title", "Browser"}}};

    // An identifier resolves through the query: the running browser first.
    ASSERT_TRUE(target.setValueJSON("com.google.chrome"));
    EXPECT_EQ(target.value(), TargetContext("com.google.chrome", "Chrome"));
    ASSERT_TRUE(target.setValueJSON(".focussed"));
    EXPECT_EQ(target.value(), TargetContext::focussed());
    // setValueJSON returns false for the capitalised Safari id, for a non-browser, and for
    // vivaldi, which is neither running nor installed in this test.
    for (const auto* unknown : {"com.apple.Safari", "org.gnome.gedit", "com.vivaldi.vivaldi"})
        EXPECT_FALSE(target.setValueJSON(unknown)) << unknown;

    // The object form carries type, lower-case id, name and displayTitle. Feeding it back through
    // setValueJSON yields the same context, and for the pseudo-context displayTitle is its
    // localised name.
    const auto encoded = IntentValueTraits<TargetContext>::encode(safari);
    EXPECT_EQ(encoded, nlohmann::json({{"type", "TargetContext"},
                                       {"id", "com.apple.safari"},
                                       {"name", "Safari"},
                                       {"displayTitle", "Safari"}}));
    ASSERT_TRUE(target.setValueJSON(encoded));
    EXPECT_EQ(target.value(), safari);
    EXPECT_EQ(IntentValueTraits<TargetContext>::encode(TargetContext::focussed())["displayTitle"], "frontmost browser");
}
