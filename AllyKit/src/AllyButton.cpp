/*
 * Wraps an element with the button role and matches it against a title. The candidate titles are
 * the element's title, label and description; they are read once and cached, or set by the caller
 * instead. Exact matching compares raw strings, while partial matching compares canonical forms by
 * substring.
 */
#include "AllyKit/AllyButton.h"

#include "AllyKit/AllyElement.h"
#include "UnicodeText.h"

#include <algorithm>

namespace navorel {

std::shared_ptr<AllyButton> AllyButton::make(std::shared_ptr<AllyApp> app, AXUIElement element) {
    if (roleOf(element) != kAXButtonRole) return nullptr;
    return std::shared_ptr<AllyButton>(new AllyButton(std::move(app), std::move(element)));
}

const std::vector<std::string>& AllyButton::possibleTitleValues() {
    // The first call performs three attribute reads; later calls return the cache until
    // setPossibleTitleValues replaces it. An unreadable attribute contributes an empty string.
    if (!titles_) titles_ = std::vector<std::string>{titleOf(element_), labelOf(element_), descriptionOf(element_)};
    return *titles_;
}

void AllyButton::setPossibleTitleValues(std::vector<std::string> titles) { titles_ = std::move(titles); }

bool AllyButton::isEnabled() const { return getBoolValue(kAXEnabledAttribute); }

// Byte-for-byte equality with any candidate. An empty title therefore matches a button that has
// any unreadable or empty title source.
bool AllyButton::isTitled(std::string_view title) { return std::ranges::find(possibleTitleValues(), title) != possibleTitleValues().end(); }

bool AllyButton::isPartiallyTitled(std::string_view title) {
    // An empty title is rejected here, because the empty string is a substring of every candidate.
    if (title.empty()) return false;
    const std::string wanted = allykit::canonical(title);
    return std::ranges::any_of(possibleTitleValues(), [&](const std::string& candidate) {
        return allykit::canonical(candidate).find(wanted) != std::string::npos;
    });
}

// The result of the press is discarded, so a failed click is silent.
void AllyButton::click() const { (void)action(element_, kAXPressAction); }

} // namespace navorel
