/*
 * Every stored text, whether constructed or set later, passes through
 * trimmingWhitespacesAndNewlines from StringExtensions.
 */
#include "PropertyWrappers/Trimmed.h"

#include "StringExtensions/StringExtensions.h"

namespace navorel {

Trimmed::Trimmed(std::string_view wrappedValue) : value_(trimmingWhitespacesAndNewlines(wrappedValue)) {}

void Trimmed::setWrappedValue(std::string_view newValue) { value_ = trimmingWhitespacesAndNewlines(newValue); }

} // namespace navorel
