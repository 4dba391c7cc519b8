#include "VestibarFeedUpdates/FormattedReleaseNotes.h"

#include "MarkdownExtensions/MarkdownFromHTML.h"
#include "MarkdownExtensions/MarkdownView.h"

namespace navorel {

QWidget* makeFormattedReleaseNotes(const std::string& notes, std::string_view format,
                                   std::function<void(const std::string& url)> openLink, QWidget* parent) {
    std::string markdown;
    if (format == "markdown") {
        markdown = notes;
    } else if (format == "html") {
        // Over the renderer's limit the HTML is not read at all; the
        // renderer shows the over-long text plain.
        markdown = notes.size() > MarkdownRenderLimits{}.maxInputBytes ? notes : markdownFromHTML(notes);
    } else {
        return nullptr;
    }
    auto* view = new MarkdownView(parent);
    view->setTheme(MarkdownTheme::basicEnhanced());
    view->setLinkOpener(std::move(openLink));
    view->setMarkdown(markdown);
    return view;
}

} // namespace navorel
