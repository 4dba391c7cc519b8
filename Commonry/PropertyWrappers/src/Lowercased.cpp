/*
 * Lowercases every text on both paths, construction and setWrappedValue, through the shared
 * lowercased helper.
 */
#include "PropertyWrappers/Lowercased.h"

#include "StringExtensions/StringExtensions.h"

namespace navorel {

Lowercased::Lowercased(std::string_view wrappedValue) : value_(lowercased(wrappedValue)) {}

void Lowercased::setWrappedValue(std::string_view newValue) { value_ = lowercased(newValue); }

} // namespace navorel
