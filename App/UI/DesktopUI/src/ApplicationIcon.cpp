/*
 * Returns the icon named by the application's identifier from the desktop's icon theme, else the
 * main bundle's SVG resource of that name, else a null icon.
 */
#include "DesktopUI/ApplicationIcon.h"

#include "AppDetails/AppDetails.h"
#include "AppDetails/Bundle.h"

namespace navorel {

QIcon applicationIcon() {
    const QString name = QString::fromStdString(AppDetails::idString());
    if (QIcon themed = QIcon::fromTheme(name); !themed.isNull()) return themed;
    if (const auto drawing = LiveBundle::main().pathForResource(AppDetails::idString() + ".svg")) {
        return QIcon(QString::fromStdString(drawing->string()));
    }
    return {};
}

} // namespace navorel
