#include "Keyboard/FakeKeyboardSystem.h"

#include <cstdio>
#include <optional>

namespace navorel {

std::optional<std::u16string> FakeKeyboardLayout::translate(CGKeyCode keyCode, std::uint32_t modifierKeyState) const {
    std::lock_guard lock(mutex_);
    ++translations_;
    auto it = keys_.find({keyCode, modifierKeyState});
    if (it == keys_.end()) return std::nullopt;
    return it->second;
}

int FakeKeyboardLayout::translations() const {
    std::lock_guard lock(mutex_);
    return translations_;
}

std::string FakeKeyboardSystem::Posted::description() const {
    char buffer[64];
    switch (kind) {
    case Kind::pause:
        std::snprintf(buffer, sizeof buffer, "pause %g", seconds);
        return buffer;
    case Kind::key:
        std::snprintf(buffer, sizeof buffer, "%s %u 0x%llx", keyDown ? "down" : "up", unsigned(keyCode),
                      static_cast<unsigned long long>(flags));
        return buffer;
    case Kind::text: {
        std::string out = keyDown ? "text-down" : "text-up";
        for (char16_t unit : units) {
            std::snprintf(buffer, sizeof buffer, " %x", unsigned(unit));
            out += buffer;
        }
        std::snprintf(buffer, sizeof buffer, " 0x%llx", static_cast<unsigned long long>(flags));
        return out + buffer;
    }
    }
    return {};
}

bool FakeKeyboardSystem::record(Posted event) {
    std::lock_guard lock(mutex_);
    if (canCreate_ && !canCreate_(event)) return false;
    posted_.push_back(std::move(event));
    return true;
}

bool FakeKeyboardSystem::canPost() {
    std::lock_guard lock(mutex_);
    return canPost_;
}

std::optional<int> FakeKeyboardSystem::focusedProcess() {
    std::function<std::optional<int>()> focus;
    {
        std::lock_guard lock(mutex_);
        focus = focus_;
    }
    // Called unlocked: the test's answer may look at what was posted.
    return focus ? focus() : std::nullopt;
}

void FakeKeyboardSystem::setFocus(std::function<std::optional<int>()> focusedProcess) {
    std::lock_guard lock(mutex_);
    focus_ = std::move(focusedProcess);
}

void FakeKeyboardSystem::postPress(std::span<const KeyEvent> events) {
    std::size_t press = 0;
    {
        std::lock_guard lock(mutex_);
        press = ++presses_;
    }
    // As the live system does: a text whose key-down could not be made
    // leaves nothing pressed to let go of.
    std::optional<std::u16string> refusedText;
    for (const KeyEvent& event : events) {
        const bool text = event.kind == KeyEvent::Kind::text;
        if (text && !event.keyDown && refusedText == event.units) {
            refusedText.reset();
            continue;
        }
        const bool made = record({text ? Posted::Kind::text : Posted::Kind::key, event.keyDown, event.keyCode,
                                  event.units, event.flags, 0, press});
        if (text && event.keyDown && !made) refusedText = event.units;
    }
}

void FakeKeyboardSystem::pause(double seconds, std::stop_token) {
    record({Posted::Kind::pause, false, 0, {}, 0, seconds});
}

std::optional<KeyboardInputSource> FakeKeyboardSystem::currentKeyboardInputSource() {
    std::lock_guard lock(mutex_);
    return source_;
}

void FakeKeyboardSystem::beginTextRun(std::u16string_view text) {
    std::lock_guard lock(mutex_);
    textRuns_.emplace_back(text);
    ++openTextRuns_;
}

void FakeKeyboardSystem::endTextRun() {
    std::lock_guard lock(mutex_);
    --openTextRuns_;
}

std::vector<std::u16string> FakeKeyboardSystem::textRuns() const {
    std::lock_guard lock(mutex_);
    return textRuns_;
}

int FakeKeyboardSystem::openTextRuns() const {
    std::lock_guard lock(mutex_);
    return openTextRuns_;
}

void FakeKeyboardSystem::setInputSource(std::optional<KeyboardInputSource> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void FakeKeyboardSystem::setCanPost(bool canPost) {
    std::lock_guard lock(mutex_);
    canPost_ = canPost;
}

void FakeKeyboardSystem::setEventFilter(std::function<bool(const Posted&)> canCreate) {
    std::lock_guard lock(mutex_);
    canCreate_ = std::move(canCreate);
}

std::vector<FakeKeyboardSystem::Posted> FakeKeyboardSystem::posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

std::vector<std::string> FakeKeyboardSystem::descriptions() const {
    std::vector<std::string> out;
    for (const auto& event : posted()) out.push_back(event.description());
    return out;
}

std::vector<std::vector<std::string>> FakeKeyboardSystem::presses() const {
    std::vector<std::vector<std::string>> out;
    std::size_t current = 0;
    for (const auto& event : posted()) {
        if (event.press == 0) continue;
        if (event.press != current) out.emplace_back();
        current = event.press;
        out.back().push_back(event.description());
    }
    return out;
}

void FakeKeyboardSystem::clear() {
    std::lock_guard lock(mutex_);
    posted_.clear();
}

} // namespace navorel
