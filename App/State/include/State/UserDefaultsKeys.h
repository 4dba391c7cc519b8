#pragma once

#include "State/BrowserState.h"
#include "UserDefaults/SharedValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace navorel {

// The keys of values shared through `openShared`. Two keys with the same
// text and the same store object share one in-memory value, which does not
// follow writes made to the store by others.

// Browser states, stored as a dictionary of identifier to the compact JSON
// text of each state. A stored dictionary with any value that is not text
// is ignored as a whole; single states that do not decode are left out.
struct BrowserStatesUserDefaultsKey {
    using Value = BrowserStates;
    std::string key;
    std::shared_ptr<UserDefaults> store;

    std::optional<Value> load() const;
    void save(const Value& value) const;
};

// A dictionary of texts, stored as it is; a stored dictionary with any
// value that is not text is ignored as a whole.
struct StringDictionaryUserDefaultsKey {
    using Value = std::map<std::string, std::string>;
    std::string key;
    std::shared_ptr<UserDefaults> store;

    std::optional<Value> load() const;
    void save(const Value& value) const;
};

// A signed 64-bit counter; a stored fraction is truncated.
struct Int64UserDefaultsKey {
    using Value = std::int64_t;
    std::string key;
    std::shared_ptr<UserDefaults> store;

    std::optional<Value> load() const;
    void save(const Value& value) const;
};

} // namespace navorel
