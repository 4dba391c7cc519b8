/*
 * Builds a collapsible widget: a header row with an arrow button and a Markdown title, and below
 * it a Markdown content area that starts hidden. A click on the arrow and a left-button release
 * inside the title both call toggle(). setExpanded keeps the stored flag, the arrow's direction
 * and the content's visibility in step.
 */
#include "CustomViews/TitleClickableDisclosureGroup.h"

#include "MarkdownExtensions/MarkdownRendering.h"
#include "MarkdownExtensions/MarkdownView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace navorel {

namespace {

// The group's title: Markdown drawn as rich text that reacts to a click as a
// plain button does.
class ClickableTitle : public QLabel {
public:
    ClickableTitle(const std::string& markdown, std::function<void()> onClick)
        : onClick_(std::move(onClick)) {
        MarkdownRenderOptions options;
        auto html = renderMarkdownToHTML(markdown, options);
        // When rendering yields no HTML, the label shows the Markdown source as plain text
        // instead. utf8Prefix cuts that source to the renderer's input byte limit, and the
        // plain-text format stops the raw source being read as markup.
        setTextFormat(html ? Qt::RichText : Qt::PlainText);
        setText(QString::fromStdString(html.value_or(std::string(utf8Prefix(markdown, options.limits.maxInputBytes)))));
        // With no text interaction the label neither selects text nor follows links, so the mouse
        // release alone acts as the click.
        setTextInteractionFlags(Qt::NoTextInteraction);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Fires only when the left button is released inside the label's rectangle, so moving off
        // the label before releasing cancels the click. The base handler still runs either way.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onClick_;
};

} // namespace

TitleClickableDisclosureGroup::TitleClickableDisclosureGroup(std::string title, std::string mdContent, QWidget* parent)
    : QWidget(parent) {
    arrow_ = new QToolButton(this);
    arrow_->setAutoRaise(true);
    arrow_->setArrowType(Qt::RightArrow);
    title_ = new ClickableTitle(title, [this] { toggle(); });
    title_->setParent(this);
    connect(arrow_, &QToolButton::clicked, this, [this] { toggle(); });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(arrow_);
    // Stretch factor 1 gives the title all spare width while the arrow keeps its own size.
    header->addWidget(title_, 1);

    contentContainer_ = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(contentContainer_);
    // The 12-pixel left inset indents the content under the header, and the 8-pixel top margin
    // spaces it from the header.
    contentLayout->setContentsMargins(12, 8, 0, 0);
    content_ = new MarkdownView(contentContainer_);
    content_->setFrameShape(QFrame::NoFrame);
    content_->setSizesToContent(true);
    content_->setMarkdown(mdContent);
    contentLayout->addWidget(content_);
    // Hidden at start, which matches the right-pointing arrow set above.
    contentContainer_->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(contentContainer_);
}

void TitleClickableDisclosureGroup::setExpanded(bool expanded) {
    isExpanded_ = expanded;
    arrow_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    contentContainer_->setVisible(expanded);
}

} // namespace navorel
