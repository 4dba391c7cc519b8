/*
 * Holds the Markdown of a selection as a list of pieces. Their byte sizes go into a running total
 * as pieces are appended, replaced or dropped, so going over the limit is known before anything is
 * written. When a cell or link closes, finishCell or trimLinkText gets the index where its content
 * began. Both first write pending quotation prefixes into that range, then rework the pieces in
 * place. A finished cell is recorded with a proxy, a hidden count and its end, so later passes
 * jump over it, and writeAll expands the counts and any remaining quotations into the final text.
 */
#include "MarkdownPieces.h"

#include "QuotePrefixer.h"
#include "SelectionTextHelpers.h"
#include "StringExtensions/StringExtensions.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace navorel {

namespace {

// U8_NEXT and U8_PREV give a negative value for a malformed sequence, which counts as not white
// space, so trims stop there.
bool isWhiteSpace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

// Bytes of white space at the start of the text; a malformed byte ends it.
std::size_t leadingWhiteSpace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    while (at < length) {
        int32_t next = at;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!isWhiteSpace(c)) break;
        at = next;
    }
    return static_cast<std::size_t>(at);
}

// Where the white space at the end of the text starts.
std::size_t trailingWhiteSpaceStart(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t end = static_cast<int32_t>(text.size());
    while (end > 0) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (!isWhiteSpace(c)) break;
        end = previous;
    }
    return static_cast<std::size_t>(end);
}

UChar32 firstCodePoint(std::string_view text) {
    int32_t at = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), c);
    return c;
}

UChar32 lastCodePoint(std::string_view text) {
    auto end = static_cast<int32_t>(text.size());
    UChar32 c;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, end, c);
    return c;
}

// Whether trimming the end by characters can change the text: a character
// that starts with white space ends with white space or with a mark that
// extends it.
bool mayEndInWhiteSpace(std::string_view text) {
    if (text.empty()) return false;
    auto c = lastCodePoint(text);
    if (isWhiteSpace(c)) return true;
    auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK;
}

// The first and last code points of the text, or the text itself when it has
// fewer than three.
std::string proxyOf(std::string_view text) {
    int32_t firstEnd = 0;
    UChar32 c;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    U8_NEXT(bytes, firstEnd, length, c);
    int32_t lastStart = length;
    U8_PREV(bytes, firstEnd, lastStart, c);
    // Expects non-empty text. One or two code points give back the text itself; "héllo" has
    // firstEnd 1 and lastStart 5, giving "ho".
    if (lastStart <= firstEnd) return std::string(text);
    return std::string(text.substr(0, static_cast<std::size_t>(firstEnd))) +
           std::string(text.substr(static_cast<std::size_t>(lastStart)));
}

// The written size of a separator row: "|" then, per column, a space, the dashes and " |". Widths
// {3, 1} give 1 + 6 + 4 = 11 for "| --- | - |".
std::size_t separatorBytes(const std::vector<std::size_t>& widths) {
    std::size_t bytes = 1;
    for (auto width : widths) bytes += width + 3;
    return bytes;
}

void appendQuoteMarks(std::string& sink, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sink += "> ";
}

} // namespace

// exceeded_ stays set even if later shrinks bring the total back under the limit.
void MarkdownPieces::grow(std::size_t bytes) {
    bytes_ += bytes;
    if (bytes_ > maximumSize_) exceeded_ = true;
}

// Swaps the old text's size for the new one in the total. New text clears both trim flags, so an
// enclosing link trims it again.
void MarkdownPieces::setText(Piece& piece, std::string text) {
    shrink(piece.text.size());
    grow(text.size());
    piece.text = std::move(text);
    piece.startTrimmed = piece.endTrimmed = false;
}

void MarkdownPieces::append(std::string text) {
    grow(text.size());
    pieces_.push_back(Piece{.text = std::move(text)});
}

