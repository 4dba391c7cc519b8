/*
 * Builds a link title from the translations and a ref-tagged URL for display, and shows the link
 * as a rich-text label that opens it when activated.
 */
#include "CustomViews/RefLink.h"

#include "AppDetails/AppDetails.h"
#include "Localization/Localization.h"
#include "Opening/Opening.h"
#include "URLExtensions/URLExtensions.h"

namespace navorel {

RefLink::RefLink(std::string titleKey, std::string address)
    : title(localized(titleKey, titleKey)),
      url(addDictionaryAsQueryParameters(address, {{"ref", AppDetails::idString()}})),
      address_(std::move(address)) {}

void RefLink::open() const { Opening::openURL(address_, AppDetails::idString()); }

RefLinkLabel::RefLinkLabel(RefLink link, QWidget* parent) : QLabel(parent), link_(std::move(link)) {
    setTextFormat(Qt::RichText);
    // The href is only a placeholder: activation is handled below, so external opening stays off;
    // the title is HTML-escaped so it shows as text.
    setText(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromStdString(link_.title).toHtmlEscaped()));
    setToolTip(QString::fromStdString(link_.url));
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString&) { link_.open(); });
}

} // namespace navorel
