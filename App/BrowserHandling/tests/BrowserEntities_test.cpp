/*
 * Checks how tab and window entities are built from browser records and a target context: their
 * identifiers, the fields they copy, the Markdown and rich text made of a selection, the byte
 * bounds that cut long texts, and their JSON encoding, decoding and type description. The helpers
 * make records with fixed defaults, which each test alters before handing them to
 * makeBrowserTabEntity or makeBrowserWindowEntity. The results are compared field by field or as
 * encoded JSON.
 */
#include "BrowserHandling/BrowserTabEntity.h"
#include "BrowserHandling/BrowserWindowEntity.h"
#include "BrowserHandling/HTMLToMarkdownError.h"
#include "BrowserHandling/RichTextConverter.h"
#include "BrowserHandling/TabDetailBounds.h"

#include "Intents/IntentResult.h"
#include "Intents/IntentValue.h"
#include "support/KnownBrowsers.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace knownBrowsers;
using nlohmann::json;

namespace {

// A tab record with the given identifier and title, a fixed URL, and empty HTML and text, which
// the encoding test expects back as empty strings rather than absent values.
BrowserTabData tabRecord(std::string tabID, std::string title = "Example Domain") {
    BrowserTabData tab;
    tab.tabID = std::move(tabID);
    tab.tabTitle = std::move(title);
    tab.tabURL = "https://example.com/";
    tab.htmlContent = "";
    tab.textContent = "";
    return tab;
}

BrowserWindowData windowRecord(std::string windowID, std::vector<BrowserTabData> tabs) {
    BrowserWindowData window;
    window.windowID = std::move(windowID);
    window.windowTitle = "Example Domain";
    // With no tabs the window still gets an active tab identified as "1", while its tabs list
    // stays empty; the empty case of the tab-listing test relies on this.
    window.activeTab = tabs.empty() ? tabRecord("1") : tabs.front();
    window.activeTabIndex = 1;
    window.windowIndex = 1;
    window.isVisible = true;
    window.tabsList = std::move(tabs);
    return window;
}

// One property's name, localization key and English text, compared as a whole so that a test
// checks all of an entity's properties in one expectation.
struct PropertyTitle {
    std::string name;
    std::string key;
    std::string english;
    friend bool operator==(const PropertyTitle&, const PropertyTitle&) = default;
};

template <class Entity>
std::vector<PropertyTitle> propertyTitles() {
    std::vector<PropertyTitle> out;
    for (const auto& property : AppEntityDefinition<Entity>::properties()) {
        // A property without a title shows as the key "<untitled>" with empty text, so a missing
        // title fails the comparison rather than being dereferenced.
        out.push_back({property.name, property.title ? property.title->key : "<untitled>",
                       property.title ? property.title->resolved() : ""});
    }
    return out;
}

} // namespace

TEST(BrowserEntities, IdentifiersJoinTheTargetAndTheBrowsersOwnIdentifier) {
    struct Case {
        TargetContext target;
        std::string recordID;
        std::string fullID;
        std::string id;
    };
    // The full identifier is the target's identifier, a colon and the record's own identifier,
    // which id() gives back unchanged, colons and case included; tabs and windows follow the same
    // rule.
    const std::vector<Case> cases{
        {safari, "812:2", "com.apple.safari:812:2", "812:2"},
        {safari, "812", "com.apple.safari:812", "812"},
        {chrome, "1539", "com.google.chrome:1539", "1539"},
        {TargetContext("org.chromium.chromium", "Chromium"), "B5F0:7", "org.chromium.chromium:B5F0:7", "B5F0:7"},
    };
    for (const auto& c : cases) {
        const auto tab = makeBrowserTabEntity(tabRecord(c.recordID), c.target);
        EXPECT_EQ(tab.fullID, c.fullID);
        EXPECT_EQ(tab.id(), c.id);
        EXPECT_EQ(AppEntityDefinition<BrowserTabEntity>::identifier(tab), c.id);

        const auto window = makeBrowserWindowEntity(windowRecord(c.recordID, {}), c.target);
        EXPECT_EQ(window.fullID, c.fullID);
        EXPECT_EQ(window.id(), c.id);
        EXPECT_EQ(AppEntityDefinition<BrowserWindowEntity>::identifier(window), c.id);
    }
}

