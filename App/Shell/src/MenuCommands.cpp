/*
 * Builds the application's three command menus from localised titles, the shell hooks, fixed site
 * links and the contact operation. Links and hooks are wrapped in closures that own copies of what
 * they need, so the returned menus do not refer to the hooks object after this returns. A
 * default-constructed MenuCommand in a list marks a divider.
 */
#include "Shell/MenuCommands.h"

#include "AppDetails/AppDetails.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Localization/Localization.h"
#include "Opening/Opening.h"

#include <QCoreApplication>

namespace navorel {

namespace {

MenuCommand link(std::string title, std::string_view path) {
    // The full address is the site address followed by the path, built once when the menu is made
    // rather than on each click.
    return {std::move(title), [address = std::string(makerWebsite) + std::string(path)] { Opening::openURL(address); }};
}

MenuCommand hook(std::string title, const std::function<void()>& operation) {
    // The hook is copied, so an empty hook gives an item that does nothing, and later changes to
    // the hooks object are not seen.
    return {std::move(title), [operation] {
                if (operation) operation();
            }};
}

} // namespace

void contactAuthor() {
    // Without a shared manager, no report is built and only the mail opens, with an empty
    // argument.
    if (auto manager = DiagnosticsManager::shared()) {
        manager->shareDiagnosticReport();
        return;
    }
    Opening::openMail("");
}

std::vector<CommandMenu> makeMenuCommands(const ShellHooks& hooks) {
    // Besides the update check, the application menu ends with a divider and a quit item that asks
    // Qt's event loop to quit.
    CommandMenu application{
        AppDetails::name(),
        {hook(localized("update.command.check", "Check for Updates \u2026", "Application menu: check for updates"),
              hooks.checkForUpdatesByUser),
         {},
         {localized("ui.command.quit", "Quit " + AppDetails::name(), "Application menu: quit the application"),
          [] { QCoreApplication::quit(); }}}};
    CommandMenu window{localized("ui.command.windowMenu", "Window", "Menu bar: the window menu"),
                       {hook(localized("ui.command.showMainWindow", "Show main window", "Window menu: show the main window"),
                             hooks.showMainWindowOnHome)}};
    CommandMenu help{
        localized("ui.command.helpMenu", "Help", "Menu bar: the help menu"),
        {link(localized("ui.command.website", "Visit website", "Help menu: the maker's website"), "/navorel"),
         link(localized("ui.command.loomvault", "Visit Loomvault", "Help menu: the example library"), "/navorel/actions"),
         link(localized("ui.command.workflowLibrary", "Visit Workflow Library", "Help menu: the workflow library"),
              "/navorel/workflows"),
         {},
         link(localized("ui.command.changelog", "Version history / Changelog", "Help menu: the version history"),
              "/navorel/changes"),
         {},
         {localized("ui.contactAuthor.action", "Contact the author", "Help menu: write to the author with a support report"),
          contactAuthor}}};
    return {std::move(application), std::move(window), std::move(help)};
}

} // namespace navorel
