#pragma once

#include <QPixmap>

namespace navorel {

// Pictures drawn by the application itself until real artwork ships: the
// application icon (a cog wheel on a white surface) and the About tab's
// "made for you" banner.
QPixmap appIconArtwork();
QPixmap madeForYouArtwork();

} // namespace navorel