// A full identifier arrives from a workflow as it was typed or stored: the
// browser's own part is what follows the first colon that has something
// before it, and a line break before that colon leaves it whole.
TEST(BrowserEntities, TheBrowsersOwnIdentifierIsReadFromAnyFullIdentifier) {
    struct Case {
        std::string fullID;
        std::string id;
    };
    // Worked cases: in ":812:2" the first colon has nothing before it, so the split falls at the
    // second colon and "2" remains; ":" has no such colon and stays whole; "a:" leaves an empty
    // part. A tab character before the colon is no line break, so that text splits, while a line
    // feed, carriage return, vertical tab, form feed, next line or line separator keeps the text
    // whole.
    const std::vector<Case> cases{
        {"org.chromium.chromium:9BA8B551", "9BA8B551"},
        {"com.apple.safari:812:2", "812:2"},
        {":812:2", "2"},
        {"a:", ""},
        {"no colon", "no colon"},
        {"", ""},
        {":", ":"},
        {"line\nbreak:9BA8", "line\nbreak:9BA8"},
        {"return\rfirst:9BA8", "return\rfirst:9BA8"},
        {"before:line\nbreak", "line\nbreak"},
        {"séparé:9BA8", "9BA8"},
        {"line\u2028separator:9BA8", "line\u2028separator:9BA8"},
        {"vertical\vtab:9BA8", "vertical\vtab:9BA8"},
        {"form\ffeed:9BA8", "form\ffeed:9BA8"},
        {"next\u0085line:9BA8", "next\u0085line:9BA8"},
        {"tab\tonly:9BA8", "9BA8"},
    };
    for (const auto& c : cases) {
        BrowserTabEntity tab;
        tab.fullID = c.fullID;
        EXPECT_EQ(tab.id(), c.id) << c.fullID;
    }
}

TEST(BrowserEntities, TabCopiesTheRecordAndShowsTitleAndBrowser) {
    auto record = tabRecord("812:2");
    record.isLoading = true;
    record.isPrivate = true;
    record.htmlContent = "<html></html>";
    // An absent text stays absent in the entity rather than becoming an empty string.
    record.textContent = std::nullopt;
    record.pageSelectionText = "plain";

    const auto tab = makeBrowserTabEntity(record, safari);
    EXPECT_EQ(tab.targetContext, safari);
    EXPECT_EQ(tab.title, "Example Domain");
    EXPECT_EQ(tab.url, "https://example.com/");
    EXPECT_EQ(tab.htmlDocument, "<html></html>");
    EXPECT_EQ(tab.textContent, std::nullopt);
    EXPECT_EQ(tab.selectionText, "plain");
    EXPECT_TRUE(tab.isLoading);
    EXPECT_TRUE(tab.isPrivate);
    // The display title is the page title followed by the browser's name in brackets.
    EXPECT_EQ(AppEntityDefinition<BrowserTabEntity>::displayRepresentation(tab).title.resolved(),
              "Example Domain [Safari]");
    EXPECT_EQ(AppEntityDefinition<BrowserTabEntity>::typeDisplayRepresentation().resolved(), "Browser Tab");
    EXPECT_EQ(AppEntityDefinition<BrowserWindowEntity>::typeDisplayRepresentation().resolved(), "Browser Window");
}

TEST(BrowserEntities, SelectionComesAsMarkdownAndAsARichTextFile) {
    auto record = tabRecord("1539");
    record.pageSelectionText = "Hello world";
    record.pageSelectionHTML = "<p>Hello <b>world</b> <a href=\"https://example.com/a\">link</a></p>";

    const auto tab = makeBrowserTabEntity(record, chrome);
    EXPECT_EQ(tab.selectionText, "Hello world");
    // Bold becomes double asterisks, the link keeps its address, and the paragraph ends with a
    // blank line.
    EXPECT_EQ(tab.selectionMD, "Hello **world** [link](https://example.com/a)\n\n");
    ASSERT_TRUE(tab.selectionRTFD.has_value());
    // The rich text is compared with a direct conversion of the same HTML, so this checks that the
    // entity converts the selection HTML as given, not what the converter produces.
    EXPECT_EQ(tab.selectionRTFD->data, convertHTMLToRTF(record.pageSelectionHTML));
    EXPECT_EQ(tab.selectionRTFD->filename, "selection.rtf");
    EXPECT_EQ(tab.selectionRTFD->typeIdentifier, "public.rtf");
}

