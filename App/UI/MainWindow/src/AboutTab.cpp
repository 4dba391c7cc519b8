/*
 * Builds the About tab as a vertical stack: a title group of icon, name and version, a group of
 * page links, a contact group with the contact button and three social buttons, then the clickable
 * artwork, with a stretch below. Buttons reach the rest of the application only through the
 * services, taken with defaults filled in at construction. RefLinkLabels are added as page links,
 * and links() finds them afterwards by searching the tab's children, while socialButtons() returns
 * the buttons kept in social_ as they are made.
 */
#include "MainWindow/AboutTab.h"

#include "AppDetails/AppDetails.h"
#include "CustomViews/RefLink.h"
#include "Localization/Localization.h"
#include "MainWindow/MainWindowLinks.h"
#include "MainWindow/PlaceholderArtwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace navorel {

namespace {

// " · ", which assistive technologies skip.
QLabel* separator(QWidget* parent) {
    // The separator text serves as both localisation key and English default.
    auto* label = new QLabel(QString::fromStdString(localized(" \u00B7 ", " \u00B7 ")), parent);
    label->setAccessibleName(QString());
    label->setAccessibleDescription(QString());
    label->setProperty("accessibilityHidden", true);
    return label;
}

QPushButton* linkButton(const std::string& title, QWidget* parent) {
    auto* button = new QPushButton(QString::fromStdString(title), parent);
    // Flat with a pointing-hand cursor, the button looks like a link yet still emits clicked.
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The artwork at the foot, whose click opens the maker's own page.
class MadeForYou : public QLabel {
public:
    MadeForYou(std::function<void()> open, QWidget* parent) : QLabel(parent), open_(std::move(open)) {
        setPixmap(madeForYouArtwork());
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::fromStdString(localized("ui.about.madeForYou.accessibilityLabel",
                                                           "Made For You at the Fernquill workshop")));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Opens only on a left-button release inside the label, so a press dragged off it and
        // released outside does nothing; the base class still gets the event.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> open_;
};

} // namespace

AboutTab::AboutTab(MainWindowServices services, QWidget* parent)
    : QWidget(parent), services_(services.withDefaults()) {
    const std::string site(websiteHost);
    auto* layout = new QVBoxLayout(this);
    // The groups stack with room between them and none around them: the
    // tab's own margins frame them all.
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    auto* title = new QWidget(this);
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(4);
    icon_ = new QLabel(title);
    // The artwork is scaled to exactly 96 by 96, ignoring its aspect ratio, and the label is fixed
    // to that size.
    icon_->setPixmap(appIconArtwork().scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    icon_->setFixedSize(96, 96);
    // The placeholder in the accessible text takes the application's name.
    const auto iconLabel = withPlaceholdersFilled(
        localized("ui.about.appIcon.accessibilityLabel", "The app icon of %@: a colorful cog wheel on a white surface"),
        {AppDetails::name()});
    icon_->setAccessibleName(QString::fromStdString(iconLabel));
    name_ = new QLabel(QString::fromStdString(AppDetails::name()), title);
    QFont large = name_->font();
    // The name is 2.2 times the default size and bold: a 10 point font becomes 22 points.
    large.setPointSizeF(large.pointSizeF() * 2.2);
    large.setBold(true);
    name_->setFont(large);
    version_ = new QLabel(QString::fromStdString(AppDetails::versionWithBuild()), title);
    // The placeholder-text colour sets the version apart from the name.
    version_->setForegroundRole(QPalette::PlaceholderText);
    titleLayout->addWidget(icon_, 0, Qt::AlignHCenter);
    titleLayout->addWidget(name_, 0, Qt::AlignHCenter);
    titleLayout->addWidget(version_, 0, Qt::AlignHCenter);
    layout->addWidget(title);

    auto* pages = new QWidget(this);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(4);
    auto* changes = new QHBoxLayout;
    whatsNew_ = linkButton(localized("update.changelog.title", "What's New"), pages);
    whatsNew_->setObjectName("whatsNewButton");
    connect(whatsNew_, &QPushButton::clicked, this, [this] { services_.showChangelog(); });
    // Stretches on both sides centre the row of What's New, separator and Version History.
    changes->addStretch(1);
    changes->addWidget(whatsNew_);
    changes->addWidget(separator(pages));
    // Each page address is the website host followed by a fixed path.
    changes->addWidget(new RefLinkLabel(localizedRefLink("ui.about.versionHistory", "Version History", site + "/navorel/changes"), pages));
    changes->addStretch(1);
    pagesLayout->addLayout(changes);
    pagesLayout->addWidget(new RefLinkLabel(localizedRefLink("ui.about.thanks", "Thanks & Acknowledgements", site + "/thanks"), pages),
                           0, Qt::AlignHCenter);
    pagesLayout->addWidget(new RefLinkLabel(localizedRefLink("ui.about.privacy", "Privacy Policy", site + "/privacy"), pages),
                           0, Qt::AlignHCenter);
    layout->addWidget(pages);

    auto* contact = new QWidget(this);
    auto* contactLayout = new QVBoxLayout(contact);
    contactLayout->setContentsMargins(0, 0, 0, 0);
    contactLayout->setSpacing(4);
    contact_ = linkButton(localized("ui.contactAuthor.action", "Contact the author",
                                    "Main-window About-tab, Documentation-tab, and Help-menu action that opens the "
                                    "Navorel diagnostics support email flow. Keep Navorel verbatim."),
                          contact);
    contact_->setObjectName("contactButton");
    connect(contact_, &QPushButton::clicked, this, [this] { services_.shareDiagnosticReport(); });
    contactLayout->addWidget(contact_, 0, Qt::AlignHCenter);
    auto* social = new QHBoxLayout;
    social->addStretch(1);
    // Pairs of title and path; only Website's title is localised, the other two are names shown as
    // written.
    const std::vector<std::pair<std::string, std::string>> socialLinks{
        {localized("ui.about.website.label", "Website"), "/navorel"},
        {"Bluesky", "/-bluesky"},
        {"Mastodon", "/-mastodon"},
    };
    for (std::size_t i = 0; i < socialLinks.size(); ++i) {
        // A separator goes before every button but the first, giving Website · Bluesky · Mastodon.
        if (i > 0) social->addWidget(separator(contact));
        auto* button = linkButton(socialLinks[i].first, contact);
        connect(button, &QPushButton::clicked, this,
                [this, url = site + socialLinks[i].second] { services_.openURL(url, AppDetails::idString()); });
        social->addWidget(button);
        // Kept in creation order, which is the order socialButtons() promises.
        social_.push_back(button);
    }
    social->addStretch(1);
    contactLayout->addLayout(social);
    layout->addWidget(contact);

    auto* artwork =
        new MadeForYou([this] { services_.openURL(std::string(personalSite), AppDetails::idString()); }, this);
    artwork->setObjectName("madeForYou");
    layout->addWidget(artwork);
    // The final stretch takes the spare height, so the groups stay at the top.
    layout->addStretch(1);
}

std::vector<RefLinkLabel*> AboutTab::links() const {
    std::vector<RefLinkLabel*> found;
    for (auto* label : findChildren<QLabel*>()) {
        // dynamic_cast picks the RefLinkLabels out of all QLabel descendants, in the order
        // findChildren yields them.
        if (auto* link = dynamic_cast<RefLinkLabel*>(label)) found.push_back(link);
    }
    return found;
}

} // namespace navorel
