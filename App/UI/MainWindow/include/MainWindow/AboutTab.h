#pragma once

#include "MainWindow/MainWindowServices.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace navorel {

class RefLinkLabel;

// The About tab: icon, name and version, "What's New" and the maker's pages,
// "Contact the author", the social links and the artwork at the foot.
class AboutTab : public QWidget {
public:
    explicit AboutTab(MainWindowServices services, QWidget* parent = nullptr);

    QPushButton* whatsNewButton() const { return whatsNew_; }
    QPushButton* contactButton() const { return contact_; }
    // "Website", "Bluesky" and "Mastodon", in this order.
    const std::vector<QPushButton*>& socialButtons() const { return social_; }
    std::vector<RefLinkLabel*> links() const;
    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* icon() const { return icon_; }

private:
    MainWindowServices services_;
    QLabel* icon_;
    QLabel* name_;
    QLabel* version_;
    QPushButton* whatsNew_;
    QPushButton* contact_;
    std::vector<QPushButton*> social_;
};

} // namespace navorel
