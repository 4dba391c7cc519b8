/*
 * Turns the text of an RSS 2.0 update feed into a Feed, with pugixml parsing the XML. parseFeed
 * refuses a document type, finds rss/channel, and learns from the rss element which prefix the
 * document binds to updateFeedNamespace. An ItemReader holding that prefix and the FeedContext
 * then reads each item: standard RSS children without a prefix, the namespace's own elements with
 * it, setting the compatibility flags through compareFeedVersions.
 */
#include "Updater/FeedParser.h"

#include "Logging/SystemLog.h"

#include <pugixml.hpp>

#include <cctype>
#include <ctime>

namespace navorel {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A missing element and one holding only whitespace are treated alike, so optional fields stay
// unset rather than empty.
std::optional<std::string> nonEmptyText(const pugi::xml_node& node) {
    if (!node) return std::nullopt;
    auto text = trimmed(node.child_value());
    if (text.empty()) return std::nullopt;
    return text;
}

// RFC 822 dates as RSS writes them ("Sat, 12 Dec 2026 10:00:00 +0000").
// The clock counts nanoseconds in 64 bits, which reach only from 1678 to
// 2262: a date outside that span cannot be held and is no date at all,
// rather than one that wrapped around to another century.
std::optional<std::chrono::system_clock::time_point> parseDate(const std::string& text) {
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S %z", &parts);
    if (!end) return std::nullopt;
    // With %z, strptime stores the offset in tm_gmtoff, and timegm reads the other fields as UTC,
    // so subtracting the offset gives UTC: 10:00 at +0200 becomes 08:00.
    const long offset = parts.tm_gmtoff;
    const std::chrono::seconds utc(timegm(&parts) - offset);
    using Clock = std::chrono::system_clock;
    // The bounds are rounded inward to whole seconds, so the cast below to the clock's finer
    // duration cannot overflow.
    constexpr auto earliest = std::chrono::ceil<std::chrono::seconds>(Clock::time_point::min().time_since_epoch());
    constexpr auto latest = std::chrono::floor<std::chrono::seconds>(Clock::time_point::max().time_since_epoch());
    if (utc < earliest || utc > latest) return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(utc));
}

// The prefix the document binds to our namespace; pugixml itself does not
// resolve namespaces.
std::string ownPrefix(const pugi::xml_node& root) {
    // Only xmlns: attributes of the rss element are looked at; xmlns:nv bound to the namespace
    // answers "nv:". A plain xmlns default, or a binding on a deeper element, answers empty.
    for (const auto& attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name.starts_with("xmlns:") && attribute.value() == updateFeedNamespace) {
            return std::string(name.substr(6)) + ":";
        }
    }
    return {};
}

// Keeps a reference to the context, so it must not outlive the FeedContext given to parseFeed.
class ItemReader {
public:
    ItemReader(std::string prefix, const FeedContext& context) : prefix_(std::move(prefix)), context_(context) {}

    std::optional<FeedItem> read(const pugi::xml_node& node) const {
        FeedItem item;
        // Without a prefix no item can name a version, so every item is dropped; so is an item
        // whose version text is empty.
        auto version = prefix_.empty() ? std::nullopt : nonEmptyText(own(node, "version"));
        if (!version) return std::nullopt;
        item.versionString = *version;
        item.displayVersionString = nonEmptyText(own(node, "displayVersion")).value_or(item.versionString);
        item.title = nonEmptyText(node.child("title"));
        // A pubDate that is present but unreadable or out of range is logged and leaves the date
        // unset; the item is still kept.
        if (auto date = nonEmptyText(node.child("pubDate"))) {
            item.date = parseDate(*date);
            if (!item.date) {
                SystemLog("Updater").error("The update feed's release " + item.versionString + " is taken without a date: \"" +
                                           *date + "\" is no date that can be read or held");
            }
        }
        if (auto description = node.child("description")) {
            // Unlike the other texts, a description that trims to empty stays set as an empty
            // string; its format attribute takes the prefix.
            item.itemDescription = trimmed(description.child_value());
            if (auto format = description.attribute((prefix_ + "format").c_str())) item.itemDescriptionFormat = format.value();
        }
        item.releaseNotesURL = nonEmptyText(own(node, "releaseNotesLink"));
        item.infoURL = nonEmptyText(node.child("link"));
        if (auto enclosure = node.child("enclosure")) {
            auto url = trimmed(enclosure.attribute("url").value());
            if (!url.empty()) item.fileURL = url;
        }
        // Presence alone sets these flags: an empty element and one holding any text, even
        // "false", both count.
        item.isCriticalUpdate = static_cast<bool>(own(node, "critical"));
        item.isInformationOnlyUpdate = static_cast<bool>(own(node, "informationOnly"));
        item.channel = nonEmptyText(own(node, "channel"));
        item.minimumSystemVersion = nonEmptyText(own(node, "minimumSystemVersion"));
        item.maximumSystemVersion = nonEmptyText(own(node, "maximumSystemVersion"));
        item.minimumUpdateVersion = nonEmptyText(own(node, "minimumUpdateVersion"));
        // An absent limit leaves its flag true. With systemVersion "12.4" and minimum "13" the
        // comparison answers -1 and the flag becomes false; both bounds are inclusive.
        if (item.minimumSystemVersion) {
            item.minimumOperatingSystemVersionIsOK = compareFeedVersions(context_.systemVersion, *item.minimumSystemVersion) >= 0;
        }
        if (item.maximumSystemVersion) {
            item.maximumOperatingSystemVersionIsOK = compareFeedVersions(context_.systemVersion, *item.maximumSystemVersion) <= 0;
        }
        if (item.minimumUpdateVersion) {
            item.minimumUpdateVersionIsOK = compareFeedVersions(context_.installedVersion, *item.minimumUpdateVersion) >= 0;
        }
        return item;
    }

private:
    pugi::xml_node own(const pugi::xml_node& node, std::string_view name) const {
        return node.child((prefix_ + std::string(name)).c_str());
    }

    std::string prefix_;
    const FeedContext& context_;
};

} // namespace

// Leading zeros of a digit run are skipped, so the longer remaining run is the larger number, and
// equal lengths compare digit by digit: "1.10" beats "1.9", and "1.007" equals "1.7".
int compareFeedVersions(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            if (const int order = a.substr(i, endA - i).compare(b.substr(j, endB - j)); order != 0) return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text runs out with every run so far equal, the longer text ranks higher, so "1.0"
    // is above "1".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::expected<Feed, UpdaterError> parseFeed(std::string_view xml, const FeedContext& context) {
    pugi::xml_document document;
    // Keep the declaration in the tree so that it can be refused; pugixml
    // never reads a DTD, and refusing it means no custom entity can appear.
    const auto parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed) {
        return std::unexpected(UpdaterError{UpdaterError::Kind::malformedFeed, parsed.description()});
    }
    // Only top-level nodes are checked, which is where a document type declaration stands.
    for (const auto& node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            return std::unexpected(UpdaterError{UpdaterError::Kind::malformedFeed, "the feed declares a document type"});
        }
    }
    // A missing rss element gives a null node whose child is null too, so both cases end in this
    // one error.
    const auto root = document.child("rss");
    const auto channel = root.child("channel");
    if (!channel) {
        return std::unexpected(UpdaterError{UpdaterError::Kind::malformedFeed, "the document is not an RSS feed"});
    }
    const ItemReader reader(ownPrefix(root), context);
    Feed feed;
    for (const auto& node : channel.children("item")) {
        if (auto item = reader.read(node)) feed.items.push_back(std::move(*item));
    }
    return feed;
}

} // namespace navorel
