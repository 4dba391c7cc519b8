#include "BrowserHandling/BrowserTabEntity.h"

#include "BrowserHandling/EntityIdentifiers.h"
#include "BrowserHandling/HTMLToMarkdownConverter.h"
#include "BrowserHandling/RichTextConverter.h"
#include "Intents/IntentValue.h"
#include "Logging/SystemLog.h"
#include "StringExtensions/StringExtensions.h"

namespace navorel {

namespace {

const SystemLog& tabLog() {
    static const SystemLog log("TabDetails");
    return log;
}

// What a tab's record takes in an answer besides its own texts: the member
// names, the browser's record, the flags and the rich-text file's name and
// type, with room to spare.
constexpr std::size_t recordFrameBytes = 1024;

LocalizedText propertyTitle(std::string_view property, std::string englishDefault, std::string comment) {
    return {"entity.BrowserTabEntity.property." + std::string(property), std::move(englishDefault), std::move(comment)};
}

} // namespace

std::string BrowserTabEntity::id() const { return entity_identifiers::browserLevelID(fullID); }

BrowserTabEntity makeBrowserTabEntity(BrowserTabData tabData, const TargetContext& targetContext, TabDetailBounds bounds) {
    BrowserTabEntity tab;
    tab.fullID = entity_identifiers::fullID(targetContext, tabData.tabID);
    tab.isLoading = tabData.isLoading;
    tab.isPrivate = tabData.isPrivate;
    tab.targetContext = targetContext;
    tab.title = std::move(tabData.tabTitle);
    tab.url = std::move(tabData.tabURL);

    // Each text is moved, never copied: a page's may be megabytes. What the
    // person selected comes first when the answer's whole allowance runs
    // short, the page's HTML last.
    TabDetailBudget budget(bounds);
    budget.spend(recordFrameBytes);
    // The title goes out twice: as itself and in the tab's display title.
    for (const std::string& text : {tab.fullID, tab.id(), tab.title, tab.title, tab.url}) budget.spendText(text);
    budget.take(tabData.pageSelectionText, "selection text");
    tab.selectionText = std::move(tabData.pageSelectionText);

    // Only the detailed read carries a selection; lists of tabs never pay
    // for the conversions.
    if (!isBlank(tabData.pageSelectionHTML)) {
        const std::size_t htmlBytes = tabData.pageSelectionHTML.size();
        const std::size_t markdownAllowance = budget.allowance();
        // The converter holds the one copy of the HTML, which the rich text
        // is made from too.
        const HTMLToMarkdownConverter converter{budget.htmlCutForConversion(std::move(tabData.pageSelectionHTML)),
                                                "\n", "\n\n", markdownAllowance};
        const std::string& html = converter.html;
        auto markdown = converter.convert();
        // A selection that does not convert must not fail the action.
        if (markdown) {
            // Its JSON escapes are sent too; what they take past its
            // allowance is cut as any text is.
            budget.take(*markdown, "selection Markdown");
            tab.selectionMD = std::move(*markdown);
        } else {
            tabLog().notice("The selection's " + std::to_string(htmlBytes) + " bytes of HTML did not convert to Markdown: " +
                            (markdown.error().value == HTMLToMarkdownError::Case::outputTooLarge
                                 ? "it would take more than the " + std::to_string(markdownAllowance) + " bytes left for it"
                                 : errorDescription(markdown.error())));
            tab.selectionMD = markdownConversionFailedText();
            budget.spendText(*tab.selectionMD);
        }
        // The file travels as base64, four bytes for every three.
        const std::size_t richTextAllowance = budget.allowance() / 4 * 3;
        if (auto file = makeSelectionRichTextFile(html, richTextAllowance)) {
            budget.spend((file->data.size() + 2) / 3 * 4);
            tab.selectionRTFD = IntentFile{std::move(file->filename), std::move(file->typeIdentifier), std::move(file->data)};
        } else {
            tabLog().notice("The selection's " + std::to_string(htmlBytes) +
                            " bytes of HTML gave no rich text within the " + std::to_string(richTextAllowance) +
                            " bytes left for it");
        }
    }
    if (tabData.textContent) budget.take(*tabData.textContent, "text");
    tab.textContent = std::move(tabData.textContent);
    if (tabData.htmlContent) budget.take(*tabData.htmlContent, "HTML");
    tab.htmlDocument = std::move(tabData.htmlContent);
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