TEST(BrowserEntities, SelectionTooLargeAsMarkdownSaysSoAndKeepsItsRichText) {
    auto record = tabRecord("7");
    // Twenty-four repetitions of the same unclosed table, row and cell openings, which the test
    // expects the Markdown conversion to refuse.
    for (int level = 0; level < 24; ++level) record.pageSelectionHTML += "<table><tr><td>table><tr><th>h";

    const auto tab = makeBrowserTabEntity(record, chrome);
    // The Markdown value holds the fixed failure text instead of being left out, and the rich text
    // is still made from the same HTML.
    EXPECT_EQ(tab.selectionMD, markdownConversionFailedText());
    ASSERT_TRUE(tab.selectionRTFD.has_value());
    EXPECT_EQ(tab.selectionRTFD->data, convertHTMLToRTF(record.pageSelectionHTML));
}

TEST(BrowserEntities, BlankOrUnconvertibleSelectionsLeaveTheirValuesOut) {
    auto blank = tabRecord("1");
    blank.pageSelectionText = "  ";
    blank.pageSelectionHTML = " \n\t\r\n ";
    const auto blankTab = makeBrowserTabEntity(blank, chrome);
    EXPECT_EQ(blankTab.selectionMD, std::nullopt);
    EXPECT_EQ(blankTab.selectionRTFD, std::nullopt);
    // The plain selection is kept as given even when blank; only the two conversions are dropped.
    EXPECT_EQ(blankTab.selectionText, "  ");

    // Broken UTF-8 stops the rich text only; each conversion stands alone.
    auto broken = tabRecord("1");
    // The lead byte 0xC3 must be followed by a continuation byte and 0x28 is not one, so this HTML
    // is ill-formed UTF-8; Markdown is still made and keeps the readable "caf".
    broken.pageSelectionHTML = "<p>caf\xC3\x28</p>";
    const auto brokenTab = makeBrowserTabEntity(broken, chrome);
    ASSERT_TRUE(brokenTab.selectionMD.has_value());
    EXPECT_NE(brokenTab.selectionMD->find("caf"), std::string::npos);
    EXPECT_EQ(brokenTab.selectionRTFD, std::nullopt);
}

// An answer of a huge page stays within its bounds; a cut text says where it
// was cut, and what is made of the selection is made of its kept part.
TEST(BrowserEntities, TextsPastTheirBoundsAreCutWithAMarkAndTheWholeStaysBounded) {
    // Each of the four texts may take at most 4096 bytes, and all of them together 12288, so the
    // test expects a 20000-byte page to be cut in every member.
    const TabDetailBounds bounds{.memberBytes = 4096, .wholeBytes = 12288};
    const auto pageOf = [](std::size_t bytes) {
        std::string text;
        // "é" is two bytes: a cut must not split it.
        while (text.size() < bytes) text += "Un paragraphe assez long, décidément. ";
        return text;
    };
    const auto recordOf = [&](std::size_t bytes) {
        auto record = tabRecord("9");
        record.textContent = pageOf(bytes);
        record.htmlContent = "<html><body><p>" + pageOf(bytes) + "</p></body></html>";
        record.pageSelectionText = pageOf(bytes);
        // Selection HTML grows one paragraph at a time until it reaches the byte count; the test
        // expects its Markdown to be cut as well.
        for (std::size_t i = 0; record.pageSelectionHTML.size() < bytes; ++i) {
            record.pageSelectionHTML += "<p>Paragraphe <b>" + std::to_string(i) + "</b>, décidément.</p>";
        }
        return record;
    };
    // Cut texts carry a mark that begins with "[Cut here"; the rich text is searched for the mark
    // without its bracket.
    const auto isMarked = [](const std::string& text) { return text.find("[Cut here") != std::string::npos; };

    // Small enough for every member and for the whole: nothing is cut.
    const auto small = recordOf(1000);
    const auto whole = makeBrowserTabEntity(small, chrome, bounds);
    EXPECT_EQ(whole.textContent, small.textContent);
    EXPECT_EQ(whole.htmlDocument, small.htmlContent);
    EXPECT_EQ(whole.selectionText, small.pageSelectionText);
    // Both conversions must exist here, because the next line dereferences the Markdown.
    ASSERT_TRUE(whole.selectionMD && whole.selectionRTFD);
    EXPECT_FALSE(isMarked(*whole.selectionMD));

    const auto large = recordOf(20000);
    const auto tab = makeBrowserTabEntity(large, chrome, bounds);
    // Sums the kept sizes of the four texts and the rich text's base64 size, which must stay under
    // the whole bound plus 4 times 256 bytes, room for each member's mark: 12288 plus 1024 is
    // 13312.
    std::size_t total = 0;
    const std::pair<const char*, std::string> cut[] = {{"selectionText", *tab.selectionText},
                                                       {"selectionMD", *tab.selectionMD},
                                                       {"textContent", *tab.textContent},
                                                       {"htmlDocument", *tab.htmlDocument}};
    for (const auto& [member, text] : cut) {
        SCOPED_TRACE(member);
        total += text.size();
        EXPECT_LE(text.size(), bounds.memberBytes);
        EXPECT_TRUE(isMarked(text)) << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
        // A JSON dump throws on ill-formed UTF-8 by default, so this fails if a cut fell between
        // the two bytes of an é.
        EXPECT_NO_THROW(json(text).dump()) << "a character was split";
    }
    // What is kept is the page's start.
    const std::string& keptText = *tab.textContent;
    EXPECT_EQ(large.textContent->substr(0, 1000), keptText.substr(0, 1000));
    if (tab.selectionRTFD) {
        // Rich text is counted at its base64 size, four bytes for every three begun: 3000 bytes
        // count as 4000.
        total += (tab.selectionRTFD->data.size() + 2) / 3 * 4;
        EXPECT_NE(tab.selectionRTFD->data.find("Cut here"), std::string::npos);
    }
    // Past the whole, a member keeps only its mark.
    EXPECT_LE(total, bounds.wholeBytes + 4 * 256);
}

