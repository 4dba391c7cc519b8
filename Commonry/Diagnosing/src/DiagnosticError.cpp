/*
 * Turns a type_info into a readable name by demangling it with the C++ ABI's demangler and
 * removing a leading project namespace.
 */
#include "Diagnosing/DiagnosticError.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace navorel::detail {

std::string diagnosticTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so std::free releases it.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    // If demangling fails, the mangled name is used as it is.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    constexpr std::string_view project = "navorel::";
    // Only a leading prefix is removed; for a name in a nested namespace, the inner namespaces
    // stay.
    if (name.starts_with(project)) name.erase(0, project.size());
    return name;
}

} // namespace navorel::detail
