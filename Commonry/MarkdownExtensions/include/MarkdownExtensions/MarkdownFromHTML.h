#pragma once

#include <string>
#include <string_view>

namespace navorel {

// HTML from elsewhere as Markdown, so that it is shown only through the
// Markdown renderer and its safe mode, which drops raw HTML, empties
// addresses that could run code or name local files and turns images into
// links. Reading the HTML loads nothing it names.
std::string markdownFromHTML(std::string_view html);

} // namespace navorel