// The bounds hold for the bytes sent, though JSON writes many characters of
// a page's texts in two bytes or six: quotation marks and backslashes of
// markup and code, line feeds, tabs and other control characters.
TEST(BrowserEntities, TheWholeAnswerStaysWithinItsBoundAsSentWhateverItsTextsEscape) {
    const TabDetailBounds bounds{.memberBytes = 4096, .wholeBytes = 12288};
    // Repeated past 20000 bytes, each text is over its member bound before any escaping; the
    // title's quotation marks and line feed are escaped as well.
    std::string escaped;
    while (escaped.size() < 20000) escaped += "say \"a\\b\" /\n\t\x01\x1f ";
    auto record = tabRecord("9", "A \"quoted\" title\n");
    record.textContent = escaped;
    record.htmlContent = "<pre title=\"\\\">" + escaped + "</pre>";
    record.pageSelectionText = escaped;
    // Markdown of these is smaller than their HTML, and twice that as sent.
    while (record.pageSelectionHTML.size() < 20000) record.pageSelectionHTML += "<p>\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"</p>";
    const auto tab = makeBrowserTabEntity(record, chrome, bounds);

    // The whole result as sent: compact, with non-ASCII kept as UTF-8 and ill-formed bytes
    // replaced instead of throwing, so the size measured is the size sent.
    const std::string sent =
        IntentResult::result(tab).toJSON().dump(-1, ' ', false, json::error_handler_t::replace);
    EXPECT_LE(sent.size(), bounds.wholeBytes);
    for (const auto& [member, text] : std::initializer_list<std::pair<const char*, const std::optional<std::string>*>>{
             {"selectionText", &tab.selectionText},
             {"selectionMD", &tab.selectionMD},
             {"textContent", &tab.textContent},
             {"htmlDocument", &tab.htmlDocument}}) {
        SCOPED_TRACE(member);
        ASSERT_TRUE(text->has_value());
        // Each member is measured as its own JSON string, quotation marks and escapes included,
        // against the member bound.
        EXPECT_LE(json(**text).dump().size(), bounds.memberBytes);
        // Each is cut, and says so at its end.
        EXPECT_TRUE((*text)->ends_with(" bytes kept)]")) << (*text)->substr((*text)->size() - std::min<std::size_t>(
                                                                                   (*text)->size(), 200));
    }
    // The kept part is the start of the page, unchanged by the escaping.
    EXPECT_TRUE(tab.selectionText->starts_with(escaped.substr(0, 1000)));
}

