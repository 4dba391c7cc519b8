/*
 * Builds the widgets that show a changelog document. ChangelogDocumentContent stacks a Markdown
 * view, rendered as CommonMark with the GitHub theme, over an optional button. ChangelogView wraps
 * that content in a margin taken from the current style. Its two constructors differ only in how
 * the button label is chosen, and both go through build.
 */
#include "VestibarUI/ChangelogView.h"

#include "MarkdownExtensions/MarkdownView.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace navorel {

ChangelogDocumentContent::ChangelogDocumentContent(const ChangelogDocument& document,
                                                   ChangelogFullReleaseNotesLabel fullReleaseNotesLabel,
                                                   std::function<void()> openFullReleaseNotes, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // 20 points separate the document from the button below it.
    column->setSpacing(20);

    markdown_ = new MarkdownView(this);
    markdown_->setObjectName("changelogMarkdown");
    markdown_->setFrameShape(QFrame::NoFrame);
    markdown_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    markdown_->setTheme(MarkdownTheme::gitHub());
    MarkdownRenderOptions options;
    options.syntax = MarkdownSyntax::commonMark;
    markdown_->setMarkdown(document.markdown, options);
    // Stretch factor 1 gives the Markdown view all the spare height, leaving the button at its
    // natural size.
    column->addWidget(markdown_, 1);

    // An empty function means no button is made, and button_ stays null, which is what
    // fullReleaseNotesButton reports.
    if (openFullReleaseNotes) {
        button_ = new QPushButton(QString::fromStdString(fullReleaseNotesLabel.text()), this);
        button_->setObjectName("fullReleaseNotes");
        // The callable is moved into the lambda, so the widget keeps it for as long as the
        // connection lives.
        connect(button_, &QPushButton::clicked, this, [open = std::move(openFullReleaseNotes)] { open(); });
        // AlignLeading keeps the button at the starting edge of the text, not stretched across the
        // row.
        column->addWidget(button_, 0, Qt::AlignLeading);
    }
}

ChangelogView::ChangelogView(const ChangelogDocument& document, std::function<void()> openFullReleaseNotes,
                             QWidget* parent)
    : QWidget(parent) {
    build(document, ChangelogFullReleaseNotesLabel::vestibarDefault(), std::move(openFullReleaseNotes));
}

ChangelogView::ChangelogView(const ChangelogDocument& document, std::string fullReleaseNotesLabelKey,
                             std::function<void()> openFullReleaseNotes, QWidget* parent)
    : QWidget(parent) {
    build(document, ChangelogFullReleaseNotesLabel::consumer(std::move(fullReleaseNotesLabelKey)),
          std::move(openFullReleaseNotes));
}

void ChangelogView::build(const ChangelogDocument& document, ChangelogFullReleaseNotesLabel label,
                          std::function<void()> open) {
    auto* layout = new QVBoxLayout(this);
    // The style's left-margin metric is used on all four sides, so the inset matches the margins
    // the style gives other layouts.
    const int inset = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(inset, inset, inset, inset);
    content_ = new ChangelogDocumentContent(document, std::move(label), std::move(open), this);
    layout->addWidget(content_);
}

} // namespace navorel
