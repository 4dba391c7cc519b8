#pragma once

#include "AttributedText.h"

#include <cstddef>
#include <optional>
#include <string>

namespace navorel {

// An RTF document of the text. Every character outside printable ASCII is
// written as a Unicode escape, so the document is plain ASCII whatever the
// text holds. Nothing when the document would be larger than `maximumSize`
// bytes.
std::optional<std::string> rtfDocument(const AttributedText& text, std::size_t maximumSize);

} // namespace navorel
