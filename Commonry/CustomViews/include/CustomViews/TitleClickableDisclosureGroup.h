#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QToolButton;

namespace navorel {

class MarkdownView;

// A disclosure group whose title, not only its arrow, opens and closes it.
// Title and content are Markdown.
class TitleClickableDisclosureGroup : public QWidget {
public:
    TitleClickableDisclosureGroup(std::string title, std::string mdContent, QWidget* parent = nullptr);

    bool isExpanded() const { return isExpanded_; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!isExpanded_); }

    QToolButton* disclosureButton() const { return arrow_; }
    QLabel* titleLabel() const { return title_; }
    MarkdownView* contentView() const { return content_; }

private:
    bool isExpanded_ = false;
    QToolButton* arrow_;
    QLabel* title_;
    QWidget* contentContainer_;
    MarkdownView* content_;
};

} // namespace navorel
