/*
 * Implements the view. Each setter that changes what is shown stores its value and calls render.
 * render rebuilds the style sheet from the theme and the current font, converts the Markdown,
 * falls back to plain text on a render error, and then reapplies the horizontal padding. When the
 * view sizes to its content, the size hints, heightForWidth and resizeEvent work together so that
 * layouts get the height the text needs at the current width. Clicked links reach followLink
 * instead of being followed by the browser.
 */
#include "MarkdownExtensions/MarkdownView.h"

#include "Opening/Opening.h"
#include "TextLayout/WordWrap.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>
#include <memory>

namespace navorel {

MarkdownView* MarkdownView::paragraph(const std::string& markdown, QWidget* parent) {
    auto* view = new MarkdownView(parent);
    view->setTheme(MarkdownTheme::basicEnhanced());
    view->setFrameShape(QFrame::NoFrame);
    view->setSizesToContent(true);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    view->setMarkdown(markdown);
    return view;
}

MarkdownView::MarkdownView(QWidget* parent) : QTextBrowser(parent) {
    // With both turned off, the browser only emits anchorClicked and never navigates by itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { followLink(url); });
}

void MarkdownView::setTheme(MarkdownTheme theme) {
    theme_ = std::move(theme);
    render();
}

void MarkdownView::setMarkdown(const std::string& markdown, MarkdownRenderOptions options) {
    markdown_ = markdown;
    options_ = std::move(options);
    render();
}

void MarkdownView::setHorizontalPadding(int padding) {
    horizontalPadding_ = padding;
    render();
}

void MarkdownView::setLinkOpener(std::function<void(const std::string& url)> open) { linkOpener_ = std::move(open); }

void MarkdownView::setSizesToContent(bool sizesToContent) {
    sizesToContent_ = sizesToContent;
    setVerticalScrollBarPolicy(sizesToContent ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, sizesToContent ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

// Every request answers with an empty variant, so no image, style sheet or linked document is ever
// read.
QVariant MarkdownView::loadResource(int, const QUrl&) { return {}; }

QSize MarkdownView::sizeHint() const {
    if (!sizesToContent_) return QTextBrowser::sizeHint();
    return {QTextBrowser::sizeHint().width(), heightForWidth(width())};
}

QSize MarkdownView::minimumSizeHint() const {
    if (!sizesToContent_) return QTextBrowser::minimumSizeHint();
    // A width of 0 lets layouts narrow the view freely, while the height stays what the text
    // needs.
    return {0, sizeHint().height()};
}

bool MarkdownView::hasHeightForWidth() const { return sizesToContent_; }

int MarkdownView::heightForWidth(int width) const {
    const int horizontal = 2 * frameWidth() + contentsMargins().left() + contentsMargins().right();
    const int vertical = 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom();
    // Laid out on a copy: the shown document keeps the width the view gave it.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    // The max keeps the text width positive when the view is narrower than its frame and margins.
    copy->setTextWidth(std::max(1, width - horizontal));
    return static_cast<int>(std::ceil(copy->size().height())) + vertical;
}

void MarkdownView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // The text's height depends on the width it wraps at.
    if (sizesToContent_ && event->size().width() != event->oldSize().width()) updateGeometry();
}

void MarkdownView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    // The style sheet's sizes are whole pixels derived from the font, so a new font needs a new
    // sheet.
    if (event->type() == QEvent::FontChange) render();
}

void MarkdownView::render() {
    // The default style sheet applies to HTML set after it, so it has to come before setHtml.
    document()->setDefaultStyleSheet(QString::fromStdString(theme_.styleSheet(QFontInfo(font()).pixelSize())));
    auto html = renderMarkdownToHTML(markdown_, options_);
    setTextAndWordWrap(*this, [&] {
        if (html) {
            renderError_.reset();
            setHtml(QString::fromStdString(*html));
        } else {
            renderError_ = html.error();
            // utf8Prefix cuts the fallback to the input limit, so a text refused as too large
            // still shows its start.
            setPlainText(QString::fromUtf8(utf8Prefix(markdown_, options_.limits.maxInputBytes)));
        }
    });
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(horizontalPadding_);
    frame.setRightMargin(horizontalPadding_);
    document()->rootFrame()->setFrameFormat(frame);
    if (sizesToContent_) updateGeometry();
}

void MarkdownView::followLink(const QUrl& url) {
    const std::string address = url.toString().toStdString();
    // Addresses that the renderer emptied for safety are not links any more.
    if (address.empty()) return;
    // When the view has its own opener, that opener replaces the application's.
    if (linkOpener_) return linkOpener_(address);
    Opening::openURL(address);
}

} // namespace navorel
