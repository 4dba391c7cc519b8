#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace navorel {

// Writes text that stands inside nested quotations, with "> " for every open
// quotation before each of its lines. A quotation's line ends after a line
// feed, except that a line feed which is the first thing on a line belongs to
// that line; the prefixes of inner quotations are text to the outer ones.
//
// Which quotations owe a prefix is always "all from one level inwards, but at
// most one", so the state is a few numbers whatever the depth: every character
// is looked at once, and only the prefixes written cost per level.
class QuotePrefixer {
public:
    // A quotation starts; its first line owes a prefix.
    void open();
    void close();
    std::size_t depth() const { return depth_; }

    // Appends the text to `sink` with the prefixes it needs.
    void write(std::string_view text, std::string& sink);
    // The prefixes that go before something that holds text but no line feed,
    // which is then taken as written.
    std::size_t prefixesBeforeText();

private:
    // Writes the owed prefixes, outermost first, and answers the innermost
    // level that wrote one (0: none), the only one whose line is still empty.
    std::size_t settle(std::string& sink);
    void owedByAllBut(std::size_t level);
    void owedByNone();

    std::size_t depth_ = 0;
    // Levels count from 1, outermost first. Levels firstOwing_ to depth_
    // owe a prefix, except exempt_ (0: none).
    std::size_t firstOwing_ = 1;
    std::size_t exempt_ = 0;
};

} // namespace navorel
