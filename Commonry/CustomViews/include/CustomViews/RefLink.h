#pragma once

#include <QLabel>

#include <string>

namespace navorel {

// A link whose address carries the application's identifier as the query
// item "ref", so the opened page knows where the visitor came from.
struct RefLink {
    // `titleKey` is looked up in the translations with itself as the English
    // text; `address` must be a URL.
    RefLink(std::string titleKey, std::string address);

    std::string title;
    std::string url; // the address with "ref" appended

    // Hands the address to the application's link opener, which appends the
    // same "ref", so what opens is `url`.
    void open() const;

private:
    std::string address_;
};

// The link as a clickable label.
class RefLinkLabel : public QLabel {
public:
    explicit RefLinkLabel(RefLink link, QWidget* parent = nullptr);
    const RefLink& link() const { return link_; }

private:
    RefLink link_;
};

} // namespace navorel
