/*
 * Lays out the fixed-size changelog window: an icon column on the left and a rounded card holding
 * the header, the scrolling document and a footer. The header, icon and footer texts come from the
 * changelog view models. The footer is built once and then refreshed by updateFooter, which runs
 * at construction and again each time the shared presentation notifies its observers. The "Mark as
 * read" button forwards presses to the presentation's acknowledge. The observer added in the
 * constructor is removed in the destructor, so the presentation never calls back into a destroyed
 * widget.
 */
#include "VestibarUI/ChangelogWindowContent.h"

#include "CustomViews/SymbolIcons.h"
#include "MarkdownExtensions/MarkdownView.h"
#include "Opening/Opening.h"
#include "VestibarUI/ChangelogView.h"
#include "VestibarUI/ChangelogViewModels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace navorel {

namespace {

// Title text is 1.4 times the base size; e.g. a 13-point base font gives 18.2 points.
constexpr double title2Scale = 1.4;

QFont title2Font(QFont font, bool semibold) {
    font.setPointSizeF(font.pointSizeF() * title2Scale);
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

// A one-pixel horizontal rule in the palette's Mid colour rather than the default text colour.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    return line;
}

// The sparkles symbol in orange, whichever icon stands in for it.
QPixmap orangeSparkles(int side) {
    QPixmap pixmap = symbolIcon("sparkles").pixmap(side, side);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colour, so whatever shape symbolIcon
    // returns comes out as a solid orange silhouette.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), QColor(255, 149, 0));
    return pixmap;
}

} // namespace

ChangelogWindowContent::ChangelogWindowContent(ChangelogWindowContentRecord record, QWidget* parent)
    : QWidget(parent), record_(std::move(record)) {
    setObjectName("changelogContent");
    setFixedSize(contentWidth, contentHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeIconColumn());
    row->addWidget(makeCard(), 1);

    // A null presentation is allowed. No observer is added, the footer stays idle and the button
    // does nothing.
    if (record_.presentation) {
        observation_ = record_.presentation->addObserver([this] { updateFooter(); });
    }
    // This must come after makeCard, because updateFooter uses failure_, markAsRead_ and spinner_,
    // which makeFooter creates.
    updateFooter();

    // Return (and the keypad's Enter) is the window's default action.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The enabled check makes Return do nothing while an acknowledgement is running.
            if (markAsRead_->isEnabled()) markAsRead_->click();
        });
    }
}

ChangelogWindowContent::~ChangelogWindowContent() {
    // observation_ holds the id that addObserver returned; it is only set when a presentation
    // exists.
    if (record_.presentation) record_.presentation->removeObserver(observation_);
}

QWidget* ChangelogWindowContent::makeIconColumn() {
    auto* column = new QWidget(this);
    column->setObjectName("iconColumn");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(8, 55, 12, 0);
    // 120 points of content plus the 8- and 12-point side margins, 140 in all.
    column->setFixedWidth(120 + 8 + 12);
    const auto model = changelogAppIcon(record_.appName, !record_.appIcon.isNull());
    // With a null icon nothing is added and appIcon_ stays null, leaving the column as empty
    // space.
    if (model.showsIcon) {
        appIcon_ = new QLabel(column);
        appIcon_->setObjectName("appIcon");
        appIcon_->setFixedSize(64, 64);
        appIcon_->setPixmap(record_.appIcon.pixmap(64, 64));
        appIcon_->setAlignment(Qt::AlignCenter);
        appIcon_->setAccessibleName(QString::fromStdString(model.accessibilityLabel));
        layout->addWidget(appIcon_, 0, Qt::AlignHCenter);
    }
    // The stretch below pushes the icon to the top of the column.
    layout->addStretch(1);
    return column;
}

QWidget* ChangelogWindowContent::makeCard() {
    // The window-coloured band around the card is the 20-point stroke drawn
    // over the card's edge: half of it covers the card's own padding.
    auto* holder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(10, 10, 10, 10);

    auto* card = new QFrame(holder);
    card->setObjectName("card");
    // palette(base) gives the card the text-area background, which sets it apart from the
    // window-coloured band around it.
    card->setStyleSheet("QFrame#card { background-color: palette(base); border-radius: 6px; }");
    holderLayout->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader(card));
    column->addWidget(divider(card));

    auto* scroll = new QWidget(card);
    auto* scrollLayout = new QVBoxLayout(scroll);
    scrollLayout->setContentsMargins(4, 8, 4, 8);
    // The empty open function means the embedded content gets no button of its own; here the
    // footer's link takes that role.
    document_ = new ChangelogDocumentContent(record_.document, ChangelogFullReleaseNotesLabel::vestibarDefault(), {}, scroll);
    // 24 points of horizontal padding line the text up with the header's 24-point side margins.
    document_->markdownView()->setHorizontalPadding(24);
    scrollLayout->addWidget(document_);
    column->addWidget(scroll, 1);

    column->addWidget(divider(card));
    column->addWidget(makeFooter(card));
    return holder;
}

