/*
 * Builds the allowlists that decide which elements, attributes and attribute schemes survive when
 * selected markup is cleaned, and answers those questions for the cleaner. Tags are held in a set,
 * attributes in a set per tag, and schemes in a list per tag-and-attribute pair keyed by "tag
 * attribute". The add methods return the list itself, so calls chain. They only ever add entries:
 * CustomMarkupAllowlist::make starts from relaxed() and widens it.
 */
#include "CustomMarkupAllowlist.h"

#include <algorithm>

namespace navorel {

namespace {
// Joined with a single space, so ("a", "href") gives "a href".
std::string protocolKey(std::string_view tag, std::string_view attribute) {
    return std::string(tag) + " " + std::string(attribute);
}

// Lowers ASCII letters only; other bytes, including those of UTF-8 sequences, pass through
// unchanged, whatever the locale.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithScheme(std::string_view value, std::string_view scheme) {
    if (value.size() <= scheme.size() || value[scheme.size()] != ':') return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (lowered(value[i]) != scheme[i]) return false;
    }
    return true;
}
} // namespace

MarkupAllowlist MarkupAllowlist::relaxed() {
    MarkupAllowlist list;
    list.addTags({"a", "b", "blockquote", "br", "caption", "cite", "code", "col", "colgroup", "dd", "div", "dl", "dt",
                  "em", "h1", "h2", "h3", "h4", "h5", "h6", "i", "img", "li", "ol", "p", "pre", "q", "small", "span",
                  "strike", "strong", "sub", "sup", "table", "tbody", "td", "tfoot", "th", "thead", "tr", "u", "ul"});
    list.addAttributes("a", {"href", "title"})
        .addAttributes("blockquote", {"cite"})
        .addAttributes("col", {"span", "width"})
        .addAttributes("colgroup", {"span", "width"})
        .addAttributes("img", {"align", "alt", "height", "src", "title", "width"})
        .addAttributes("ol", {"start", "type"})
        .addAttributes("q", {"cite"})
        .addAttributes("table", {"summary", "width"})
        .addAttributes("td", {"abbr", "axis", "colspan", "rowspan", "width"})
        .addAttributes("th", {"abbr", "axis", "colspan", "rowspan", "scope", "width"})
        .addAttributes("ul", {"type"});
    // Only these tag and attribute pairs have their values checked against schemes; other allowed
    // attributes, such as img alt, keep any value.
    list.addProtocols("a", "href", {"ftp", "http", "https", "mailto"})
        .addProtocols("blockquote", "cite", {"http", "https"})
        .addProtocols("cite", "cite", {"http", "https"})
        .addProtocols("img", "src", {"http", "https"})
        .addProtocols("q", "cite", {"http", "https"});
    return list;
}

MarkupAllowlist& MarkupAllowlist::addTags(std::initializer_list<std::string_view> tags) {
    for (auto tag : tags) tags_.emplace(tag);
    return *this;
}

MarkupAllowlist& MarkupAllowlist::addAttributes(std::string_view tag,
                                                std::initializer_list<std::string_view> attributes) {
    // operator[] creates a tag's set on first use, so several calls for one tag merge their
    // attributes.
    auto& allowed = attributes_[std::string(tag)];
    for (auto attribute : attributes) allowed.emplace(attribute);
    return *this;
}

MarkupAllowlist& MarkupAllowlist::addProtocols(std::string_view tag, std::string_view attribute,
                                               std::initializer_list<std::string_view> protocols) {
    auto& allowed = protocols_[protocolKey(tag, attribute)];
    // Schemes are appended rather than merged, so adding one scheme twice stores it twice; that
    // only adds a comparison in isSafeAttribute.
    for (auto protocol : protocols) allowed.emplace_back(protocol);
    return *this;
}

// The transparent comparator std::less<> lets a string_view be looked up without building a
// std::string. The same holds for both maps.
bool MarkupAllowlist::isSafeTag(std::string_view tag) const { return tags_.contains(tag); }

bool MarkupAllowlist::isSafeAttribute(std::string_view tag, std::string_view attribute,
                                      std::string_view value) const {
    // Attributes are allowed per tag only, with no list shared across tags, so an attribute that
    // no tag lists is always rejected.
    auto allowed = attributes_.find(tag);
    if (allowed == attributes_.end() || !allowed->second.contains(attribute)) return false;
    auto protocols = protocols_.find(protocolKey(tag, attribute));
    if (protocols == protocols_.end()) return true;
    // Without a base address a relative address cannot be resolved, so only
    // addresses that name one of the schemes stay.
    return std::ranges::any_of(protocols->second,
                               [&](const std::string& scheme) { return startsWithScheme(value, scheme); });
}

// Re-adding tags that relaxed() already holds changes nothing, because tags_ is a set. The
// attribute and scheme rules of relaxed() stay as they are, and abbr's title is the only attribute
// added.
MarkupAllowlist CustomMarkupAllowlist::make() {
    auto list = MarkupAllowlist::relaxed();
    list.addTags({"a",        "abbr",    "address",    "article", "aside",  "b",      "blockquote", "br",
                  "caption",  "cite",    "code",       "data",    "datalist", "dd",   "del",        "details",
                  "dfn",      "div",     "dl",         "dt",      "em",     "figcaption", "figure", "footer",
                  "header",   "hgroup",  "hr",         "i",       "img",    "ins",    "kbd",        "li",
                  "main",     "mark",    "meter",      "nav",     "noscript", "ol",   "output",     "p",
                  "picture",  "pre",     "progress",   "q",       "s",      "samp",   "section",    "small",
                  "source",   "span",    "strong",     "sub",     "summary", "sup",   "table",      "tbody",
                  "td",       "tfoot",   "th",         "thead",   "time",   "tr",     "u",          "ul",
                  "var"});
    list.addAttributes("abbr", {"title"});
    return list;
}

} // namespace navorel