std::size_t MarkdownPieces::appendPlaceholder() {
    pieces_.emplace_back();
    return pieces_.size() - 1;
}

void MarkdownPieces::fill(std::size_t placeholder, char repeated, std::size_t count, std::string text) {
    if (exceeded_) return;
    auto& piece = pieces_[placeholder];
    piece.repeated = repeated;
    piece.repeatCount = count;
    grow(count);
    setText(piece, std::move(text));
}

void MarkdownPieces::fillSeparator(std::size_t placeholder, const std::vector<std::size_t>& widths) {
    if (exceeded_) return;
    // Only a pointer is kept. Widths from keptWidths() live in a deque, whose elements keep their
    // addresses as more are added.
    pieces_[placeholder].separatorWidths = &widths;
    grow(separatorBytes(widths));
}

void MarkdownPieces::quotationStart() {
    openQuotations_.push_back(pieces_.size());
    pieces_.push_back(Piece{.kind = Piece::Kind::quotationStart});
}

void MarkdownPieces::quotationEnd() { pieces_.push_back(Piece{.kind = Piece::Kind::quotationEnd}); }

// Writes the prefixes of the quotations that start from `begin` on into the
// pieces, so that what works on the text there sees them.
void MarkdownPieces::applyQuotations(std::size_t begin) {
    // Starts are recorded in rising order, so the last one decides whether any quotation opens at
    // or after `begin`. Those are popped because their prefixes are written here, and writeAll
    // must not add them again.
    if (openQuotations_.empty() || openQuotations_.back() < begin) return;
    while (!openQuotations_.empty() && openQuotations_.back() >= begin) openQuotations_.pop_back();

    QuotePrefixer quotations;
    for (auto i = begin; i < pieces_.size(); ++i) {
        auto& piece = pieces_[i];
        if (piece.kind != Piece::Kind::text) {
            if (piece.kind == Piece::Kind::quotationStart) quotations.open();
            else quotations.close();
            // A used marker becomes an empty text piece, so no later pass or writeAll applies it
            // again.
            piece.kind = Piece::Kind::text;
            continue;
        }
        if (quotations.depth() == 0) {
            if (piece.cell) i = cells_[piece.cell - 1].end - 1;
            continue;
        }
        // Pieces with output beyond plain text get the prefixes as a count in quoteMarks, two
        // bytes per "> ", instead of inside their text.
        if (piece.cell || piece.quoteMarks > 0 || piece.repeatCount > 0 || piece.separatorWidths) {
            auto marks = quotations.prefixesBeforeText();
            piece.quoteMarks += marks;
            grow(2 * marks);
        }
        if (piece.cell) {
            // A finished cell is on one line, so marks on its first piece cover it, and its inner
            // pieces are skipped.
            i = cells_[piece.cell - 1].end - 1;
            continue;
        }
        if (!piece.text.empty()) {
            std::string quoted;
            quotations.write(piece.text, quoted);
            setText(piece, std::move(quoted));
        }
    }
}

// Each run of line feeds becomes one space, even across pieces: "a\n" then "\nb" give "a " and
// "b". Empty pieces keep a run going; any other output ends it.
void MarkdownPieces::joinLines(std::size_t begin) {
    bool inFeedRun = false;
    for (auto i = begin; i < pieces_.size(); ++i) {
        auto& piece = pieces_[i];
        if (piece.cell) {
            inFeedRun = false;
            i = cells_[piece.cell - 1].end - 1;
            continue;
        }
        // Quote marks and repeat runs are written before the text, so they end a run before the
        // text is scanned. A separator row ends it after.
        if (piece.quoteMarks > 0 || piece.repeatCount > 0) inFeedRun = false;
        if (piece.text.find('\n') == std::string::npos) {
            if (!piece.text.empty()) inFeedRun = false;
        } else {
            std::string joined;
            joined.reserve(piece.text.size());
            for (char c : piece.text) {
                if (c != '\n') {
                    joined.push_back(c);
                    inFeedRun = false;
                } else if (!inFeedRun) {
                    joined.push_back(' ');
                    inFeedRun = true;
                }
            }
            setText(piece, std::move(joined));
        }
        if (piece.separatorWidths) inFeedRun = false;
    }
}

