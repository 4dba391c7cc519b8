/*
 * Keeps the tab details of one answer within a byte budget. Each member may use the smaller of a
 * per-member bound and what is left, measured as JSON-escaped size. Text over its allowance is cut
 * to a prefix with room for a localized cut mark, the mark is appended and the cut is logged.
 * Selection HTML is instead cut on raw bytes before conversion, clear of a half tag, and the mark
 * is added as an escaped paragraph.
 */
#include "BrowserHandling/TabDetailBounds.h"

#include "BoundedJSON/JSONStringSize.h"
#include "Localization/Localization.h"
#include "Logging/SystemLog.h"
#include "StringExtensions/UTF8Prefix.h"

#include <algorithm>

namespace navorel {

namespace {

const SystemLog& boundsLog() {
    static const SystemLog log("TabDetails");
    return log;
}

// Room kept for the mark itself within a member's allowance.
constexpr std::size_t markRoom = 256;

} // namespace

std::string cutMark(std::size_t kept) {
    return "[" +
           localized("entity.BrowserTabEntity.cutMark", "Cut here: too large for one answer",
                     "Ends a page text that Navorel cut because the page is too large; the bytes kept follow.") +
           " (" + std::to_string(kept) + " bytes kept)]";
}

std::size_t TabDetailBudget::allowance() const { return std::min(bounds_.memberBytes, left_); }

// Spending more than is left stops at zero instead of wrapping the unsigned count.
void TabDetailBudget::spend(std::size_t bytes) { left_ -= std::min(bytes, left_); }

void TabDetailBudget::spendText(std::string_view text) { spend(jsonStringSize(text)); }

void TabDetailBudget::take(std::string& text, std::string_view member) {
    const std::size_t allowed = allowance();
    // JSON escapes make text larger than its bytes, so the escaped size is what gets compared.
    const std::size_t sent = jsonStringSize(text);
    if (sent <= allowed) {
        spend(sent);
        return;
    }
    const std::size_t total = text.size();
    // The kept prefix fits in allowed minus markRoom escaped bytes, leaving room for the separator
    // and the mark. Example: an allowance of 1000 keeps at most 744 bytes as sent; an allowance of
    // 256 or less keeps nothing and sends only the mark.
    text.resize(jsonStringPrefix(text, allowed > markRoom ? allowed - markRoom : 0).size());
    const std::size_t kept = text.size();
    // The blank line separates the kept text from the mark only when something was kept.
    text += (kept > 0 ? "\n\n" : "") + cutMark(kept);
    text.shrink_to_fit();
    spendText(text);
    boundsLog().notice("Cut the tab's " + std::string(member) + " to " + std::to_string(kept) + " of the " +
                       std::to_string(total) + " bytes read: one answer carries at most " + std::to_string(allowed) +
                       " bytes of it as sent, escapes included");
}

std::string TabDetailBudget::htmlCutForConversion(std::string html) const {
    const std::size_t allowed = allowance();
    if (html.size() <= allowed) return html;
    const std::size_t total = html.size();
    std::string_view kept = utf8Prefix(html, allowed > markRoom ? allowed - markRoom : 0);
    // A tag cut in two would be parsed as text or dropped with what follows.
    if (const auto open = kept.rfind('<'); open != std::string_view::npos) {
        const auto close = kept.rfind('>');
        // Example: a prefix ending in "<p>ab<spa" has its last '<' after its last '>', so it is
        // cut back to "<p>ab".
        if (close == std::string_view::npos || close < open) kept = kept.substr(0, open);
    }
    const std::size_t keptSize = kept.size();
    html.resize(keptSize);
    html += "<p>";
    for (const char c : cutMark(keptSize)) {
        // The mark is escaped as HTML text, so a '<' or '&' in its localized wording shows as
        // written.
        if (c == '<') html += "&lt;";
        else if (c == '&') html += "&amp;";
        else html += c;
    }
    html += "</p>";
    boundsLog().notice("Cut the tab's selection HTML to " + std::to_string(keptSize) + " of the " + std::to_string(total) +
                       " bytes read before converting it: one answer carries at most " + std::to_string(allowed) +
                       " bytes of each conversion");
    return html;
}

} // namespace navorel
