#pragma once

#include "AttributedText.h"

#include <string>

namespace navorel {

// An RTF document of the text. Every character outside printable ASCII is
// written as a Unicode escape, so the document is plain ASCII whatever the
// text holds.
std::string rtfDocument(const AttributedText& text);

} // namespace navorel
