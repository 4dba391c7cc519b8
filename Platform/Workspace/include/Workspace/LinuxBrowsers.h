#pragma once

#include "BrowserModel/ChromiumBrowserKind.h"

#include <filesystem>
#include <string_view>

namespace navorel {

// The supported browser one of whose desktop entries `desktopID` is.
const ChromiumBrowserKind* linuxBrowserForDesktopID(std::string_view desktopID);

// The supported browser whose command or program `program` is.
const ChromiumBrowserKind* linuxBrowserForProgram(const std::filesystem::path& program);

} // namespace navorel
