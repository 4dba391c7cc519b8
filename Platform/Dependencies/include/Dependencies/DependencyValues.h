#pragma once

#include <any>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace navorel {

// The dependency registry. A dependency client is a key type:
//
//   struct ClockKey {
//       using Value = std::shared_ptr<Clock>;
//       static Value liveValue();   // used by the application
//       static Value testValue();   // used when NAVOREL_IS_RUNNING_TESTS=YES
//   };
//
// `dependency<ClockKey>()` answers the current value, created lazily on first
// lookup; tests replace it for a scope with `DependencyOverride`.
enum class DependencyContext { live, test };

class DependencyValues {
public:
    static DependencyContext context() {
        static const DependencyContext value = [] {
            const char* flag = std::getenv("NAVOREL_IS_RUNNING_TESTS");
            return flag && std::strcmp(flag, "YES") == 0 ? DependencyContext::test : DependencyContext::live;
        }();
        return value;
    }

    template <class Key>
    static typename Key::Value get() {
        auto& self = instance();
        {
            std::lock_guard lock(self.mutex_);
            if (auto it = self.values_.find(typeid(Key)); it != self.values_.end()) {
                return std::any_cast<typename Key::Value>(it->second);
            }
        }
        // Made outside the lock: a value may look up other dependencies while
        // it is being made. When two threads race, the first stored value wins
        // so every caller shares one instance.
        typename Key::Value made = context() == DependencyContext::test ? Key::testValue() : Key::liveValue();
        std::lock_guard lock(self.mutex_);
        auto it = self.values_.try_emplace(typeid(Key), std::any(std::move(made))).first;
        return std::any_cast<typename Key::Value>(it->second);
    }

    template <class Key>
    static void set(typename Key::Value value) {
        auto& self = instance();
        std::lock_guard lock(self.mutex_);
        self.values_[typeid(Key)] = std::any(std::move(value));
    }

    // Forgets the value so the next lookup creates it anew.
    template <class Key>
    static void reset() {
        auto& self = instance();
        std::lock_guard lock(self.mutex_);
        self.values_.erase(typeid(Key));
    }

    template <class Key>
    static bool has() {
        auto& self = instance();
        std::lock_guard lock(self.mutex_);
        return self.values_.contains(typeid(Key));
    }

private:
    static DependencyValues& instance() {
        static DependencyValues values;
        return values;
    }
    std::mutex mutex_;
    std::unordered_map<std::type_index, std::any> values_;
};

template <class Key>
typename Key::Value dependency() { return DependencyValues::get<Key>(); }

// Replaces a dependency for the lifetime of this object, then restores it.
template <class Key>
class DependencyOverride {
public:
    explicit DependencyOverride(typename Key::Value value) : hadValue_(DependencyValues::has<Key>()) {
        if (hadValue_) previous_ = DependencyValues::get<Key>();
        DependencyValues::set<Key>(std::move(value));
    }
    ~DependencyOverride() {
        if (hadValue_) DependencyValues::set<Key>(std::move(previous_));
        else DependencyValues::reset<Key>();
    }
    DependencyOverride(const DependencyOverride&) = delete;
    DependencyOverride& operator=(const DependencyOverride&) = delete;

private:
    bool hadValue_;
    typename Key::Value previous_{};
};

} // namespace navorel
