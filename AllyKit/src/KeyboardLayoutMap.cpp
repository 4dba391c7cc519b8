#include "AllyKit/KeyboardLayoutMap.h"

#include "Dependencies/DependencyValues.h"
#include "StringExtensions/StringExtensions.h"
#include "UnicodeText.h"

namespace navorel {

namespace {
// Keys past the ANSI range are never translated.
constexpr CGKeyCode lastTranslatedKeyCode = 127;
} // namespace

const std::shared_ptr<KeyboardLayoutMap>& KeyboardLayoutMap::shared() {
    static const std::shared_ptr<KeyboardLayoutMap> instance(new KeyboardLayoutMap());
    return instance;
}

std::optional<CGKeyCode> KeyboardLayoutMap::keycode(std::string_view character) {
    std::lock_guard guard(lock);
    refreshIfNeeded();
    return lookup(character);
}

void KeyboardLayoutMap::invalidate() {
    std::lock_guard guard(lock);
    cachedInputSourceID.reset();
    characterToKeycode.clear();
}

std::optional<CGKeyCode> KeyboardLayoutMap::lookup(std::string_view character) const {
    auto it = characterToKeycode.find(allykit::canonical(character));
    if (it == characterToKeycode.end()) return std::nullopt;
    return it->second;
}

std::optional<KeyboardInputSource> KeyboardLayoutMap::currentInputSource() {
    return dependency<KeyboardSystemKey>()->currentKeyboardInputSource();
}

void KeyboardLayoutMap::refreshIfNeeded() {
    // No input source at all counts as one without an identifier.
    const auto source = currentInputSource();
    std::optional<std::string> identifier = source ? source->inputSourceID : std::nullopt;
    if (identifier == cachedInputSourceID) return;
    rebuild();
    cachedInputSourceID = std::move(identifier);
}

std::shared_ptr<const KeyboardLayoutData> KeyboardLayoutMap::currentLayoutData() {
    const auto source = currentInputSource();
    return source ? source->unicodeKeyLayoutData : nullptr;
}

void KeyboardLayoutMap::rebuild() {
    characterToKeycode.clear();
    const auto layoutData = currentLayoutData();
    if (!layoutData) return;
    for (CGKeyCode keyCode = 0; keyCode <= lastTranslatedKeyCode; ++keyCode) {
        // Unshifted wins over shifted, and the last key over earlier ones;
        // shifted characters keep the first key that types them.
        if (auto unshifted = character(keyCode, 0, *layoutData)) characterToKeycode[*unshifted] = keyCode;
        if (auto shifted = character(keyCode, shiftModifierKeyState, *layoutData))
            characterToKeycode.try_emplace(*shifted, keyCode);
    }
}

std::optional<std::string> KeyboardLayoutMap::character(CGKeyCode keyCode, std::uint32_t modifierState,
                                                        const KeyboardLayoutData& layoutData) {
    auto units = layoutData.translate(keyCode, modifierState);
    if (!units || units->empty()) return std::nullopt;
    // The layout answers at most four units.
    if (units->size() > 4) units->resize(4);
    const auto typed = navorel::characters(allykit::utf8(*units));
    if (typed.empty()) return std::nullopt;
    return allykit::canonical(typed.front());
}

} // namespace navorel
