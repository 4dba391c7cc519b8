/*
 * Copies a feed item's fields into an update release and derives the two values that have no
 * direct counterpart in the item: the identity and the compatibility flag.
 */
#include "VestibarFeedUpdates/FeedReleaseMapper.h"

namespace navorel {

UpdateRelease FeedReleaseMapper::map(const FeedItem& item) const {
    UpdateRelease release;
    // The download link wins over the release page. Version "2.1" with file link "f" gives the
    // identity "2.1|f"; with neither link the identity is just "2.1".
    const auto& link = item.fileURL ? item.fileURL : item.infoURL;
    release.id = UpdateRelease::ID{link ? item.versionString + "|" + *link : item.versionString};
    release.version = item.versionString;
    release.displayVersion = item.displayVersionString;
    release.publicationDate = item.date;
    // Embedded notes take precedence. The remote address is used only when the item has no
    // description, and with neither the release keeps its default notes.
    if (item.itemDescription) {
        release.releaseNotes = UpdateRelease::ReleaseNotes::embedded(*item.itemDescription, item.itemDescriptionFormat);
    } else if (item.releaseNotesURL) {
        release.releaseNotes = UpdateRelease::ReleaseNotes::remote(*item.releaseNotesURL);
    }
    release.isCritical = item.isCriticalUpdate;
    release.isInformationOnly = item.isInformationOnlyUpdate;
    release.channel = item.channel;
    release.minimumSystemVersion = item.minimumSystemVersion;
    release.maximumSystemVersion = item.maximumSystemVersion;
    // The release is compatible only when all three version checks pass.
    release.isCompatible =
        item.minimumOperatingSystemVersionIsOK && item.maximumOperatingSystemVersionIsOK && item.minimumUpdateVersionIsOK;
    return release;
}

} // namespace navorel
