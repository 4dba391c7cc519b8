// The AppleScript each window action sends, written out in full.
#include "WindowActions/GivenWindowActions.h"
#include "WindowActions/QxNv_Release_CreateWindow.h"
#include "WindowActions/QxNv_Release_GetFrontmostWindow.h"
#include "support/ScriptLines.h"
#include "support/WindowActionEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace navorel;
using namespace navorel::testing;

namespace {

// The expected lookup snippet for window id 7. The Close and Focus cases append their own lines
// after it, separated by a newline.
const std::string specificWindow7 = R"(-- Check for specific browser window
set nativeWindow to my findNativeWindowWithID("7")
if nativeWindow is missing value or nativeWindow is null then
  return failure(7)
end if

set REQUESTED_WINDOW to nativeWindow)";

// Sets only target, type and name, and the URL goes straight to applescriptLines, so these cases
// skip perform's URL check.
std::string createWindow(const TargetContext& target, CreateWindow_WindowTypeOption type,
                         std::optional<std::string> name, std::string_view url) {
    QxNv_Release_CreateWindow action;
    action.targetContext.set(target);
    action.windowType.set(type);
    action.name.set(std::move(name));
    // Lines are joined with newlines, so an empty entry shows up as a blank line in the expected
    // text.
    return joined(action.applescriptLines(url));
}

} // namespace

// Each case compares one action's whole script, and its label appears with any failure through
// SCOPED_TRACE.
TEST(WindowActionScripts, EachActionsLinesWrittenOut) {
    using enum CreateWindow_WindowTypeOption;
    // focussed() is the frontmost-browser choice, whose id never equals Safari's, so it takes the
    // Chromium-family lines.
    const TargetContext frontmost = TargetContext::focussed();
    struct Case {
        const char* label;
        std::function<std::string()> lines;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Close Window",
         [] {
             // The lookup snippet depends only on the window's id, so the browser family of the
             // entity does not change it.
             QxNv_Release_CloseWindow action;
             action.targetWindow.set(windowEntity(chrome, "7"));
             return joined(action.applescriptLines());
         },
         specificWindow7 + "\n" + R"(set windowData to my makeBrowserWindowData(REQUESTED_WINDOW)
close REQUESTED_WINDOW

return success(windowData))"},
        {"Focus Window",
         [] {
             // Focus uses the same lookup and then raises and activates the window.
             QxNv_Release_FocusWindow action;
             action.targetWindow.set(windowEntity(chrome, "7"));
             return joined(action.applescriptLines());
         },
         specificWindow7 + "\n" + R"(set index of REQUESTED_WINDOW to 1
activate

return success(my makeBrowserWindowData(REQUESTED_WINDOW)))"},
        {"Get Frontmost Window", [] { return joined(QxNv_Release_GetFrontmostWindow().applescriptLines()); },
         R"(-- Check for available browser windows
if (count of windows) is 0 then
  return failure(2)
end if
return success(my makeBrowserWindowData(front window)))"},
        {"Create Window, Safari standard, no URL, a name that is not sent",
         [] { return createWindow(safari, standardWindow, "Work", ""); },
         "activate\nmake document\nreturn success(my makeBrowserWindowData(front window))"},
        {"Create Window, Safari standard with URL",
         [] { return createWindow(safari, standardWindow, std::nullopt, "https://example.com/a?b=1"); },
         R"(activate
make document with properties {URL: "https://example.com/a?b=1"}
return success(my makeBrowserWindowData(front window)))"},
        {"Create Window, Safari private with URL",
         [] { return createWindow(safari, privateWindow, "Work", "https://example.com/"); },
         R"(activate
if my __createPrivateWindow() then
  delay 0.4
set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()
set URL of FRONT_TAB to "https://example.com/"
  return success(my makeBrowserWindowData(FRONT_WINDOW))
end if)"},
        {"Create Window, Safari private without URL leaves an empty line",
         [] { return createWindow(safari, privateWindow, std::nullopt, ""); },
         R"(activate
if my __createPrivateWindow() then
  delay 0.4
set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()

  return success(my makeBrowserWindowData(FRONT_WINDOW))
end if)"},
        {"Create Window, Chromium standard without name or URL",
         [] { return createWindow(chrome, standardWindow, std::nullopt, ""); },
         "set nativeWindow to make window with properties {   mode: \"normal\",   given name: \"\" }\n"
         "delay 0.8\n"
         "\n"
         "return success(my makeBrowserWindowData(nativeWindow))"},
        {"Create Window, Chromium private with a quoted name and URL",
         [] { return createWindow(brave, privateWindow, R"( Say "hi" )", "https://example.com/"); },
         "set nativeWindow to make window with properties {   mode: \"incognito\",   given name: \" Say \\\"hi\\\" \" }\n"
         "delay 0.8\n"
         "set URL of first tab in nativeWindow to \"https://example.com/\"\n"
         "return success(my makeBrowserWindowData(nativeWindow))"},
        {"Create Window, the frontmost browser gets the Chromium lines",
         [frontmost] { return createWindow(frontmost, privateWindow, "N", ""); },
         "set nativeWindow to make window with properties {   mode: \"incognito\",   given name: \"N\" }\n"
         "delay 0.8\n"
         "\n"
         "return success(my makeBrowserWindowData(nativeWindow))"},
    };
    // EXPECT_EQ does not stop the loop, so every case is reported even after one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.lines(), c.expected);
    }
}

// A quote or backslash in a name, URL or window id must come out escaped inside the literal.
TEST(WindowActionScripts, NamesURLsAndIdentifiersStayOneStringLiteral) {
    using enum CreateWindow_WindowTypeOption;
    // A name that ends in a backslash would otherwise swallow the closing
    // quote and let the rest of the name run as script.
    const std::string name = R"(a\" & (do shell script "touch /tmp/x") & "\)";
    EXPECT_NE(createWindow(chrome, standardWindow, name, "")
                  .find(R"(given name: "a\\\" & (do shell script \"touch /tmp/x\") & \"\\" })"),
              std::string::npos);
    // The same escaping holds for a URL in the Safari standard script.
    EXPECT_NE(createWindow(safari, standardWindow, std::nullopt, R"(https://example.com/"\)")
                  .find(R"({URL: "https://example.com/\"\\"})"),
              std::string::npos);

    QxNv_Release_CloseWindow close;
    // An id holding a quote stays inside the string argument of findNativeWindowWithID.
    close.targetWindow.set(windowEntity(chrome, R"(7" & "x)"));
    EXPECT_NE(joined(close.applescriptLines()).find(R"(my findNativeWindowWithID("7\" & \"x"))"), std::string::npos);
}
