/*
 * Offers two ways to build a RefLink. localizedRefLink shows the translation of the key, and
 * verbatimRefLink shows the given title unchanged. The tests expect each URL to end with "ref="
 * plus the app identifier, placed after any existing query.
 */
#include "MainWindow/MainWindowLinks.h"

#include "Localization/Localization.h"

namespace navorel {

RefLink localizedRefLink(const std::string& key, const std::string& englishDefault, const std::string& address,
                         const std::string& comment) {
    // The title set by the constructor is then replaced with the localized text.
    RefLink link(key, address);
    link.title = localized(key, englishDefault, comment);
    return link;
}

RefLink verbatimRefLink(const std::string& title, const std::string& address) {
    RefLink link(title, address);
    link.title = title;
    return link;
}

} // namespace navorel
