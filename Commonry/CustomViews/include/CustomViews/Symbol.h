#pragma once

#include <QLabel>

#include <string>

namespace navorel {

// A symbol as an icon the size of the surrounding text.
class Symbol : public QLabel {
public:
    explicit Symbol(std::string systemName, QWidget* parent = nullptr);

    const std::string& systemName() const { return systemName_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    std::string systemName_;
};

} // namespace navorel
