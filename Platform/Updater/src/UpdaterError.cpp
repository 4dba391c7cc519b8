/*
 * Turns an UpdaterError's kind into two texts: a localized sentence for the person and a log line
 * naming the kind with its detail.
 */
#include "Updater/UpdaterError.h"

#include "Localization/Localization.h"

namespace navorel {

// Each kind has a localization key with an English fallback. noUpdateFound yields the up-to-date
// sentence, not an error. A value outside the listed kinds gives an empty string.
std::string UpdaterError::message() const {
    switch (kind) {
    case Kind::feedAddressRejected:
        return localized("updater.error.address", "The update feed's address is not a secure address.");
    case Kind::connectionFailed:
        return localized("updater.error.connection", "The update server could not be reached.");
    case Kind::httpStatus:
        return localized("updater.error.status", "The update server answered with an error.");
    case Kind::feedTooLarge:
        return localized("updater.error.size", "The update feed is too large.");
    case Kind::timedOut:
        return localized("updater.error.timeout", "The update server did not answer in time.");
    case Kind::malformedFeed:
        return localized("updater.error.feed", "The update feed could not be read.");
    case Kind::noUpdateFound:
        return localized("updater.upToDate.text", "You're running the newest version available.");
    }
    return {};
}

// For example, kind timedOut with detail "no answer" gives "timedOut: no answer". With an empty
// detail, the result is just "timedOut".
std::string UpdaterError::logText() const {
    std::string name;
    switch (kind) {
    case Kind::feedAddressRejected: name = "feedAddressRejected"; break;
    case Kind::connectionFailed: name = "connectionFailed"; break;
    case Kind::httpStatus: name = "httpStatus"; break;
    case Kind::feedTooLarge: name = "feedTooLarge"; break;
    case Kind::timedOut: name = "timedOut"; break;
    case Kind::malformedFeed: name = "malformedFeed"; break;
    case Kind::noUpdateFound: name = "noUpdateFound"; break;
    }
    return detail.empty() ? name : name + ": " + detail;
}

} // namespace navorel
