#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace navorel {

// The Markdown of a selection while it is written: pieces in output order,
// each written once into the final text. Rules that rework what their content
// became (a table cell is put on one line and measured, a link's text is
// trimmed) do so in place on the pieces from where their content began, and a
// finished cell is skipped by the cells around it, so no text is copied or
// scanned again for every enclosing element. Table padding and separator rows
// stay counts until the end: nested tables whose padding doubles with each
// level reach the size limit without ever being written out.
class MarkdownPieces {
public:
    explicit MarkdownPieces(std::size_t maximumSize) : maximumSize_(maximumSize) {}

    // Where the next piece goes.
    std::size_t end() const { return pieces_.size(); }
    // Whether the Markdown has ever been larger than the limit.
    bool exceeded() const { return exceeded_; }

    void append(std::string text);
    // A piece to be filled in once its table is complete.
    std::size_t appendPlaceholder();
    // `count` times `repeated`, then `text`.
    void fill(std::size_t placeholder, char repeated, std::size_t count, std::string text);
    // A table's separator row: a rule under each column as wide as `widths`
    // says, which must come from keptWidths().
    void fillSeparator(std::size_t placeholder, const std::vector<std::size_t>& widths);
    // Column widths for a new table, kept as long as the pieces.
    std::vector<std::size_t>& keptWidths() { return keptWidths_.emplace_back(); }

    // What follows up to quotationEnd() is quoted line by line.
    void quotationStart();
    void quotationEnd();

    // The pieces from `begin` on are a table cell's content: line feeds become
    // spaces, white space goes from both ends, and the cell's user-perceived
    // characters are answered.
    std::size_t finishCell(std::size_t begin);
    // The pieces from `begin` on are a link's text: blank pieces at either end
    // go, and the first and last of the others lose their outer white space.
    void trimLinkText(std::size_t begin);

    // The whole Markdown; nothing once it has grown past the limit.
    bool writeAll(std::string& out) const;

private:
    struct Piece {
        enum class Kind : unsigned char { text, quotationStart, quotationEnd };
        Kind kind = Kind::text;
        // Written in this order: "> " quoteMarks times, `repeated` repeatCount
        // times, the text, then the separator row of the widths, if any.
        std::size_t quoteMarks = 0;
        char repeated = ' ';
        std::size_t repeatCount = 0;
        std::string text;
        const std::vector<std::size_t>* separatorWidths = nullptr;
        // 1 + the index in cells_ when a finished cell's content starts here.
        std::size_t cell = 0;
        // Trimming a link's text once is enough for every link around it.
        bool startTrimmed = false;
        bool endTrimmed = false;
    };

    // A finished cell stands in the cells around it for its first and last
    // characters, which are all that can join with what surrounds it.
    struct Cell {
        std::size_t end;
        std::string proxy;
        std::ptrdiff_t hidden; // its characters less the proxy's
    };

    void grow(std::size_t bytes);
    void shrink(std::size_t bytes) { bytes_ -= bytes; }
    void setText(Piece& piece, std::string text);
    void applyQuotations(std::size_t begin);
    void joinLines(std::size_t begin);
    void trimCell(std::size_t begin);
    void trimCellStart(std::size_t begin);
    void trimCellEnd(std::size_t begin);
    std::string measurable(std::size_t begin, std::ptrdiff_t& hidden) const;
    void write(const Piece& piece, std::string& sink) const;
    // The piece's text as written, with each run of repeated characters and
    // each separator dash run cut to one; the characters left out are counted.
    void writeShortened(const Piece& piece, std::string& sink, std::ptrdiff_t& hidden) const;
    static bool isBlank(const Piece& piece);

    std::vector<Piece> pieces_;
    std::vector<Cell> cells_;
    std::deque<std::vector<std::size_t>> keptWidths_;
    // Starts of quotations whose prefixes are not written yet, in order.
    std::vector<std::size_t> openQuotations_;
    std::size_t bytes_ = 0;
    std::size_t maximumSize_;
    bool exceeded_ = false;
};

} // namespace navorel
