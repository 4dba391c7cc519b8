#pragma once

#include "UserDefaults/UserDefaults.h"

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace navorel {

// A value kept in a user-defaults store and shared within the process.
//
// A key type names where the value lives and how it is loaded and saved:
//
//   struct BrowserStatesUserDefaultsKey {
//       using Value = std::map<std::string, BrowserState>;
//       std::string key;
//       std::shared_ptr<UserDefaults> store;
//       std::optional<Value> load() const;   // none: the default applies
//       void save(const Value& value) const;
//   };
//
// `openShared(key, defaultValue)` answers the one in-memory value for that key
// type, key text and store object: it is loaded from the store the first
// time and shared by everyone who opens the same key afterwards, so a change
// made through one handle is seen at once through every other. Changes are
// made under the value's lock and saved after each one. The value does not
// follow writes that bypass it (another process, or the store used directly).
template <class K>
concept SharedValueKey = requires(const K& key, const typename K::Value& value) {
    { key.key } -> std::convertible_to<std::string>;
    { key.store } -> std::convertible_to<std::shared_ptr<UserDefaults>>;
    { key.load() } -> std::same_as<std::optional<typename K::Value>>;
    key.save(value);
};

namespace shared_value_detail {

template <class T>
struct Box {
    struct Delivery {
        std::optional<std::uint64_t> onlyTo;
        T value;
    };

    std::shared_ptr<UserDefaults> store;  // kept alive so its identity is never reused
    std::function<void(const T&)> save;

    std::mutex mutex;
    T value;

    std::mutex deliveryMutex;
    std::deque<Delivery> pending;
    bool delivering = false;
    std::uint64_t nextObserver = 0;
    std::map<std::uint64_t, std::function<void(const T&)>> observers;

    // Hands out queued values one at a time, in the order the changes were
    // made. Whoever finds nobody delivering does the delivering, so an
    // observer may itself change the value without deadlocking.
    void deliver() {
        std::unique_lock lock(deliveryMutex);
        if (delivering) return;
        delivering = true;
        while (!pending.empty()) {
            Delivery next = std::move(pending.front());
            pending.pop_front();
            std::vector<std::function<void(const T&)>> targets;
            if (next.onlyTo) {
                if (auto it = observers.find(*next.onlyTo); it != observers.end()) targets.push_back(it->second);
            } else {
                for (const auto& [id, observer] : observers) targets.push_back(observer);
            }
            lock.unlock();
            for (const auto& observer : targets) observer(next.value);
            lock.lock();
        }
        delivering = false;
    }
};

struct Registry {
    std::mutex mutex;
    std::map<std::tuple<std::type_index, std::string, const UserDefaults*>, std::shared_ptr<void>> boxes;

    static Registry& shared() {
        static Registry registry;
        return registry;
    }
};

} // namespace shared_value_detail

// Ends an observation when destroyed. A delivery already under way on another
// thread may still reach the observer once.
class SharedValueSubscription {
public:
    SharedValueSubscription() = default;
    explicit SharedValueSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~SharedValueSubscription() { cancel(); }
    SharedValueSubscription(SharedValueSubscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    SharedValueSubscription& operator=(SharedValueSubscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    SharedValueSubscription(const SharedValueSubscription&) = delete;
    SharedValueSubscription& operator=(const SharedValueSubscription&) = delete;

    void cancel() {
        if (cancel_) std::exchange(cancel_, {})();
    }

private:
    std::function<void()> cancel_;
};

template <class T>
class SharedValue {
public:
    explicit SharedValue(std::shared_ptr<shared_value_detail::Box<T>> box) : box_(std::move(box)) {}

    T get() const {
        std::lock_guard lock(box_->mutex);
        return box_->value;
    }

    // Changes the value in place under its lock, saves it, then tells the
    // observers. Answers what `change` answers.
    template <class F>
        requires std::invocable<F&, T&>
    std::invoke_result_t<F&, T&> withLock(F&& change) {
        using R = std::invoke_result_t<F&, T&>;
        std::unique_lock lock(box_->mutex);
        if constexpr (std::is_void_v<R>) {
            change(box_->value);
            finishChange(lock);
        } else {
            R result = change(box_->value);
            finishChange(lock);
            return result;
        }
    }

    void set(T value) {
        withLock([&](T& current) { current = std::move(value); });
    }

    // Calls `observer` with the current value at once, then with the value
    // after every change made through this shared value, in change order.
    [[nodiscard]] SharedValueSubscription observe(std::function<void(const T&)> observer) const {
        std::uint64_t id;
        {
            std::lock_guard lock(box_->mutex);
            std::lock_guard delivery(box_->deliveryMutex);
            id = box_->nextObserver++;
            box_->observers.emplace(id, std::move(observer));
            box_->pending.push_back({id, box_->value});
        }
        box_->deliver();
        return SharedValueSubscription([box = box_, id] {
            std::lock_guard delivery(box->deliveryMutex);
            box->observers.erase(id);
        });
    }

private:
    void finishChange(std::unique_lock<std::mutex>& lock) {
        box_->save(box_->value);
        {
            std::lock_guard delivery(box_->deliveryMutex);
            box_->pending.push_back({std::nullopt, box_->value});
        }
        lock.unlock();
        box_->deliver();
    }

    std::shared_ptr<shared_value_detail::Box<T>> box_;
};

template <SharedValueKey Key>
SharedValue<typename Key::Value> openShared(const Key& key, typename Key::Value defaultValue) {
    using T = typename Key::Value;
    using Box = shared_value_detail::Box<T>;
    auto& registry = shared_value_detail::Registry::shared();
    std::lock_guard lock(registry.mutex);
    auto identity = std::make_tuple(std::type_index(typeid(Key)), std::string(key.key),
                                    static_cast<const UserDefaults*>(key.store.get()));
    if (auto it = registry.boxes.find(identity); it != registry.boxes.end())
        return SharedValue<T>(std::static_pointer_cast<Box>(it->second));
    auto box = std::make_shared<Box>();
    box->store = key.store;
    box->save = [key](const T& value) { key.save(value); };
    box->value = key.load().value_or(std::move(defaultValue));
    registry.boxes.emplace(std::move(identity), box);
    return SharedValue<T>(std::move(box));
}

// A plain value stored under its key as it is: text, Boolean, integer,
// number, date or data. A stored value of another kind reads as nothing.
template <class T>
struct AppStorageKey {
    using Value = T;
    std::string key;
    std::shared_ptr<UserDefaults> store;

    std::optional<T> load() const {
        if constexpr (std::is_same_v<T, std::string>) return store->string(key);
        else if constexpr (std::is_same_v<T, bool>) return store->boolean(key);
        else if constexpr (std::is_same_v<T, std::int64_t>) return store->integer(key);
        else if constexpr (std::is_same_v<T, double>) return store->number(key);
        else if constexpr (std::is_same_v<T, DefaultsDate>) return store->date(key);
        else if constexpr (std::is_same_v<T, DefaultsData>) return store->data(key);
        else static_assert(sizeof(T) == 0, "AppStorageKey holds texts, Booleans, integers, numbers, dates or data");
    }

    void save(const T& value) const {
        if constexpr (std::is_same_v<T, DefaultsDate>) store->setDate(key, value);
        else if constexpr (std::is_same_v<T, DefaultsData>) store->setData(key, value);
        else store->set(key, nlohmann::json(value));
    }
};

} // namespace navorel
