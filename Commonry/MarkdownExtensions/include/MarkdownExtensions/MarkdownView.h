#pragma once

#include "MarkdownExtensions/MarkdownRendering.h"
#include "MarkdownExtensions/MarkdownTheme.h"

#include <QTextBrowser>

#include <functional>
#include <optional>
#include <string>

namespace navorel {

// Shows Markdown as selectable rich text. It never fetches anything: every
// resource request (images, style sheets, linked documents) answers empty,
// and a clicked link goes to the application's link opener (which opens
// only web, mail and workflow links), or to the view's own opener when it
// has one, instead of being followed in the view.
// A text over the render limits is shown as plain text instead.
class MarkdownView : public QTextBrowser {
public:
    explicit MarkdownView(QWidget* parent = nullptr);

    // A paragraph of a window's text: the enhanced theme, no frame, as tall
    // as its text and as wide as its layout gives it.
    static MarkdownView* paragraph(const std::string& markdown, QWidget* parent);

    void setTheme(MarkdownTheme theme);
    void setMarkdown(const std::string& markdown, MarkdownRenderOptions options = {});
    // Empty room left and right of the text, inside the scrolling area.
    void setHorizontalPadding(int padding);

    // Takes the clicked links in place of the application's link opener, for
    // a window that opens fewer kinds of link than the application does.
    void setLinkOpener(std::function<void(const std::string& url)> open);

    // Grows to the height of its text instead of scrolling vertically.
    void setSizesToContent(bool sizesToContent);

    const std::string& markdown() const { return markdown_; }
    // Why the last text was shown as plain text, if it was.
    std::optional<MarkdownRenderError> renderError() const { return renderError_; }

    QVariant loadResource(int type, const QUrl& name) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void followLink(const QUrl& url);

    MarkdownTheme theme_ = MarkdownTheme::empty();
    std::string markdown_;
    MarkdownRenderOptions options_;
    std::optional<MarkdownRenderError> renderError_;
    std::function<void(const std::string& url)> linkOpener_;
    bool sizesToContent_ = false;
    int horizontalPadding_ = 0;
};

} // namespace navorel
