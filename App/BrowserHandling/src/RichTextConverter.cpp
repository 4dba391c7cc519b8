/*
 * Turns a selection's HTML into an RTF file: the bytes are checked as UTF-8, parsed into a
 * fragment, reduced to attributed text and written as an RTF document bounded by maximumSize. Each
 * failing step logs a notice and yields nothing.
 */
#include "BrowserHandling/RichTextConverter.h"

#include "AttributedTextFromHTML.h"
#include "HTMLFragment.h"
#include "RTFWriter.h"
#include "SelectionTextHelpers.h"

#include "Logging/SystemLog.h"

namespace navorel {

namespace {
const SystemLog& logger() {
    // Built on first use; a function-local static is initialised once, even when several threads
    // call at the same time.
    static const SystemLog log("RichTextConverter");
    return log;
}
} // namespace

std::optional<std::string> convertHTMLToRTF(std::string_view html, std::size_t maximumSize) {
    if (!selection_text::isValidUTF8(html)) {
        logger().notice("Failed to convert HTML string to data");
        return std::nullopt;
    }
    auto fragment = HTMLFragment::parse(html);
    if (!fragment) {
        logger().notice("Error converting HTML to AttributedString: the HTML parser gave no document");
        return std::nullopt;
    }
    const AttributedText text = attributedTextFromHTML(fragment->root());
    // The parsed tree is several times the HTML's size; the text holds all
    // that the document is written from.
    fragment.reset();
    auto document = rtfDocument(text, maximumSize);
    if (!document) {
        logger().notice("Error converting HTML to rich text: the document would be larger than " +
                        std::to_string(maximumSize) + " bytes");
    }
    // Empty when the document passed the size bound; the caller learns only that, and the reason
    // goes to the log.
    return document;
}

std::optional<RichTextFile> makeSelectionRichTextFile(std::string_view html, std::size_t maximumSize) {
    auto data = convertHTMLToRTF(html, maximumSize);
    if (!data) return std::nullopt;
    return RichTextFile{std::move(*data), "selection.rtf", "public.rtf"};
}

} // namespace navorel
