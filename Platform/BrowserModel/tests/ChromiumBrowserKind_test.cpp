/*
 * Checks the browser table: which bundle identifiers it holds and in which order, that every
 * program path it lists is recognised by its own kind and no other, and how isBinary treats
 * folders, names and unnormalised paths.
 */
#include "BrowserModel/ChromiumBrowserKind.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(ChromiumBrowserKind, CoversTheFiveChromiumFamilyBrowsersAndNotSafari) {
    std::vector<std::string> identifiers;
    for (const auto& k : chromiumBrowserKinds()) identifiers.push_back(k.bundleIdentifier);
    EXPECT_EQ(identifiers, (std::vector<std::string>{"com.brave.browser", "org.chromium.chromium", "com.google.chrome",
                                                      "com.microsoft.edgemac", "com.vivaldi.vivaldi"}));
    EXPECT_EQ(chromiumBrowserKind("com.apple.safari"), nullptr);
    EXPECT_EQ(chromiumBrowserKind("com.google.Chrome"), nullptr);
}

// Every way the one list says a browser is started or runs names that browser
// and no other, so the workspace, the locator and the scripts agree on it.
TEST(ChromiumBrowserKind, EachProgramOfABrowserIsThatBrowserOnly) {
    for (const auto& kind : chromiumBrowserKinds()) {
        std::vector<std::filesystem::path> programs;
        // Commands are matched by file name alone, so putting them under /usr/bin is enough to
        // exercise runsAs.
        for (const auto& command : kind.commands) programs.emplace_back("/usr/bin/" + command);
        for (const auto& executable : kind.installedExecutables) programs.emplace_back(executable);
        for (const auto& folder : kind.binaryFolders)
            for (const auto& name : kind.binaryNames) programs.emplace_back(folder + "/" + name);
        for (const auto& program : programs) {
            for (const auto& other : chromiumBrowserKinds()) {
                // Comparing addresses works because both loops walk the same static vector.
                EXPECT_EQ(other.runsAs(program), &other == &kind) << program << " as " << other.bundleIdentifier;
            }
        }
    }
}

TEST(ChromiumBrowserKind, ABinaryIsRecognisedByItsNameUnderItsFolderOnly) {
    const ChromiumBrowserKind& chromium = *chromiumBrowserKind("org.chromium.chromium");
    struct Case {
        const char* program;
        bool isBinary;
    };
    // A ".." that normalises back into the folder and a Snap path under a revision folder both
    // match. A prefix of a folder name, a wrong file name and a path outside every folder do not.
    for (const Case& c : std::initializer_list<Case>{
             {"/usr/lib/chromium/chromium", true},
             {"/usr/lib/chromium/../chromium/chrome", true},
             {"/snap/chromium/2890/usr/lib/chromium-browser/chrome", true},
             {"/usr/lib/chromiumx/chromium", false},
             {"/usr/lib/chromium/chromedriver", false},
             {"/home/someone/chromium", false},
         }) {
        EXPECT_EQ(chromium.isBinary(c.program), c.isBinary) << c.program;
    }
}
