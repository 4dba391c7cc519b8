#pragma once

#include "Vestibar/ChangelogDocument.h"
#include "VestibarUI/ChangelogViewModels.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace navorel {

class MarkdownView;

// The changelog's Markdown (CommonMark, no extensions, GitHub-like look),
// selectable and scrolling, with an optional full-release-notes button below.
class ChangelogDocumentContent : public QWidget {
public:
    ChangelogDocumentContent(const ChangelogDocument& document, ChangelogFullReleaseNotesLabel fullReleaseNotesLabel,
                             std::function<void()> openFullReleaseNotes, QWidget* parent = nullptr);

    MarkdownView* markdownView() const { return markdown_; }
    // None without an open action.
    QPushButton* fullReleaseNotesButton() const { return button_; }

private:
    MarkdownView* markdown_;
    QPushButton* button_ = nullptr;
};

// The changelog for a host's own window.
class ChangelogView : public QWidget {
public:
    // With the library's own button label.
    ChangelogView(const ChangelogDocument& document, std::function<void()> openFullReleaseNotes,
                  QWidget* parent = nullptr);
    // With a key of the host's translations as the button label.
    ChangelogView(const ChangelogDocument& document, std::string fullReleaseNotesLabelKey,
                  std::function<void()> openFullReleaseNotes, QWidget* parent = nullptr);

    ChangelogDocumentContent* content() const { return content_; }

private:
    void build(const ChangelogDocument& document, ChangelogFullReleaseNotesLabel label, std::function<void()> open);
    ChangelogDocumentContent* content_ = nullptr;
};

} // namespace navorel
