#include "BrowserHandling/RichTextConverter.h"

#include "AttributedTextFromHTML.h"
#include "HTMLFragment.h"
#include "RTFWriter.h"
#include "SelectionTextHelpers.h"

#include <iostream>

namespace navorel {

std::optional<std::string> convertHTMLToRTF(std::string_view html, std::size_t maximumSize) {
    if (!selection_text::isValidUTF8(html)) {
        std::cout << "Failed to convert HTML string to data" << std::endl;
        return std::nullopt;
    }
    auto fragment = HTMLFragment::parse(html);
    if (!fragment) {
        std::cout << "Error converting HTML to AttributedString: the HTML parser gave no document" << std::endl;
        return std::nullopt;
    }
    const AttributedText text = attributedTextFromHTML(fragment->root());
    // The parsed tree is several times the HTML's size; the text holds all
    // that the document is written from.
    fragment.reset();
    auto document = rtfDocument(text, maximumSize);
    if (!document) {
        std::cout << "Error converting HTML to rich text: the document would be larger than " << maximumSize << " bytes"
                  << std::endl;
    }
    return document;
}

std::optional<RichTextFile> makeSelectionRichTextFile(std::string_view html, std::size_t maximumSize) {
    auto data = convertHTMLToRTF(html, maximumSize);
    if (!data) return std::nullopt;
    return RichTextFile{std::move(*data), "selection.rtf", "public.rtf"};
}

} // namespace navorel
