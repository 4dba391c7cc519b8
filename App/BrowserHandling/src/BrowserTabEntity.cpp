#include "BrowserHandling/BrowserTabEntity.h"

#include "BrowserHandling/EntityIdentifiers.h"
#include "BrowserHandling/HTMLToMarkdownConverter.h"
#include "BrowserHandling/RichTextConverter.h"
#include "Intents/IntentValue.h"
#include "StringExtensions/StringExtensions.h"

namespace navorel {

namespace {

LocalizedText propertyTitle(std::string_view property, std::string englishDefault, std::string comment) {
    return {"entity.BrowserTabEntity.property." + std::string(property), std::move(englishDefault), std::move(comment)};
}

} // namespace

std::string BrowserTabEntity::id() const { return entity_identifiers::browserLevelID(fullID); }

BrowserTabEntity makeBrowserTabEntity(const BrowserTabData& tabData, const TargetContext& targetContext) {
    BrowserTabEntity tab;
    tab.fullID = entity_identifiers::fullID(targetContext, tabData.tabID);
    tab.htmlDocument = tabData.htmlContent;
    tab.isLoading = tabData.isLoading;
    tab.isPrivate = tabData.isPrivate;
    tab.selectionText = tabData.pageSelectionText;
    tab.targetContext = targetContext;
    tab.textContent = tabData.textContent;
    tab.title = tabData.tabTitle;
    tab.url = tabData.tabURL;

    // Only the detailed read carries a selection; lists of tabs never pay
    // for the conversions.
    if (isBlank(tabData.pageSelectionHTML)) return tab;

    const auto markdown = HTMLToMarkdownConverter{tabData.pageSelectionHTML, "\n", "\n\n"}.convert();
    // A selection that does not convert must not fail the action.
    tab.selectionMD = markdown ? *markdown : markdownConversionFailedText();
    if (auto file = makeSelectionRichTextFile(tabData.pageSelectionHTML)) {
        tab.selectionRTFD = IntentFile{std::move(file->filename), std::move(file->typeIdentifier), std::move(file->data)};
    }
    return tab;
}

LocalizedText AppEntityDefinition<BrowserTabEntity>::typeDisplayRepresentation() {
    return {"entity.BrowserTabEntity.typeDisplayRepresentation", "Browser Tab",
            "Type name of a browser tab returned to Shortcuts."};
}

DisplayRepresentation AppEntityDefinition<BrowserTabEntity>::displayRepresentation(const BrowserTabEntity& tab) {
    return {{"entity.browser.displayTitle", "%@ [%@]",
             "How Shortcuts shows a browser tab or window: its title, then the browser's name in square brackets.",
             {tab.title, tab.targetContext.name()}}};
}

const std::vector<EntityProperty<BrowserTabEntity>>& AppEntityDefinition<BrowserTabEntity>::properties() {
    using Tab = BrowserTabEntity;
    static const std::vector<EntityProperty<Tab>> list{
        entityProperty("targetContext", &Tab::targetContext,
                       propertyTitle("targetContext", "Browser", "Property of a browser tab: the browser it belongs to.")),
        entityProperty("title", &Tab::title,
                       propertyTitle("title", "Page Title", "Property of a browser tab: the title of its page.")),
        entityProperty("url", &Tab::url,
                       propertyTitle("url", "Page URL", "Property of a browser tab: the address of its page.")),
        entityProperty("htmlDocument", &Tab::htmlDocument,
                       propertyTitle("htmlDocument", "HTML Document",
                                     "Property of a browser tab: the complete HTML markup of its page.")),
        entityProperty("textContent", &Tab::textContent,
                       propertyTitle("textContent", "Text Contents",
                                     "Property of a browser tab: the visible text of its page.")),
        entityProperty("selectionText", &Tab::selectionText,
                       propertyTitle("selectionText", "Current Selection (Plain Text)",
                                     "Property of a browser tab: the text selected in its page, as plain text.")),
        entityProperty("selectionMD", &Tab::selectionMD,
                       propertyTitle("selectionMD", "Current Selection (Markdown)",
                                     "Property of a browser tab: the text selected in its page, as Markdown.")),
        entityProperty("isLoading", &Tab::isLoading,
                       propertyTitle("isLoading", "Is Loading?",
                                     "Property of a browser tab: whether its page is still loading.")),
        entityProperty("isPrivate", &Tab::isPrivate,
                       propertyTitle("isPrivate", "Is Private?",
                                     "Property of a browser tab: whether it is in a private (incognito) window.")),
        entityProperty("fullID", &Tab::fullID,
                       propertyTitle("fullID", "Internal ID",
                                     "Property of a browser tab: the identifier Navorel uses to find the tab again.")),
        entityProperty("selectionRTFD", &Tab::selectionRTFD,
                       propertyTitle("selectionRTFD", "Current Selection (Rich Text)",
                                     "Property of a browser tab: the text selected in its page, as a rich-text file.")),
    };
    return list;
}

} // namespace navorel
