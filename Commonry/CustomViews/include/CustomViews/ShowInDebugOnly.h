#pragma once

#include <QWidget>

namespace navorel {

// Holds a view that only development builds would show; the application as
// shipped never shows it, so it takes no room.
class ShowInDebugOnly : public QWidget {
public:
    explicit ShowInDebugOnly(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    void setVisible(bool visible) override;

private:
    QWidget* content_;
};

} // namespace navorel
