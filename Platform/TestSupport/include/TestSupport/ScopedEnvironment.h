#pragma once

#include <map>
#include <optional>
#include <string>

namespace navorel {

// Sets environment variables for a scope and restores them afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // `value` none: the variable is unset.
    void set(const std::string& name, std::optional<std::string> value);

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace navorel
