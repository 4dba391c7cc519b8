#pragma once

#include <QWidget>

#include <string>

namespace navorel {

// A symbol between two laurel branches, painted in a gold gradient with a
// soft shadow: the badge of an achievement.
class GoldSymbolInLaurels : public QWidget {
public:
    GoldSymbolInLaurels(std::string systemName, std::string label, QWidget* parent = nullptr);

    const std::string& systemName() const { return systemName_; }
    const std::string& label() const { return label_; }
    // "A compound icon: <label>, embedded in laurels"
    static std::string accessibilityLabel(const std::string& label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string systemName_;
    std::string label_;
};

} // namespace navorel
