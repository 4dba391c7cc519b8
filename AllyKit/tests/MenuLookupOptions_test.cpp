/*
 * Checks the option enums that menu lookups offer and the error values they can report. For each
 * enum, the tests check the order of its cases, the English text of each case, and the
 * localization key, which is built from the type name and the case's raw value. They also check
 * that a stored value is parsed back only from its exact raw value, and that each string filter
 * picks the matcher in the same position. For errors, the message is the raw value, it parses back
 * to the same error, and a subject is placed into the messages that have one.
 */
#include "AllyKit/AllyError.h"
#include "AllyKit/MenuLookupOptions.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {

// Walks the cases in `allCases` order and returns "rawValue=englishDefault" for each. On the way
// it expects every key to be `prefix` plus the raw value. For example, segmentedPath gives the key
// "appEnum.MenuItemFullSelection.caseDisplayRepresentation.segmentedPath" and the entry
// "segmentedPath=segmented path".
template <class E>
std::vector<std::string> shown(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& c : AppEnumDefinition<E>::allCases()) {
        EXPECT_EQ(c.display.title.key, prefix + c.rawValue);
        out.push_back(c.rawValue + "=" + c.display.title.englishDefault);
    }
    return out;
}

TEST(MenuLookupOptions, CasesInOrderWithTheirTexts) {
    // The vectors are compared whole, so a reordered, missing or extra case fails here, not just a
    // changed text.
    EXPECT_EQ(shown<MenuItemFullSelection>("appEnum.MenuItemFullSelection.caseDisplayRepresentation."),
              (std::vector<std::string>{"title=title", "path=path", "segmentedPath=segmented path", "reference=reference"}));
    EXPECT_EQ(shown<MenuItemBasicsSelection>("appEnum.MenuItemBasicsSelection.caseDisplayRepresentation."),
              (std::vector<std::string>{"title=title", "path=path", "segmentedPath=segmented path"}));
    EXPECT_EQ(shown<StringFilterEnum>("appEnum.StringFilterEnum.caseDisplayRepresentation."),
              (std::vector<std::string>{"isExactly=is", "contains=contains", "beginsWith=begins with", "endsWith=ends with",
                                        "regex=matches regular expression"}));
    EXPECT_EQ(shown<ErrorHandlingSelection>("appEnum.ErrorHandlingSelection.caseDisplayRepresentation."),
              (std::vector<std::string>{"raiseError=stop and raise error", "returnNothing=return no value"}));
    // The translator comment is checked only for the first case; the other cases' comments are
    // left unchecked.
    EXPECT_EQ(AppEnumDefinition<StringFilterEnum>::allCases()[0].display.title.comment,
              "Option for choosing is as the string filter enum setting (is exactly).");
}

// Both selection types show the same English name, so only the key, which is built from each
// type's own name, tells their translations apart.
TEST(MenuLookupOptions, BothSelectionsShareTheirNameButNotTheirKey) {
    const LocalizedText full = AppEnumDefinition<MenuItemFullSelection>::typeDisplayRepresentation();
    const LocalizedText basics = AppEnumDefinition<MenuItemBasicsSelection>::typeDisplayRepresentation();
    EXPECT_EQ(full.englishDefault, "Menu item selection option");
    EXPECT_EQ(basics.englishDefault, full.englishDefault);
    EXPECT_EQ(full.key, "appEnum.MenuItemFullSelection.typeDisplayRepresentation");
    EXPECT_EQ(basics.key, "appEnum.MenuItemBasicsSelection.typeDisplayRepresentation");
}

// Parsing matches the raw value exactly: the display text ("segmented path") and a different
// capitalization both give nullopt. "reference" exists only in the full selection, so the basics
// type rejects it.
TEST(MenuLookupOptions, StoredByCaseNameOnly) {
    EXPECT_EQ(appEnumFromRawValue<MenuItemBasicsSelection>("segmentedPath"), MenuItemBasicsSelection::segmentedPath);
    EXPECT_EQ(appEnumFromRawValue<MenuItemBasicsSelection>("segmented path"), std::nullopt);
    EXPECT_EQ(appEnumFromRawValue<MenuItemBasicsSelection>("SegmentedPath"), std::nullopt);
    EXPECT_EQ(appEnumFromRawValue<MenuItemFullSelection>("reference"), MenuItemFullSelection::reference);
    EXPECT_EQ(appEnumFromRawValue<MenuItemBasicsSelection>("reference"), std::nullopt);
}

