#pragma once

#include "Vestibar/ChangelogDocument.h"
#include "VestibarUI/ChangelogWindowPresentation.h"

#include <QIcon>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QProgressBar;

namespace navorel {

class ChangelogDocumentContent;

// What the changelog window shows, fixed when the window is made.
struct ChangelogWindowContentRecord {
    std::string appName;
    std::string appVersion;
    QIcon appIcon; // null: the icon column stays empty
    ChangelogDocument document;
    std::optional<std::string> fullReleaseNotesURL;
    std::shared_ptr<ChangelogWindowPresentation> presentation;
};

// The window's 650 × 600 content: the application icon in a column on the
// left, and a card with the header, the scrolling changelog and a footer
// with the full-release-notes link and "Mark as read".
class ChangelogWindowContent : public QWidget {
public:
    static constexpr int contentWidth = 650;
    static constexpr int contentHeight = 600;

    explicit ChangelogWindowContent(ChangelogWindowContentRecord record, QWidget* parent = nullptr);
    ~ChangelogWindowContent() override;

    const ChangelogWindowContentRecord& record() const { return record_; }
    QLabel* appIconLabel() const { return appIcon_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* versionLabel() const { return version_; }
    ChangelogDocumentContent* documentContent() const { return document_; }
    QLabel* moreReleaseNotesLink() const { return link_; }
    QLabel* failureLabel() const { return failure_; }
    QPushButton* markAsReadButton() const { return markAsRead_; }
    QProgressBar* markAsReadSpinner() const { return spinner_; }

private:
    QWidget* makeIconColumn();
    QWidget* makeCard();
    QWidget* makeHeader(QWidget* parent);
    QWidget* makeFooter(QWidget* parent);
    void updateFooter();

    ChangelogWindowContentRecord record_;
    std::uint64_t observation_ = 0;
    QLabel* appIcon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* version_ = nullptr;
    ChangelogDocumentContent* document_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* failure_ = nullptr;
    QPushButton* markAsRead_ = nullptr;
    QProgressBar* spinner_ = nullptr;
};

} // namespace navorel
