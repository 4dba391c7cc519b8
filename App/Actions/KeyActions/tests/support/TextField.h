#pragma once

#include <string>

namespace navorel::testing {

// A text field of a test's own that holds the keyboard focus, with its text
// read back.
class TextField {
public:
    virtual ~TextField() = default;

    // The process whose window holds the field.
    virtual int pid() const = 0;
    virtual std::string text() const = 0;
    // Empties the field and waits until it is empty.
    virtual bool clear() const = 0;

    // Waits until the field holds `expected` or `seconds` have passed, and
    // answers what it holds then.
    std::string waitForText(const std::string& expected, double seconds) const;
};

} // namespace navorel::testing