void MarkdownPieces::trimCell(std::size_t begin) {
    trimCellStart(begin);
    trimCellEnd(begin);
}

void MarkdownPieces::trimCellStart(std::size_t begin) {
    for (auto i = begin; i < pieces_.size(); ++i) {
        auto& piece = pieces_[i];
        if (piece.cell || piece.quoteMarks > 0) return;
        if (piece.repeatCount > 0) {
            if (!isWhiteSpace(static_cast<unsigned char>(piece.repeated))) return;
            shrink(piece.repeatCount);
            piece.repeatCount = 0;
        }
        if (auto blank = leadingWhiteSpace(piece.text); blank > 0) setText(piece, piece.text.substr(blank));
        // Empty pieces let the trim go on to the next. A separator row is written after the text
        // and counts as content.
        if (!piece.text.empty() || piece.separatorWidths) return;
    }
}

void MarkdownPieces::trimCellEnd(std::size_t begin) {
    for (auto i = pieces_.size(); i > begin; --i) {
        auto& piece = pieces_[i - 1];
        // Checks each piece's parts in reverse write order: separator row, text, repeat run, then
        // quote marks.
        if (piece.cell || piece.separatorWidths) return;
        if (auto start = trailingWhiteSpaceStart(piece.text); start < piece.text.size()) {
            setText(piece, piece.text.substr(0, start));
        }
        if (!piece.text.empty() || piece.quoteMarks > 0) return;
        if (piece.repeatCount > 0) {
            if (!isWhiteSpace(static_cast<unsigned char>(piece.repeated))) return;
            shrink(piece.repeatCount);
            piece.repeatCount = 0;
        }
    }
}

void MarkdownPieces::writeShortened(const Piece& piece, std::string& sink, std::ptrdiff_t& hidden) const {
    appendQuoteMarks(sink, piece.quoteMarks);
    if (piece.repeatCount > 0) {
        sink.push_back(piece.repeated);
        hidden += static_cast<std::ptrdiff_t>(piece.repeatCount - 1);
    }
    sink += piece.text;
    if (piece.separatorWidths) {
        sink += "|";
        for (auto width : *piece.separatorWidths) {
            // Widths {3, 0} give "| - |  |" with 2 characters hidden. A zero width writes no dash
            // in either form.
            sink += width > 0 ? " - |" : "  |";
            if (width > 1) hidden += static_cast<std::ptrdiff_t>(width - 1);
        }
    }
}

std::string MarkdownPieces::measurable(std::size_t begin, std::ptrdiff_t& hidden) const {
    std::string text;
    for (auto i = begin; i < pieces_.size(); ++i) {
        const auto& piece = pieces_[i];
        if (piece.cell) {
            const auto& cell = cells_[piece.cell - 1];
            appendQuoteMarks(text, piece.quoteMarks);
            text += cell.proxy;
            hidden += cell.hidden;
            i = cell.end - 1;
            continue;
        }
        writeShortened(piece, text, hidden);
    }
    return text;
}

