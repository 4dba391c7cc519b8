#pragma once

#include <cstddef>
#include <string>

namespace navorel {

// What one tab's details may carry, counted in the bytes the answer is sent
// as (a text as its JSON string, escapes included). A page of a few
// megabytes is never cut; a larger one would make an answer of over a
// hundred megabytes, which the application holds several times over while it
// answers and the workflow that asked can hardly use.
struct TabDetailBounds {
    // Each text: the page's HTML, its text, the selection as text and as
    // Markdown, and the selection's rich-text document.
    std::size_t memberBytes = 8u << 20;
    // The whole answer: its texts, the rich-text document as the base64 it
    // travels as, and the rest of the tab's record.
    std::size_t wholeBytes = 32u << 20;
};

// Counts what the members of one answer take and cuts each to what is left.
class TabDetailBudget {
public:
    explicit TabDetailBudget(TabDetailBounds bounds = {}) : bounds_(bounds), left_(bounds.wholeBytes) {}

    // How many bytes the next member may take as sent.
    std::size_t allowance() const;
    // Counts `bytes` sent against the whole.
    void spend(std::size_t bytes);
    // Counts a text that is sent as it is.
    void spendText(std::string_view text);

    // `text` cut to its allowance, with a mark at the cut that says how much
    // was kept, and counted; `member` names it in the log line that says
    // why it was cut.
    void take(std::string& text, std::string_view member);

    // The selection's HTML cut to its allowance before it is converted, at a
    // tag's start, with the mark as a paragraph of its own, so that what is
    // made of it is cut where it is and says so. Not counted: what is made
    // of it is.
    std::string htmlCutForConversion(std::string html) const;

private:
    TabDetailBounds bounds_;
    std::size_t left_;
};

// The words at a cut: "[Cut here: …]" with the bytes kept.
std::string cutMark(std::size_t kept);

} // namespace navorel
