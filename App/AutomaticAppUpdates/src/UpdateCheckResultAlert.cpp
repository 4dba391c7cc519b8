/*
 * Turns the result of a user's manual update check into a modal alert. An up-to-date result gets
 * an information icon and a title only. An unavailable result gets a warning icon, its own title
 * and a retry message. Both strings come from the localization table, with the English text as
 * fallback.
 */
#include "AutomaticAppUpdates/UpdateCheckResultAlert.h"

#include "Localization/Localization.h"

#include <QMessageBox>

namespace navorel {

std::string updateCheckResultTitle(UpdatePresentationResult result) {
    switch (result) {
    case UpdatePresentationResult::upToDate:
        return localized("update.check.upToDate.title", "Navorel is up to date.",
                         "Update-check alert title shown when the user’s manual check finds no newer Navorel release. "
                         "Navorel remains verbatim.");
    case UpdatePresentationResult::unavailable:
        return localized("update.check.unavailable.title", "Unable to Check for Updates",
                         "Update-check alert title shown when the user’s manual check is unavailable.");
    }
    // Reached only for a value outside the two enum cases, and gives an empty title.
    return {};
}

std::string updateCheckResultMessage(UpdatePresentationResult result) {
    // An up-to-date alert carries no informative text.
    if (result == UpdatePresentationResult::upToDate) return {};
    return localized("update.check.unavailable.message", "Try again later.",
                     "Update-check alert message shown when the user’s manual check is unavailable.");
}

void presentUpdateCheckResult(UpdatePresentationResult result) {
    QMessageBox alert;
    alert.setIcon(result == UpdatePresentationResult::upToDate ? QMessageBox::Information : QMessageBox::Warning);
    alert.setText(QString::fromStdString(updateCheckResultTitle(result)));
    alert.setInformativeText(QString::fromStdString(updateCheckResultMessage(result)));
    // Blocks in a modal loop until the user dismisses the alert.
    alert.exec();
}

} // namespace navorel
