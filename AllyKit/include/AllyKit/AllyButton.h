#pragma once

#include "AllyKit/AllyApp.h"
#include "AllyKit/AllyHelpers.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// The handle on one button inside another application's window. Its titles
// are read once, on first use, and kept for the handle's life.
class AllyButton final : public AllyHelpersProtocol {
public:
    // None unless the element is a button.
    static std::shared_ptr<AllyButton> make(std::shared_ptr<AllyApp> app, AXUIElement element);

    const std::shared_ptr<AllyApp>& app() const { return app_; }
    const AXUIElement& element() const override { return element_; }

    // The title, label and description, in this order; empty text for one
    // that cannot be read as text.
    const std::vector<std::string>& possibleTitleValues();
    void setPossibleTitleValues(std::vector<std::string> titles);

    // Read afresh; false when unreadable.
    bool isEnabled() const;
    // The text equals one of the titles.
    bool isTitled(std::string_view title);
    // One of the titles holds the text, canonically equivalent characters
    // matching; an empty text is in no title.
    bool isPartiallyTitled(std::string_view title);
    // The outcome is not reported.
    void click() const;

private:
    AllyButton(std::shared_ptr<AllyApp> app, AXUIElement element) : app_(std::move(app)), element_(std::move(element)) {}

    std::shared_ptr<AllyApp> app_;
    AXUIElement element_;
    std::optional<std::vector<std::string>> titles_;
};

} // namespace navorel
