#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The application's own JSON failure. It lives in `navorel::app` because the
// shared basics have an unrelated type of the same name.
namespace navorel::app {

enum class StringError { unableToDecodeJSON };

std::string_view errorTypeName(StringError error);
std::string_view errorCaseName(StringError error);
std::int64_t errorCode(StringError error);
std::string errorDescription(StringError error);
std::string localizedStringResource(StringError error);

} // namespace navorel::app
