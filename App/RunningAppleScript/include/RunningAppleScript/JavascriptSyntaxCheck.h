#pragma once

#include "SharedLibrary/SharedLibrary.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// Checks that `code` parses as the page runs it, as the body of an
// asynchronous function, without running any of it: the engine's exception
// text when it does not, none when it does, and the error when the engine
// (JavaScriptCore) cannot be loaded, so that the check cannot run at all.
// Each thread checks in an engine context of its own, so checks may run on
// any thread.
std::expected<std::optional<std::string>, SharedLibraryError> javascriptSyntaxError(std::string_view code);

} // namespace navorel
