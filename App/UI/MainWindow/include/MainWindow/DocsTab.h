#pragma once

#include "MainWindow/ExternalLinkSection.h"
#include "MainWindow/MainWindowServices.h"

#include <QWidget>

#include <string>
#include <vector>

class QPushButton;

namespace navorel {

class RefLinkLabel;

// The Docs tab: the fixed "Support & Help" section, then one section per
// link group of the link-sections file.
class DocsTab : public QWidget {
public:
    DocsTab(std::vector<ExternalLinkSection> linkSections, MainWindowServices services, QWidget* parent = nullptr);

    const std::vector<ExternalLinkSection>& linkSections() const { return linkSections_; }
    // Section headers in order, and every link of the tab in order.
    std::vector<std::string> sectionHeaders() const;
    std::vector<RefLinkLabel*> links() const;
    QPushButton* contactButton() const { return contact_; }

private:
    std::vector<ExternalLinkSection> linkSections_;
    MainWindowServices services_;
    QPushButton* contact_;
};

} // namespace navorel
