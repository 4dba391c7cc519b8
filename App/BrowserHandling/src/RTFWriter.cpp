#include "RTFWriter.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace navorel {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    auto length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '{': out += "\\{"; continue;
        case '}': out += "\\}"; continue;
        case '\n': out += "\\line "; continue;
        case '\t': out += "\\tab "; continue;
        default: break;
        }
        if (c < 0x20) continue;
        if (c < 0x7F) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // RTF's \u takes a signed 16-bit number; characters beyond the basic
        // plane go as their surrogate pair. The '?' is what readers without
        // Unicode show instead.
        auto appendUnit = [&](uint16_t unit) { out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?"; };
        if (c > 0xFFFF) {
            appendUnit(static_cast<uint16_t>(U16_LEAD(c)));
            appendUnit(static_cast<uint16_t>(U16_TRAIL(c)));
        } else {
            appendUnit(static_cast<uint16_t>(c));
        }
    }
}

// A link address inside the field instruction, where it stands in double
// quotes: everything that could end the quotes or the group is percent-encoded.
void appendAddress(std::string& out, std::string_view address) {
    for (unsigned char c : address) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '{' || c == '}') {
            char encoded[4];
            std::snprintf(encoded, sizeof encoded, "%%%02X", c);
            out += encoded;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

void appendRun(std::string& out, const TextRun& run) {
    const auto& style = run.style;
    auto start = out.size();
    out += "{";
    if (style.bold) out += "\\b";
    if (style.italic) out += "\\i";
    if (style.underline) out += "\\ul";
    if (style.strikethrough) out += "\\strike";
    if (style.monospace) out += "\\f1";
    if (style.superscript) out += "\\super";
    if (style.subscript) out += "\\sub";
    if (style.fontSize != 12) out += "\\fs" + std::to_string(style.fontSize * 2);
    if (style.link) out += "\\cf1";
    // The space ends the last control word; without one it would be text.
    if (out.size() > start + 1) out += " ";
    appendEscaped(out, run.text);
    out += "}";
}

} // namespace

std::optional<std::string> rtfDocument(const AttributedText& text, std::size_t maximumSize) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                      "{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}{\\f1\\fmodern\\fcharset0 Courier;}}\n"
                      "{\\colortbl;\\red0\\green0\\blue238;}\n"
                      "\\f0\\fs24\n";
    for (const auto& paragraph : text.paragraphs) {
        out += "\\pard";
        if (paragraph.leftIndent > 0) out += "\\li" + std::to_string(paragraph.leftIndent * 20);
        out += " ";
        const auto& runs = paragraph.runs;
        for (std::size_t i = 0; i < runs.size();) {
            const auto& link = runs[i].style.link;
            if (!link) {
                appendRun(out, runs[i++]);
                continue;
            }
            // Neighbouring runs of one link form one field.
            out += "{\\field{\\*\\fldinst{HYPERLINK \"";
            appendAddress(out, *link);
            out += "\"}}{\\fldrslt ";
            while (i < runs.size() && sameLink(runs[i].style.link, link)) appendRun(out, runs[i++]);
            out += "}}";
        }
        out += "\\par\n";
        // A paragraph is as large as its markup, but one link's address comes
        // again in each paragraph it spans.
        if (out.size() > maximumSize) return std::nullopt;
    }
    out += "}\n";
    return out;
}

} // namespace navorel
