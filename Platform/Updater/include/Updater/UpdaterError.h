#pragma once

#include <string>

namespace navorel {

// Why a check of the update feed ended without a feed to look at.
struct UpdaterError {
    enum class Kind {
        feedAddressRejected, // not https, and not a loopback address
        connectionFailed,
        httpStatus,   // the server answered with a status other than 200
        feedTooLarge, // the feed exceeds the size cap
        timedOut,
        malformedFeed, // not the RSS the updater reads, or it carries a document type
        noUpdateFound, // the feed was read and holds nothing to offer
    };
    Kind kind;
    std::string detail;

    // A sentence for the person who asked for the check.
    std::string message() const;
    // The kind and the detail, for the log: "httpStatus: HTTP 404".
    std::string logText() const;

    bool operator==(const UpdaterError&) const = default;
};

} // namespace navorel
