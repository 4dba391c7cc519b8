#pragma once

#include <string>
#include <vector>

struct _XDisplay;

namespace navorel {

// A small X window that holds the keyboard focus and records the key
// presses it receives.
class KeyRecorder {
public:
    struct Press {
        unsigned long keysym;
        unsigned state;
    };

    explicit KeyRecorder(const std::string& display);
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    bool isReady() const { return window_ != 0; }

    // The presses of keys other than modifiers, once `count` have arrived
    // or after a few seconds.
    std::vector<Press> presses(std::size_t count);

private:
    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    std::vector<Press> received_;
};

} // namespace navorel
