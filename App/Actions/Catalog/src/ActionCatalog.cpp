/*
 * Fills an action registry with every action type of the product and one option enumeration. It
 * makes one registry.add call per action and one registry.addEnum call. The registry passed in is
 * the only thing changed, and each type is named once, so adding an action means one include and
 * one line here.
 */
#include "Catalog/ActionCatalog.h"

#include "BrowserActions/QxNv_Release_GetBrowserReference.h"
#include "BrowserActions/QxNv_Release_RunAppleScript.h"
#include "ElementActions/QxNv_Release_FocusFormField.h"
#include "ElementActions/QxNv_Release_GetFormFieldValue.h"
#include "ElementActions/QxNv_Release_SetFormFieldValue.h"
#include "ElementActions/QxNv_Release_SetFormFields.h"
#include "ElementActions/QxNv_Release_WaitForElement.h"
#include "KeyActions/QxNv_Release_SimulateNamedKeyPress.h"
#include "KeyActions/QxNv_Release_SimulateTyping.h"
#include "MenuActions/QxNv_Release_GetMenuItemReference.h"
#include "MenuActions/QxNv_Release_SelectMenuItem.h"
#include "MenuActions/QxNv_Release_SelectMenuItemEitherOr.h"
#include "MenuActions/QxNv_Release_TestMenuItemForX.h"
#include "PageActions/QxNv_Release_ClickLink.h"
#include "PageActions/QxNv_Release_RunJavascriptInTab.h"
#include "PageActions/QxNv_Release_ScrollPage.h"
#include "PageActions/SelectorPageActions.h"
#include "TabActions/QxNv_Release_CloseTab.h"
#include "TabActions/QxNv_Release_CreateTab.h"
#include "TabActions/QxNv_Release_FocusTab.h"
#include "TabActions/QxNv_Release_GetDetailsOfTab.h"
#include "TabActions/QxNv_Release_GetListOfTabs.h"
#include "TabActions/QxNv_Release_OpenInTab.h"
#include "TabActions/QxNv_Release_ReloadTab.h"
#include "TabActions/QxNv_Release_WaitForTabToFinishLoading.h"
#include "TabActions/WindowTitleFilterEnum.h"
#include "WindowActions/GivenWindowActions.h"
#include "WindowActions/QxNv_Release_CreateWindow.h"
#include "WindowActions/QxNv_Release_GetFrontmostWindow.h"
#include "WindowActions/QxNv_Release_GetListOfWindows.h"

// An action joins the product with its header here and one line below:
//   #include "TabActions/QxNv_Release_CloseTab.h"
//   registry.add<QxNv_Release_CloseTab>();
// and an option enumeration that no parameter uses with
//   registry.addEnum<WindowTitleFilterEnum>();

namespace navorel {

// Types are added by template argument alone; no action instance is built in this function.
void registerAllActions(ActionRegistry& registry) {
    registry.add<QxNv_Release_CloseTab>();
    registry.add<QxNv_Release_FocusTab>();
    registry.add<QxNv_Release_GetDetailsOfTab>();
    registry.add<QxNv_Release_CreateTab>();
    registry.add<QxNv_Release_GetListOfTabs>();
    registry.add<QxNv_Release_OpenInTab>();
    // QxNv_Release_CloseWindow and QxNv_Release_FocusWindow have no header named after them among
    // the includes, so their declarations are reached through another included header.
    registry.add<QxNv_Release_CloseWindow>();
    registry.add<QxNv_Release_CreateWindow>();
    registry.add<QxNv_Release_FocusWindow>();
    registry.add<QxNv_Release_GetFrontmostWindow>();
    registry.add<QxNv_Release_GetListOfWindows>();
    registry.add<QxNv_Release_ReloadTab>();
    registry.add<QxNv_Release_WaitForTabToFinishLoading>();
    registry.add<QxNv_Release_GetBrowserReference>();
    registry.add<QxNv_Release_RunAppleScript>();
    // QxNv_Release_ClickElement and QxNv_Release_ScrollToElement likewise have no header of their
    // own above and are declared through another included header.
    registry.add<QxNv_Release_ClickElement>();
    registry.add<QxNv_Release_ScrollToElement>();
    registry.add<QxNv_Release_ClickLink>();
    registry.add<QxNv_Release_RunJavascriptInTab>();
    registry.add<QxNv_Release_ScrollPage>();
    registry.add<QxNv_Release_FocusFormField>();
    registry.add<QxNv_Release_GetFormFieldValue>();
    registry.add<QxNv_Release_SetFormFieldValue>();
    registry.add<QxNv_Release_SetFormFields>();
    registry.add<QxNv_Release_WaitForElement>();
    registry.add<QxNv_Release_SimulateNamedKeyPress>();
    registry.add<QxNv_Release_SimulateTyping>();
    registry.add<QxNv_Release_GetMenuItemReference>();
    registry.add<QxNv_Release_SelectMenuItem>();
    registry.add<QxNv_Release_SelectMenuItemEitherOr>();
    registry.add<QxNv_Release_TestMenuItemForX>();
    // Enumerations that no parameter uses are published only through addEnum. Without this line,
    // WindowTitleFilterEnum would not reach the registry through any action.
    registry.addEnum<WindowTitleFilterEnum>();
}

} // namespace navorel
