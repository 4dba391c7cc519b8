#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// Checks that `code` parses as the page runs it, as the body of an
// asynchronous function, without running any of it: the engine's exception
// text when it does not, none when it does.
// Each thread checks in an engine context of its own, so checks may run on
// any thread.
std::optional<std::string> javascriptSyntaxError(std::string_view code);

} // namespace navorel
