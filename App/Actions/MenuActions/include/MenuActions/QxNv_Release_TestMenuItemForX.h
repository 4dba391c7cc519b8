#pragma once

#include "Intents/AppIntent.h"
#include "MenuActions/MenuActionFrame.h"

#include <string_view>
#include <vector>

namespace navorel {

// Is Menu Item Enabled?: finds an item that an earlier menu action answered
// again in its application and answers whether it is enabled now. Anything
// that keeps it from finding the item answers false; it never fails.
class QxNv_Release_TestMenuItemForX final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_TestMenuItemForX";

    Parameter<MenuItemEntity> menuItem{menuItemReferenceParameter<MenuItemEntity>()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&menuItem}; }
    std::expected<IntentResult, IntentError> perform() override;
};

} // namespace navorel
