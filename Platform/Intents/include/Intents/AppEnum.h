#pragma once

#include "Intents/DisplayRepresentation.h"
#include "Intents/LocalizedText.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// One case of an option enumeration: its value, its text raw value and how
// the workflow tool shows it.
template <class E>
struct AppEnumCase {
    E value;
    std::string rawValue;
    DisplayRepresentation display;
};

// An option enumeration is a C++ enumeration with a specialisation of this
// template, declared next to it:
//
//   template <> struct AppEnumDefinition<TabSelectionOption> {
//       static constexpr std::string_view typeName = "TabSelectionOption";
//       static LocalizedText typeDisplayRepresentation();
//       static const std::vector<AppEnumCase<TabSelectionOption>>& allCases();  // declaration order
//   };
template <class E>
struct AppEnumDefinition;

template <class E>
concept AppEnum = requires {
    { AppEnumDefinition<E>::typeName } -> std::convertible_to<std::string_view>;
    { AppEnumDefinition<E>::typeDisplayRepresentation() } -> std::convertible_to<LocalizedText>;
    { AppEnumDefinition<E>::allCases() } -> std::convertible_to<const std::vector<AppEnumCase<E>>&>;
};

template <AppEnum E>
const AppEnumCase<E>& appEnumCase(E value) {
    const auto& cases = AppEnumDefinition<E>::allCases();
    auto it = std::ranges::find(cases, value, &AppEnumCase<E>::value);
    // Every enumerator is listed in its definition; a missing one is a
    // programming error caught by the definition's own tests.
    return it != cases.end() ? *it : cases.front();
}

template <AppEnum E>
const std::string& rawValue(E value) { return appEnumCase(value).rawValue; }

// The case whose raw value is `raw`; none when no case has it.
template <AppEnum E>
std::optional<E> appEnumFromRawValue(std::string_view raw) {
    for (const auto& c : AppEnumDefinition<E>::allCases()) {
        if (c.rawValue == raw) return c.value;
    }
    return std::nullopt;
}

template <AppEnum E>
std::vector<E> appEnumAllValues() {
    std::vector<E> out;
    for (const auto& c : AppEnumDefinition<E>::allCases()) out.push_back(c.value);
    return out;
}

} // namespace navorel
