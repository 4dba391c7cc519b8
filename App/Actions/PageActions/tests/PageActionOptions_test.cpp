// The page actions' own option enumerations and the parameter texts that
// differ from the shared ones.
#include "PageActions/QxNv_Release_ClickLink.h"
#include "PageActions/QxNv_Release_ScrollPage.h"
#include "PageActions/SelectorPageActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// (raw value, display key, English title) of every case, in order.
template <AppEnum E>
Rows casesOf() {
    // The rows keep the order that allCases yields, so comparing them with EXPECT_EQ checks the
    // order of the cases as well as their contents.
    Rows out;
    for (const auto& c : AppEnumDefinition<E>::allCases()) {
        out.push_back({c.rawValue, c.display.title.key, c.display.title.englishDefault});
    }
    return out;
}

// (key, English) of a parameter's title and description, and its default.
Rows textsOf(AppIntent& action, const std::string& name) {
    // Only the returned JSON is read; the catalog is local to each call and is dropped on return.
    TypeCatalog catalog;
    const auto described = action.parameter(name)->describe(catalog);
    // The default is dumped to JSON text, so an absent default becomes null and the string default
    // 0.0 appears quoted, as "\"0.0\"", which is what the pause rows below expect.
    return {{described["title"]["key"], described["title"]["text"]},
            {described["description"]["key"], described["description"]["text"]},
            {described.value("default", nlohmann::json()).dump()}};
}

} // namespace

TEST(PageActionOptions, LinkSelectionCasesAndTexts) {
    // Each case key is this stem, then caseDisplayRepresentation, then the raw value. The type's
    // key is the stem followed by typeDisplayRepresentation.
    const std::string stem = "appEnum.ClickLink.LinkSelectionOption.";
    EXPECT_EQ(casesOf<ClickLink_LinkSelectionOption>(),
              (Rows{{"labelExact", stem + "caseDisplayRepresentation.labelExact", "whose label is exactly"},
                    {"labelContaining", stem + "caseDisplayRepresentation.labelContaining", "whose label contains"}}));
    EXPECT_EQ(AppEnumDefinition<ClickLink_LinkSelectionOption>::typeDisplayRepresentation().key,
              stem + "typeDisplayRepresentation");
    EXPECT_EQ(AppEnumDefinition<ClickLink_LinkSelectionOption>::typeDisplayRepresentation().englishDefault, "Match link");
    // Raw values are matched case by case: LabelExact differs from labelExact only in its first
    // letter and still yields nothing.
    EXPECT_FALSE(appEnumFromRawValue<ClickLink_LinkSelectionOption>("LabelExact"));
}

TEST(PageActionOptions, ScrollModeCasesAndTexts) {
    // Unlike the link stem above, this stem already ends in caseDisplayRepresentation. The six
    // modes are expected in this order, with the two To modes first.
    const std::string stem = "appEnum.ScrollPage.Mode.caseDisplayRepresentation.";
    EXPECT_EQ(casesOf<ScrollPage_Mode>(), (Rows{{"upTo", stem + "upTo", "up to"},
                                                {"leftTo", stem + "leftTo", "left to"},
                                                {"upBy", stem + "upBy", "up by"},
                                                {"downBy", stem + "downBy", "down by"},
                                                {"leftBy", stem + "leftBy", "left by"},
                                                {"rightBy", stem + "rightBy", "right by"}}));
    EXPECT_EQ(AppEnumDefinition<ScrollPage_Mode>::typeDisplayRepresentation().key,
              "appEnum.ScrollPage.Mode.typeDisplayRepresentation");
    EXPECT_EQ(AppEnumDefinition<ScrollPage_Mode>::typeDisplayRepresentation().englishDefault, "Scroll mode and direction");
    // A bare direction is not a raw value, because every raw value here joins a direction with To
    // or By.
    EXPECT_FALSE(appEnumFromRawValue<ScrollPage_Mode>("up"));
}

TEST(PageActionOptions, PausesNamedAfterWhatTheActionDid) {
    // All four actions share this description sentence. ClickLink alone appends a note in
    // parentheses.
    const std::string describe = "Add a pause before proceeding to the next action in the workflow.";
    QxNv_Release_ClickElement click;
    QxNv_Release_ScrollToElement scrollTo;
    QxNv_Release_ScrollPage scroll;
    QxNv_Release_ClickLink link;
    // ClickElement keeps the shared intent.general keys and the title Pause when done. The other
    // three use keys under their own intent name, with titles that say what the action did.
    EXPECT_EQ(textsOf(click, "pauseAfterSucessInSeconds"),
              (Rows{{"intent.general.parameter.pauseAfterSucessInSeconds.title", "Pause when done"},
                    {"intent.general.parameter.pauseAfterSucessInSeconds.description", describe},
                    {"\"0.0\""}}));
    EXPECT_EQ(textsOf(scrollTo, "pauseAfterSucessInSeconds"),
              (Rows{{"intent.ScrollToElement.parameter.pauseAfterSucessInSeconds.title", "Pause after scrolling"},
                    {"intent.ScrollToElement.parameter.pauseAfterSucessInSeconds.description", describe},
                    {"\"0.0\""}}));
    EXPECT_EQ(textsOf(scroll, "pauseAfterSucessInSeconds"),
              (Rows{{"intent.ScrollPage.parameter.pauseAfterSucessInSeconds.title", "Pause after scrolling"},
                    {"intent.ScrollPage.parameter.pauseAfterSucessInSeconds.description", describe},
                    {"\"0.0\""}}));
    EXPECT_EQ(textsOf(link, "pauseAfterSucessInSeconds"),
              (Rows{{"intent.ClickLink.parameter.pauseAfterSucessInSeconds.title", "Pause after clicking"},
                    {"intent.ClickLink.parameter.pauseAfterSucessInSeconds.description",
                     describe + " (This pause will only occur if the link was found and could be clicked.)"},
                    {"\"0.0\""}}));
}

TEST(PageActionOptions, TextsAreTypedAsPlainOneLineASCII) {
    QxNv_Release_ClickLink link;
    TypeCatalog catalog;
    // The label's inputOptions must equal the serialized pageTextInputOptions. The options
    // themselves are then checked field by field.
    const auto described = link.parameter("label")->describe(catalog);
    EXPECT_EQ(described["inputOptions"], pageTextInputOptions().toJSON());
    const InputOptions plain = pageTextInputOptions();
    EXPECT_EQ(plain.keyboardType, KeyboardType::asciiCapable);
    EXPECT_EQ(plain.capitalizationType, CapitalizationType::none);
    // One expectation covers four flags: setting any one of them fails it, but the failure message
    // does not say which.
    EXPECT_FALSE(plain.multiline || plain.autocorrect || plain.smartQuotes || plain.smartDashes);
}

TEST(PageActionOptions, PixelsAreOfferedOnAStepperFromNoneToAHundredThousand) {
    QxNv_Release_ScrollPage scroll;
    TypeCatalog catalog;
    const auto described = scroll.parameter("pixels")->describe(catalog);
    EXPECT_EQ(described["kind"], "integer");
    EXPECT_EQ(described["default"], 0);
    EXPECT_EQ(described["controlStyle"], "stepper");
    // Both ends are inclusive, so 0 and 100000 are accepted, written as a two-element JSON array.
    EXPECT_EQ(described["inclusiveRange"], nlohmann::json::array({0, 100000}));
    EXPECT_EQ(described["requestValueDialog"]["text"], "Please provide the number of pixels");
}
