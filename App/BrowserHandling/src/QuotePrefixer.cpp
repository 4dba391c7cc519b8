/*
 * Tracks which open quotation levels still owe a "> " prefix as one range, firstOwing_ to depth_,
 * minus at most one exempt level. Prefixes are written only when the next text reaches the sink.
 * After each line feed the range starts again from level 1.
 */
#include "QuotePrefixer.h"

namespace navorel {

void QuotePrefixer::open() {
    // Nothing owed is firstOwing_ == depth_ + 1, so the new level owes either way.
    ++depth_;
}

void QuotePrefixer::close() {
    if (depth_ == 0) return;
    // An exempt level that closes must not exempt a level opened later at the same depth.
    if (exempt_ == depth_) exempt_ = 0;
    --depth_;
    if (firstOwing_ > depth_ + 1) firstOwing_ = depth_ + 1;
}

void QuotePrefixer::owedByAllBut(std::size_t level) {
    firstOwing_ = 1;
    exempt_ = level;
}

void QuotePrefixer::owedByNone() {
    firstOwing_ = depth_ + 1;
    exempt_ = 0;
}

std::size_t QuotePrefixer::prefixesBeforeText() {
    std::size_t count = 0;
    if (firstOwing_ <= depth_) {
        count = depth_ - firstOwing_ + 1;
        // Example: levels 1 to 3 owing with level 2 exempt give 3 - 1 + 1 - 1 = 2 prefixes.
        if (exempt_ >= firstOwing_ && exempt_ <= depth_) --count;
    }
    owedByNone();
    return count;
}

std::size_t QuotePrefixer::settle(std::string& sink) {
    if (firstOwing_ > depth_) return 0;
    std::size_t innermost = exempt_ == depth_ ? depth_ - 1 : depth_;
    if (innermost < firstOwing_) innermost = 0;
    for (std::size_t level = firstOwing_; level <= depth_; ++level) {
        if (level != exempt_) sink += "> ";
    }
    owedByNone();
    return innermost;
}

void QuotePrefixer::write(std::string_view text, std::string& sink) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (depth_ == 0) {
            sink.append(text.substr(at));
            return;
        }
        auto emptyLine = settle(sink);
        if (text[at] == '\n') {
            sink.push_back('\n');
            ++at;
            // The line feed is the first thing on the innermost prefixed level's line, so it
            // belongs to that line and only that level goes on without a new prefix. Example: at
            // depth 2, "\nx" writes "> > \n> x".
            owedByAllBut(emptyLine);
            continue;
        }
        auto feed = text.find('\n', at);
        if (feed == std::string_view::npos) {
            sink.append(text.substr(at));
            return;
        }
        sink.append(text.substr(at, feed + 1 - at));
        at = feed + 1;
        owedByAllBut(0);
    }
}

} // namespace navorel
