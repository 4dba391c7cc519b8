/*
 * Builds the documentation tab as one scrollable column. It starts with a fixed support section (a
 * contact button and three links) and then adds one headed section for each ExternalLinkSection
 * passed in. Headers carry the object name "sectionHeader", so sectionHeaders() can find them
 * later, and links() gathers every RefLinkLabel child. The contact button calls through services_,
 * which has defaults filled in, so tests can supply their own callbacks instead.
 */
#include "MainWindow/DocsTab.h"

#include "CustomViews/RefLink.h"
#include "Localization/Localization.h"
#include "MainWindow/MainWindowLinks.h"
#include "ViewExtensions/ViewExtensions.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace navorel {

namespace {

// The object name "sectionHeader" is the key that sectionHeaders() searches for. The label's own
// font is made bold rather than replaced, so it keeps its size, and the 12-pixel top margin
// separates one section from the next.
QLabel* sectionHeader(const std::string& text, QWidget* parent) {
    auto* header = new QLabel(QString::fromStdString(text), parent);
    header->setObjectName("sectionHeader");
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(0, 12, 0, 2);
    return header;
}

} // namespace

// linkSections_ is moved in and kept as a member. services_ is passed through withDefaults(), so
// shareDiagnosticReport is never an empty callable when the button is clicked.
DocsTab::DocsTab(std::vector<ExternalLinkSection> linkSections, MainWindowServices services, QWidget* parent)
    : QWidget(parent), linkSections_(std::move(linkSections)), services_(services.withDefaults()) {
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setSpacing(4);
    rows->addWidget(sectionHeader(localized("ui.docs.support.section", "Support & Help",
                                            "Documentation-tab section heading for Navorel support links. Keep "
                                            "Navorel verbatim."),
                                  list));
    contact_ = new QPushButton(QString::fromStdString(localized(
                                   "ui.contactAuthor.action", "Contact the author",
                                   "Main-window About-tab, Documentation-tab, and Help-menu action that opens the "
                                   "Navorel diagnostics support email flow. Keep Navorel verbatim.")),
                               list);
    contact_->setObjectName("contactButton");
    contact_->setFlat(true);
    // The lambda reads services_ at click time, so the click reaches whichever callback was
    // injected or defaulted.
    connect(contact_, &QPushButton::clicked, this, [this] { services_.shareDiagnosticReport(); });
    rows->addWidget(contact_, 0, Qt::AlignLeft);
    const std::string docs(documentationHost);
    const std::string site(websiteHost);
    // These are the three fixed support links. The knowledge base and FAQ addresses start from the
    // documentation host, and the forum starts from the website host; each entry is a copy, so
    // moving it into the label is fine.
    for (auto link : {localizedRefLink("ui.docs.knowledgeBase", "Knowledge Base", docs + "/",
                                       "Documentation-tab link to the Navorel knowledge base. Keep Navorel verbatim."),
                      localizedRefLink("ui.docs.forum", "Forum", site + "/navorel/forum",
                                       "Documentation-tab link to the Navorel forum. Keep Navorel verbatim."),
                      localizedRefLink("ui.docs.faq", "Frequently Asked Questions", docs + "/navorel/faqs",
                                       "Documentation-tab link to Navorel frequently asked questions. Keep Navorel "
                                       "verbatim.")}) {
        rows->addWidget(new RefLinkLabel(std::move(link), list));
    }
    for (const auto& section : linkSections_) {
        // The localized pattern's "%@" is filled with the section's label, which itself is not
        // translated. For example, the label "Basics" gives "Documentation: Basics" in English.
        const auto header = withPlaceholdersFilled(localized("ui.docs.section.title", "Documentation: %@",
                                                             "Documentation-tab section heading. section.label is "
                                                             "JSON-provided content and remains verbatim."),
                                                   {section.label});
        rows->addWidget(sectionHeader(header, list));
        // File-provided links use verbatimRefLink, so their titles are shown exactly as given. A
        // section with an empty links list still gets its header.
        for (const auto& link : section.links) rows->addWidget(new RefLinkLabel(verbatimRefLink(link.label, link.url), list));
    }
    // The stretch takes the spare height, so the rows stay packed at the top.
    rows->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(embedInScrollView(list, true, Qt::AlignCenter));
}

// findChildren searches recursively, so headers inside the scroll view are found. Each header's
// text is returned.
std::vector<std::string> DocsTab::sectionHeaders() const {
    std::vector<std::string> headers;
    for (auto* header : findChildren<QLabel*>("sectionHeader")) headers.push_back(header->text().toStdString());
    return headers;
}

// Every QLabel child is visited, and dynamic_cast keeps only the RefLinkLabels, so section headers
// and other plain labels are dropped.
std::vector<RefLinkLabel*> DocsTab::links() const {
    std::vector<RefLinkLabel*> found;
    for (auto* label : findChildren<QLabel*>()) {
        if (auto* link = dynamic_cast<RefLinkLabel*>(label)) found.push_back(link);
    }
    return found;
}

} // namespace navorel