// A workflow that loops over a window's tabs must meet each tab once.
TEST(BrowserEntities, AWindowListsEachOfItsTabsOnce) {
    struct Case {
        std::vector<std::string> tabIDs;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases{
        {{}, {}},
        {{"7"}, {"7"}},
        {{"7", "8"}, {"7", "8"}},
        {{"7", "8", "9"}, {"7", "8", "9"}},
    };
    for (const auto& c : cases) {
        std::vector<BrowserTabData> tabs;
        for (const auto& tabID : c.tabIDs) tabs.push_back(tabRecord(tabID, "Tab " + tabID));
        const auto window = makeBrowserWindowEntity(windowRecord("1539", tabs), chrome);
        std::vector<std::string> listed;
        // Each listed tab carries the window's browser and a full identifier built from it.
        for (const auto& tab : window.tabs) {
            EXPECT_EQ(tab.targetContext, chrome);
            EXPECT_EQ(tab.fullID, "com.google.chrome:" + tab.id());
            listed.push_back(tab.id());
        }
        // An empty tab list yields no tabs, even though the window record still has an active tab.
        EXPECT_EQ(listed, c.listed) << c.tabIDs.size() << " tabs";
    }
}

TEST(BrowserEntities, WindowCopiesTheRecordAndItsActiveTab) {
    auto record = windowRecord("812", {tabRecord("812:1"), tabRecord("812:2", "Second")});
    // The active tab is set to the second tab, so it differs from the front tab that windowRecord
    // chose.
    record.activeTab = record.tabsList[1];
    record.isPrivate = true;
    record.isVisible = false;
    record.windowTitle = "Second";

    const auto window = makeBrowserWindowEntity(record, safari);
    EXPECT_EQ(window.targetContext, safari);
    EXPECT_EQ(window.windowTitle, "Second");
    // The active tab must equal an entity built directly from that record with the same browser.
    EXPECT_EQ(window.activeTab, makeBrowserTabEntity(record.tabsList[1], safari));
    EXPECT_TRUE(window.isPrivate);
    EXPECT_FALSE(window.isVisible);
    EXPECT_EQ(AppEntityDefinition<BrowserWindowEntity>::displayRepresentation(window).title.resolved(),
              "Second [Safari]");
}

TEST(BrowserEntities, PropertiesCarryTheirKeysAndTitlesInOrder) {
    // Keys follow entity.<type>.property.<name>, and order matters: the type description test
    // reads tabs at index 2 of the window's properties and selectionRTFD at index 10 of the tab's.
    EXPECT_EQ(propertyTitles<BrowserTabEntity>(),
              (std::vector<PropertyTitle>{
                  {"targetContext", "entity.BrowserTabEntity.property.targetContext", "Browser"},
                  {"title", "entity.BrowserTabEntity.property.title", "Page Title"},
                  {"url", "entity.BrowserTabEntity.property.url", "Page URL"},
                  {"htmlDocument", "entity.BrowserTabEntity.property.htmlDocument", "HTML Document"},
                  {"textContent", "entity.BrowserTabEntity.property.textContent", "Text Contents"},
                  {"selectionText", "entity.BrowserTabEntity.property.selectionText", "Current Selection (Plain Text)"},
                  {"selectionMD", "entity.BrowserTabEntity.property.selectionMD", "Current Selection (Markdown)"},
                  {"isLoading", "entity.BrowserTabEntity.property.isLoading", "Is Loading?"},
                  {"isPrivate", "entity.BrowserTabEntity.property.isPrivate", "Is Private?"},
                  {"fullID", "entity.BrowserTabEntity.property.fullID", "Internal ID"},
                  {"selectionRTFD", "entity.BrowserTabEntity.property.selectionRTFD", "Current Selection (Rich Text)"},
              }));
    EXPECT_EQ(propertyTitles<BrowserWindowEntity>(),
              (std::vector<PropertyTitle>{
                  {"targetContext", "entity.BrowserWindowEntity.property.targetContext", "Browser"},
                  {"windowTitle", "entity.BrowserWindowEntity.property.windowTitle", "Window Title"},
                  {"tabs", "entity.BrowserWindowEntity.property.tabs", "Tabs"},
                  {"activeTab", "entity.BrowserWindowEntity.property.activeTab", "Active Tab"},
                  {"isPrivate", "entity.BrowserWindowEntity.property.isPrivate", "Is Private?"},
                  {"isVisible", "entity.BrowserWindowEntity.property.isVisible", "Is Visible?"},
                  {"fullID", "entity.BrowserWindowEntity.property.fullID", "Internal ID"},
              }));
}

TEST(BrowserEntities, TravelAsJSONAndComeBackOnlyAsTheObjectTheyWereHandedOutAs) {
    const auto window = makeBrowserWindowEntity(windowRecord("1539", {tabRecord("7")}), chrome);
    // The expected encoding: each entity is an object with its type, its browser's own identifier
    // as id, its properties and a display title. Absent conversions are null, empty texts stay
    // empty strings, and the target context is nested as an object of its own.
    const json tab = {
        {"type", "BrowserTabEntity"},
        {"id", "7"},
        {"targetContext",
         {{"type", "TargetContext"}, {"id", "com.google.chrome"}, {"name", "Google Chrome"}, {"displayTitle", "Google Chrome"}}},
        {"title", "Example Domain"},
        {"url", "https://example.com/"},
        {"htmlDocument", ""},
        {"textContent", ""},
        {"selectionText", ""},
        {"selectionMD", nullptr},
        {"isLoading", false},
        {"isPrivate", false},
        {"fullID", "com.google.chrome:7"},
        {"selectionRTFD", nullptr},
        {"displayTitle", "Example Domain [Google Chrome]"},
    };
    const json expected = {
        {"type", "BrowserWindowEntity"},
        {"id", "1539"},
        {"targetContext", tab["targetContext"]},
        {"windowTitle", "Example Domain"},
        {"tabs", json::array({tab})},
        {"activeTab", tab},
        {"isPrivate", false},
        {"isVisible", true},
        {"fullID", "com.google.chrome:1539"},
        {"displayTitle", "Example Domain [Google Chrome]"},
    };
    const json encoded = IntentValueTraits<BrowserWindowEntity>::encode(window);
    EXPECT_EQ(encoded, expected) << encoded.dump(2);

    // Decoding the encoded object must give back an entity equal to the original, nested tabs and
    // target included.
    auto decoded = IntentValueTraits<BrowserWindowEntity>::decode(encoded);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, window);

    // Without a query of their own, tabs and windows are not found by identifier.
    EXPECT_FALSE(IntentValueTraits<BrowserTabEntity>::decode("7").has_value());
    EXPECT_FALSE(IntentValueTraits<BrowserWindowEntity>::decode("1539").has_value());
}

