#pragma once

#include <string>
#include <string_view>

namespace navorel::testing_support {

// The text an RTF reader shows for a document: escapes resolved, paragraph
// and line breaks as line feeds, tables, field instructions and other
// destinations left out. Enough RTF for round-trip checks, not a full reader.
std::string rtfPlainText(std::string_view rtf);

} // namespace navorel::testing_support