// Filter i must map to matcher i. The ASSERT stops the test before the loop if the counts differ,
// so `matchers[i]` is never read past its end.
TEST(MenuLookupOptions, FiltersSelectTheMatcherInTheSamePosition) {
    const auto filters = appEnumAllValues<StringFilterEnum>();
    const std::vector<StringMatcher> matchers{StringMatcher::exact, StringMatcher::contains, StringMatcher::beginsWith,
                                              StringMatcher::endsWith, StringMatcher::regex};
    ASSERT_EQ(filters.size(), matchers.size());
    for (std::size_t i = 0; i < filters.size(); ++i) EXPECT_EQ(stringMatcher(filters[i]), matchers[i]);
}

// Each error's raw value is its full English message, and `allyError` is its exact inverse. A
// trailing period, or the case name in place of the message, parses to nullopt.
TEST(AllyError, MessagesAreRawValues) {
    const std::vector<std::pair<AllyError, std::string>> cases{
        {AllyError::appCouldNotBeActivated, "The app couldn't be activated or launched"},
        {AllyError::appHasNoMenuBar, "The app doesn't have a menu bar"},
        {AllyError::windowNotFound, "The requested window couldn't be found"},
        {AllyError::windowsNotFound, "The app doesn't have any open windows"},
        {AllyError::menuItemNotFound, "The requested menu item couldn't be found"},
        {AllyError::menuItemInactive, "The requested menu item is not active or enabled"},
        {AllyError::buttonNotFound, "The requested button couldn't be found"},
        {AllyError::buttonInactive, "The requested button is not active or enabled"},
        {AllyError::elementNotFound, "The requested UI element couldn't be found"},
        {AllyError::cantFullscreenFloatingWindows, "Floating windows don't support fullscreen"},
    };
    // The raw value, the description and the localization key all have to be the same string as
    // the message.
    for (const auto& [error, message] : cases) {
        EXPECT_EQ(rawValue(error), message);
        EXPECT_EQ(allyError(message), error);
        EXPECT_EQ(errorDescription(error), message);
        EXPECT_EQ(localizedStringResource(error).key, message);
    }
    EXPECT_EQ(allyError("The app doesn't have a menu bar."), std::nullopt);
    EXPECT_EQ(allyError("appHasNoMenuBar"), std::nullopt);
}

// A failure that is about something names it.
TEST(AllyError, MessagesNameTheProgramOrTheFilterTheyAreAbout) {
    // One reported error, the subject passed with it, and the code and message it must produce.
    struct Case {
        AllyError error;
        std::string subject;
        std::string code;
        std::string message;
    };
    // An empty subject falls back to "The app". The timed-out lookup ignores its subject
    // altogether. A subject that itself contains "%@" is inserted once, as literal text, and is
    // not substituted a second time.
    const std::vector<Case> cases{
        {AllyError::appNotResponding, "Mousepad", "appNotResponding",
         "Mousepad is not responding: it didn't answer its accessibility calls in time"},
        {AllyError::appQuit, "Mousepad", "appQuit", "Mousepad quit while its menus were being looked through"},
        {AllyError::appQuit, "", "appQuit", "The app quit while its menus were being looked through"},
        {AllyError::titleFilterInvalid, "(A+", "titleFilterInvalid",
         "The title filter \u201c(A+\u201d isn't a valid regular expression"},
        // A subject that holds the place holder itself is not read again.
        {AllyError::titleFilterTimedOut, "%@(A+)+B", "titleFilterTimedOut",
         "The title filter \u201c%@(A+)+B\u201d took too long to match a menu title"},
        {AllyError::menuLookupTimedOut, "ignored", "menuLookupTimedOut",
         "Looking through the app's menus didn't finish in time"},
    };
    for (const auto& c : cases) {
        // Every reported error carries the type "AllyError" and the case name as its code,
        // whatever the subject.
        const ActionError reported = actionError(c.error, c.subject);
        EXPECT_EQ(reported.type, "AllyError");
        EXPECT_EQ(reported.code, c.code);
        EXPECT_EQ(reported.message, c.message);
    }
}

} // namespace