QWidget* ChangelogWindowContent::makeHeader(QWidget* parent) {
    const auto model = changelogWindowHeader(record_.appName, record_.appVersion);
    auto* header = new QWidget(parent);
    header->setObjectName("header");
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    auto* sparkles = new QLabel(header);
    sparkles->setObjectName("sparkles");
    // The symbol is as tall as one line of the non-bold title font, so it matches the title beside
    // it.
    const int side = QFontMetrics(title2Font(font(), false)).height();
    sparkles->setPixmap(orangeSparkles(side));
    sparkles->setAccessibleName({});
    titleRow->addWidget(sparkles, 0, Qt::AlignVCenter);
    title_ = new QLabel(QString::fromStdString(model.title), header);
    title_->setObjectName("title");
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(title2Font(font(), true));
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    version_ = new QLabel(QString::fromStdString(model.subtitle), header);
    version_->setObjectName("version");
    version_->setTextFormat(Qt::PlainText);
    version_->setAlignment(Qt::AlignCenter);
    version_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(version_);

    // The header carries one combined accessible name, e.g. "What's New in Notes, Version 2.0".
    header->setAccessibleName(QString::fromStdString(model.title + ", " + model.subtitle));
    return header;
}

QWidget* ChangelogWindowContent::makeFooter(QWidget* parent) {
    auto* footer = new QWidget(parent);
    footer->setObjectName("footer");
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 12, 12, 12);

    // Both flags are false here because only the link part is used at this point; the failure and
    // button state are applied by updateFooter.
    const auto model = changelogWindowFooter(record_.fullReleaseNotesURL, false, false);
    if (model.linkURL) {
        link_ = new QLabel(footer);
        link_->setObjectName("moreReleaseNotes");
        link_->setTextFormat(Qt::RichText);
        // The URL and the title are HTML-escaped before they go into rich text, so an ampersand or
        // quote in either cannot break the anchor markup.
        link_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(QString::fromStdString(*model.linkURL).toHtmlEscaped(),
                                QString::fromStdString(*model.linkTitle).toHtmlEscaped()));
        link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Opening external links is off, so activation goes only through Opening::openURL with the
        // raw stored URL rather than the escaped href.
        link_->setOpenExternalLinks(false);
        connect(link_, &QLabel::linkActivated, this, [url = *model.linkURL](const QString&) { Opening::openURL(url); });
        row->addWidget(link_);
    }
    row->addStretch(1);

    failure_ = new QLabel(footer);
    failure_->setObjectName("failure");
    failure_->setTextFormat(Qt::PlainText);
    QFont caption = failure_->font();
    // The failure text is a caption at 0.85 of the label's font size.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    failure_->setFont(caption);
    QPalette red = failure_->palette();
    red.setColor(QPalette::WindowText, QColor(215, 0, 21));
    failure_->setPalette(red);
    row->addWidget(failure_);

    markAsRead_ = new QPushButton(footer);
    markAsRead_->setObjectName("markAsRead");
    markAsRead_->setMinimumWidth(88);
    markAsRead_->setDefault(true);
    // The spinner sits inside the button in its own layout, so it shows in place of the title
    // while the title is empty.
    auto* buttonLayout = new QHBoxLayout(markAsRead_);
    buttonLayout->setContentsMargins(6, 0, 6, 0);
    spinner_ = new QProgressBar(markAsRead_);
    spinner_->setObjectName("markAsReadSpinner");
    // A range of 0 to 0 puts the progress bar in busy mode, with motion but no value.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(40, 10);
    buttonLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    // The lambda holds its own copy of the shared presentation pointer, so it does not depend on
    // record_ at click time.
    connect(markAsRead_, &QPushButton::clicked, this, [presentation = record_.presentation] {
        if (presentation) presentation->acknowledge();
    });
    row->addWidget(markAsRead_);
    return footer;
}

void ChangelogWindowContent::updateFooter() {
    // A missing presentation reads as neither acknowledging nor failed.
    const bool acknowledging = record_.presentation && record_.presentation->isAcknowledging();
    const bool failed = record_.presentation && record_.presentation->acknowledgementFailed();
    const auto model = changelogWindowFooter(record_.fullReleaseNotesURL, acknowledging, failed);
    failure_->setText(QString::fromStdString(model.failureText.value_or("")));
    // Without a failure the label is hidden, so it takes no room in the footer row.
    failure_->setVisible(model.failureText.has_value());
    markAsRead_->setText(QString::fromStdString(model.buttonTitle));
    markAsRead_->setEnabled(model.buttonEnabled);
    markAsRead_->setAccessibleName(QString::fromStdString(model.buttonAccessibilityLabel));
    // The spinner shows only while acknowledging, which is exactly when the button is disabled and
    // its title is empty.
    spinner_->setVisible(model.buttonShowsProgress);
}

} // namespace navorel