TEST(BrowserEntities, ASelectionFileSurvivesTheRoundTrip) {
    auto record = tabRecord("812:2");
    record.pageSelectionHTML = "<h2>Title</h2><ul><li>A</li></ul>";
    const auto tab = makeBrowserTabEntity(record, safari);
    const json encoded = IntentValueTraits<BrowserTabEntity>::encode(tab);
    // The heading is preceded and followed by a blank line, and the list item ends with one.
    EXPECT_EQ(encoded["selectionMD"], "\n\n## Title\n\n- A\n\n");
    // The rich text travels as a file object with its file name and decodes back to the same data.
    EXPECT_EQ(encoded["selectionRTFD"]["type"], "IntentFile");
    EXPECT_EQ(encoded["selectionRTFD"]["name"], "selection.rtf");

    auto decoded = IntentValueTraits<BrowserTabEntity>::decode(encoded);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, tab);
}

TEST(BrowserEntities, DescribeTheirPropertiesAndTheBrowserEntityOnce) {
    TypeCatalog catalog;
    // Describing the window type also registers the types it holds: the tab entity and the target
    // context.
    IntentValueTraits<BrowserWindowEntity>::describeTypes(catalog);
    const auto& entities = catalog.entities();
    ASSERT_TRUE(entities.contains("BrowserWindowEntity"));
    ASSERT_TRUE(entities.contains("BrowserTabEntity"));
    ASSERT_TRUE(entities.contains("TargetContext"));

    const auto& window = entities["BrowserWindowEntity"];
    EXPECT_EQ(window["typeDisplayRepresentation"]["key"], "entity.BrowserWindowEntity.typeDisplayRepresentation");
    // Windows are not queryable while TargetContext is, which matches the failed decodes of bare
    // identifiers above.
    EXPECT_FALSE(window["queryable"].get<bool>());
    // The tabs property is required and is a list whose element is the tab entity.
    EXPECT_EQ(window["properties"][2], json({{"name", "tabs"},
                                             {"optional", false},
                                             {"kind", "list"},
                                             {"element", {{"kind", "entity"}, {"type", "BrowserTabEntity"}}},
                                             {"title", {{"key", "entity.BrowserWindowEntity.property.tabs"}, {"text", "Tabs"}}}}));
    const auto& tab = entities["BrowserTabEntity"];
    // Index 10 is selectionRTFD, described as an optional file.
    EXPECT_EQ(tab["properties"][10]["kind"], "file");
    EXPECT_TRUE(tab["properties"][10]["optional"].get<bool>());
    EXPECT_TRUE(entities["TargetContext"]["queryable"].get<bool>());
    EXPECT_EQ(entities["TargetContext"]["typeDisplayRepresentation"]["text"],
              "Interaction Target (Navorel, static snapshot)");
}
