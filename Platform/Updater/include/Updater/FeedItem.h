#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// One release as the update feed describes it.
struct FeedItem {
    std::string versionString;        // the build version that comparisons use
    std::string displayVersionString; // the version shown to people; the build version when the feed has none
    std::optional<std::string> title;
    std::optional<std::chrono::system_clock::time_point> date;
    std::optional<std::string> itemDescription;
    std::optional<std::string> itemDescriptionFormat;
    std::optional<std::string> releaseNotesURL;
    std::optional<std::string> fileURL; // the download
    std::optional<std::string> infoURL; // the release page
    bool isCriticalUpdate = false;
    bool isInformationOnlyUpdate = false;
    std::optional<std::string> channel;
    std::optional<std::string> minimumSystemVersion;
    std::optional<std::string> maximumSystemVersion;
    std::optional<std::string> minimumUpdateVersion;

    // Worked out against the running system and the installed version when
    // the feed is read.
    bool minimumOperatingSystemVersionIsOK = true;
    bool maximumOperatingSystemVersionIsOK = true;
    bool minimumUpdateVersionIsOK = true;

    // The item that stands for "no update": a delegate answers it to say
    // that nothing in the feed is to be offered.
    static FeedItem empty() { return {}; }
    bool isEmpty() const { return versionString.empty(); }

    bool operator==(const FeedItem&) const = default;
};

struct Feed {
    std::vector<FeedItem> items; // in feed order
};

} // namespace navorel