std::size_t MarkdownPieces::finishCell(std::size_t begin) {
    // Past the limit nothing is written any more, and the widths of cells
    // whose padding doubles per level would outgrow any number.
    if (exceeded_) return 0;
    // Quoting comes first so that prefixed text gets joined. Trimming follows joining so that a
    // line feed turned into a space at either end is removed too.
    applyQuotations(begin);
    joinLines(begin);
    trimCell(begin);
    // The shortened runs and the proxies of inner cells stand between spaces
    // or table rules, where leaving characters out changes no boundary between
    // characters; so the count is the shortened text's plus what it left out.
    std::ptrdiff_t hidden = 0;
    auto text = measurable(begin, hidden);
    auto characters = static_cast<std::ptrdiff_t>(selection_text::characterCount(text)) + hidden;
    if (!text.empty() && begin < pieces_.size()) {
        auto proxy = proxyOf(text);
        auto proxyCharacters = static_cast<std::ptrdiff_t>(selection_text::characterCount(proxy));
        // Example: "  ab\ncd " joins to "  ab cd ", trims to "ab cd" and counts 5. Its proxy "ad"
        // counts 2, so hidden is 3, and an enclosing cell counting "ad" plus 3 gets 5. An empty
        // cell is not recorded.
        cells_.push_back({pieces_.size(), std::move(proxy), characters - proxyCharacters});
        pieces_[begin].cell = cells_.size();
    }
    return static_cast<std::size_t>(characters);
}

bool MarkdownPieces::isBlank(const Piece& piece) {
    return !piece.cell && piece.quoteMarks == 0 && !piece.separatorWidths &&
           (piece.repeatCount == 0 || isWhiteSpace(static_cast<unsigned char>(piece.repeated))) &&
           navorel::isBlank(piece.text);
}

void MarkdownPieces::trimLinkText(std::size_t begin) {
    if (exceeded_) return;
    applyQuotations(begin);
    // Only blank pieces are cleared, and they have no quote marks or separator rows to drop.
    auto clear = [this](Piece& piece) {
        shrink(piece.repeatCount);
        piece.repeatCount = 0;
        setText(piece, {});
    };
    auto first = begin;
    while (first < pieces_.size() && isBlank(pieces_[first])) clear(pieces_[first++]);
    auto last = pieces_.size();
    while (last > first && isBlank(pieces_[last - 1])) clear(pieces_[--last]);
    if (first == last) return;

    auto& front = pieces_[first];
    // A piece starting with quote marks or a cell keeps its start. Text after a non-white-space
    // repeat run is not trimmed.
    if (!front.cell && front.quoteMarks == 0 && !front.startTrimmed) {
        if (front.repeatCount > 0 && isWhiteSpace(static_cast<unsigned char>(front.repeated))) {
            shrink(front.repeatCount);
            front.repeatCount = 0;
        }
        if (front.repeatCount == 0 && !front.text.empty() && isWhiteSpace(firstCodePoint(front.text))) {
            setText(front, trimmedStart(front.text));
        }
        front.startTrimmed = true;
    }
    auto& back = pieces_[last - 1];
    // mayEndInWhiteSpace spares building a trimmed copy when the end cannot change.
    if (!back.separatorWidths && !back.endTrimmed) {
        if (mayEndInWhiteSpace(back.text)) setText(back, trimmedEnd(back.text));
        back.endTrimmed = true;
    }
}

void MarkdownPieces::write(const Piece& piece, std::string& sink) const {
    appendQuoteMarks(sink, piece.quoteMarks);
    sink.append(piece.repeatCount, piece.repeated);
    sink += piece.text;
    if (piece.separatorWidths) {
        sink += "|";
        for (auto width : *piece.separatorWidths) {
            sink += " ";
            sink.append(width, '-');
            sink += " |";
        }
    }
}

bool MarkdownPieces::writeAll(std::string& out) const {
    if (exceeded_) return false;
    out.reserve(bytes_);
    QuotePrefixer quotations;
    std::string written;
    for (const auto& piece : pieces_) {
        if (piece.kind == Piece::Kind::quotationStart) {
            quotations.open();
        } else if (piece.kind == Piece::Kind::quotationEnd) {
            quotations.close();
        } else if (quotations.depth() == 0) {
            write(piece, out);
        } else {
            written.clear();
            write(piece, written);
            quotations.write(written, out);
        }
        // Prefixes of quotations applied here were never counted in bytes_, so the real output is
        // checked after each piece.
        if (out.size() > maximumSize_) return false;
    }
    return true;
}

} // namespace navorel
