#include "Catalog/ActionCatalog.h"

// An action joins the product with its header here and one line below:
//   #include "TabActions/QxNv_Release_CloseTab.h"
//   registry.add<QxNv_Release_CloseTab>();
// and an option enumeration that no parameter uses with
//   registry.addEnum<WindowTitleFilterEnum>();

namespace navorel {

void registerAllActions(ActionRegistry& registry) {
    (void)registry;
}

} // namespace navorel
