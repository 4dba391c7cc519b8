#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Which elements, attributes and address schemes survive the cleaning of a
// selection.
class MarkupAllowlist {
public:
    // The customary relaxed list for user-supplied markup: text structure,
    // tables, links and images.
    static MarkupAllowlist relaxed();

    MarkupAllowlist& addTags(std::initializer_list<std::string_view> tags);
    MarkupAllowlist& addAttributes(std::string_view tag, std::initializer_list<std::string_view> attributes);
    MarkupAllowlist& addProtocols(std::string_view tag, std::string_view attribute,
                                  std::initializer_list<std::string_view> protocols);

    bool isSafeTag(std::string_view tag) const;
    // Whether the attribute may stay on the element with this value: it must be
    // allowed for the tag and, where schemes are listed for it, the value must
    // start with one of them and a colon (letter case ignored).
    bool isSafeAttribute(std::string_view tag, std::string_view attribute, std::string_view value) const;

private:
    std::set<std::string, std::less<>> tags_;
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> attributes_;
    std::map<std::string, std::vector<std::string>, std::less<>> protocols_; // key: tag + " " + attribute
};

// The list that selections are cleaned with: the relaxed list widened by the
// sectioning, phrasing and interactive elements that page content uses.
struct CustomMarkupAllowlist {
    static MarkupAllowlist make();
};

} // namespace navorel
