#include "VestibarFeedUpdates/FormattedReleaseNotes.h"

#include "Localization/Localization.h"
#include "MarkdownExtensions/MarkdownFromHTML.h"
#include "MarkdownExtensions/MarkdownRendering.h"
#include "MarkdownExtensions/MarkdownView.h"

#include <QUrl>

#include <optional>
#include <string_view>

namespace navorel {

namespace {

std::optional<std::string> fullNotesURL(const FeedItem& item) {
    return item.releaseNotesURL ? item.releaseNotesURL : item.infoURL;
}

// A paragraph of its own after the notes that were kept, which end with a
// whole block.
std::string cutNotice(const FeedItem& item) {
    const auto url = fullNotesURL(item);
    if (!url) return localized("updater.notes.cut", "*The notes go on beyond what this window shows.*");
    // Encoded, the address holds no angle bracket or line break that would
    // end the link's destination early.
    const std::string destination = QUrl(QString::fromStdString(*url)).toEncoded().toStdString();
    return withPlaceholdersFilled(localized("updater.notes.cutWithLink", "*The notes go on: [read them in full](%@).*",
                                            "Markdown; keep the brackets and %@, the address of the full notes"),
                                  {"<" + destination + ">"});
}

} // namespace

QWidget* makeFormattedReleaseNotes(const FeedItem& item, std::function<void(const std::string& url)> openLink,
                                   QWidget* parent) {
    if (!item.itemDescription || !item.itemDescriptionFormat) return nullptr;
    const std::string& notes = *item.itemDescription;
    const std::string_view format = *item.itemDescriptionFormat;
    const bool overLimit = notes.size() > formattedReleaseNotesLimit;
    std::string markdown;
    if (format == "markdown") {
        markdown = notes;
    } else if (format == "html") {
        // Only the part that can be shown is read.
        markdown = markdownFromHTML(utf8Prefix(notes, formattedReleaseNotesLimit));
    } else {
        return nullptr;
    }
    if (overLimit) markdown = std::string(leadingBlocks(markdown, formattedReleaseNotesLimit)) + "\n\n" + cutNotice(item) + "\n";
    auto* view = new MarkdownView(parent);
    view->setTheme(MarkdownTheme::basicEnhanced());
    view->setLinkOpener(std::move(openLink));
    view->setMarkdown(markdown);
    return view;
}

} // namespace navorel
