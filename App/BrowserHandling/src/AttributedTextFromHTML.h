#pragma once

#include "AttributedText.h"

#include <gumbo.h>

namespace navorel {

// Lays out a parsed fragment the way a browser shows it, as far as plain
// rich text can hold it: blocks become paragraphs, white space collapses
// outside preformatted text, list items get their bullet or number, and
// emphasis, code and links become run attributes. What a page never shows
// as text (scripts, styles, templates, embedded graphics) is left out.
AttributedText attributedTextFromHTML(const GumboNode& root);

} // namespace navorel
