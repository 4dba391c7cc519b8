#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <utility>
#include <vector>

namespace navorel {

enum class SortDirection { ascending, descending };

// A list kept in order of one property of its elements: construction and
// every write sort it, stably, so elements with equal keys keep their order.
template <class Element, std::totally_ordered Key>
class Sorted {
public:
    using KeyPath = std::function<Key(const Element&)>;

    Sorted(std::vector<Element> wrappedValue, KeyPath property, SortDirection direction)
        : keyPath_(std::move(property)), direction_(direction) {
        setWrappedValue(std::move(wrappedValue));
    }

    const std::vector<Element>& wrappedValue() const { return array_; }
    operator const std::vector<Element>&() const { return array_; }

    void setWrappedValue(std::vector<Element> newValue) {
        array_ = std::move(newValue);
        std::stable_sort(array_.begin(), array_.end(), [this](const Element& x, const Element& y) {
            return direction_ == SortDirection::ascending ? keyPath_(x) < keyPath_(y) : keyPath_(y) < keyPath_(x);
        });
    }
    Sorted& operator=(std::vector<Element> newValue) {
        setWrappedValue(std::move(newValue));
        return *this;
    }

    // An in-place change (appending, editing), written back sorted.
    template <class F>
    void modify(F&& change) {
        std::vector<Element> changed = std::move(array_);
        std::forward<F>(change)(changed);
        setWrappedValue(std::move(changed));
    }

    SortDirection direction() const { return direction_; }

private:
    std::vector<Element> array_;
    KeyPath keyPath_;
    SortDirection direction_;
};

template <class Element, class Key>
Sorted(std::vector<Element>, Key Element::*, SortDirection) -> Sorted<Element, Key>;

} // namespace navorel
