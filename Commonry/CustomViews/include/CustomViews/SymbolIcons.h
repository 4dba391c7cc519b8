#pragma once

#include <QIcon>

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// The user interface names its icons by symbol name ("checkmark.circle").
// Each known name maps to icon-theme names of the freedesktop naming scheme,
// tried in order, and to a fallback that ships with the application, so an
// icon shows even where no icon theme is installed.
struct SymbolIconEntry {
    std::string_view systemName;
    std::vector<std::string_view> themeNames;
};

const std::vector<SymbolIconEntry>& symbolIconTable();

// The theme names for a symbol; empty for a name the table lacks.
std::vector<std::string_view> themeIconNames(std::string_view systemName);

// The themed icon when the current theme has one that renders, else the
// bundled fallback; a null icon for an unknown name.
QIcon symbolIcon(std::string_view systemName);
// The bundled fallback alone.
QIcon bundledSymbolIcon(std::string_view systemName);

} // namespace navorel
