/*
 * Defines the update feed's release record and the two tagged unions built from it:
 * UpdateAvailability, where checking stands and which release is offered, and UpdateServiceEvent,
 * what a service announces. Each union wraps a std::variant of small case structs. A static
 * factory builds each case, is<Case>() tests for one and as<Case>() reads one. Equality is
 * memberwise through defaulted operators, except for ID, whose equality goes through
 * canonicallyEqual. The std::hash specializations let IDs, notes and releases key unordered
 * containers.
 */
#pragma once

#include "EncodingExtensions/JSONDecoding.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <variant>

namespace navorel {

using VestibarDate = std::chrono::system_clock::time_point;

// Texts of the update model compare as canonically equivalent Unicode (equal
// after NFC) and order by their NFC scalar values.
bool canonicallyEqual(const std::string& a, const std::string& b);
bool canonicallyLess(const std::string& a, const std::string& b);
// Hash under the same canonical view of text; the ID hash below uses it so that hashing follows
// ID's canonical equality rather than byte equality.
std::size_t canonicalHash(const std::string& text);

// One release from the update feed.
struct UpdateRelease {
    // Opaque identity of one feed item; coded as a bare text.
    struct ID {
        // Two IDs whose bytes differ can still compare equal, because == below uses
        // canonicallyEqual instead of string equality.
        std::string rawValue;

        bool operator==(const ID& other) const { return canonicallyEqual(rawValue, other.rawValue); }
    };

    // Holds exactly one of two forms: text carried inside the feed item with an optional format,
    // or a URL to fetch the notes from.
    struct ReleaseNotes {
        struct Embedded {
            std::string content;
            std::optional<std::string> format;
            bool operator==(const Embedded& other) const;
        };
        struct Remote {
            std::string url;
            bool operator==(const Remote& other) const = default;
        };

        std::variant<Embedded, Remote> value;

        // The factories are the short way to build one case, for example ReleaseNotes::remote(url)
        // instead of spelling out the variant.
        static ReleaseNotes embedded(std::string content, std::optional<std::string> format) {
            return {Embedded{std::move(content), std::move(format)}};
        }
        static ReleaseNotes remote(std::string url) { return {Remote{std::move(url)}}; }
        bool operator==(const ReleaseNotes&) const = default;
    };

    ID id;
    std::string version;        // the machine version; the only one that release selection compares
    std::string displayVersion; // the version shown to people
    std::optional<VestibarDate> publicationDate;
    std::optional<ReleaseNotes> releaseNotes;
    bool isCritical = false;
    bool isInformationOnly = false;
    std::optional<std::string> channel; // none: the default channel every user receives
    std::optional<std::string> minimumSystemVersion;
    std::optional<std::string> maximumSystemVersion;
    bool isCompatible = false; // decided by whoever builds the record

    // Declared but not defaulted, so its definition decides which fields take part and how the
    // text fields compare.
    bool operator==(const UpdateRelease& other) const;
};

// The encoder and decoder form a pair for ID; a value that cannot be read back is reported as a
// DecodeError inside the std::expected.
nlohmann::json encodeJSON(const UpdateRelease::ID& id);
template <>
struct JSONValueDecoder<UpdateRelease::ID> {
    static std::expected<UpdateRelease::ID, DecodeError> decode(const nlohmann::json& value);
};

// Records what started a check; it is carried by the Checking case and passed to
// UpdateService::checkForUpdates.
enum class UpdateCheckOrigin { scheduled, userInitiated };

enum class UpdateCheckFailure {
    invalidFeed, // the feed lacks required release information
    unavailable, // checking failed for a temporary or unexplained reason
};

// Where update checking stands and which release is on offer.
struct UpdateAvailability {
    struct Checking {
        UpdateCheckOrigin origin;
        bool operator==(const Checking&) const = default;
    };
    struct UpToDate {
        VestibarDate lastCheckedAt;
        bool operator==(const UpToDate&) const = default;
    };
    struct Installable {
        UpdateRelease release;
        bool operator==(const Installable&) const = default;
    };
    struct Failed {
        UpdateCheckFailure failure;
        bool operator==(const Failed&) const = default;
    };
    struct Disabled {
        bool operator==(const Disabled&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };

    // A default-constructed availability holds Unknown until a factory or an assignment sets a
    // case.
    std::variant<Checking, UpToDate, Installable, Failed, Disabled, Unknown> value = Unknown{};

    static UpdateAvailability checking(UpdateCheckOrigin origin) { return {Checking{origin}}; }
    static UpdateAvailability upToDate(VestibarDate lastCheckedAt) { return {UpToDate{lastCheckedAt}}; }
    static UpdateAvailability installable(UpdateRelease release) { return {Installable{std::move(release)}}; }
    static UpdateAvailability failed(UpdateCheckFailure failure) { return {Failed{failure}}; }
    static UpdateAvailability disabled() { return {Disabled{}}; }
    static UpdateAvailability unknown() { return {Unknown{}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    // Answers a pointer into the variant that is null whenever another case is held, so callers
    // test the pointer before reading the payload.
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    // True exactly when a release is on offer.
    bool isAvailable() const { return is<Installable>(); }

    // Through std::variant, two values are equal only when they hold the same case and that case's
    // payloads are equal.
    bool operator==(const UpdateAvailability&) const = default;
};

// What an update service announces to its listeners.
struct UpdateServiceEvent {
    struct AvailabilityChanged {
        UpdateAvailability availability;
        bool operator==(const AvailabilityChanged&) const = default;
    };
    struct ScheduledUpdateFound {
        UpdateRelease release;
        bool operator==(const ScheduledUpdateFound&) const = default;
    };
    struct AttentionReceived {
        UpdateRelease::ID id;
        bool operator==(const AttentionReceived&) const = default;
    };
    struct SessionFinished {
        bool operator==(const SessionFinished&) const = default;
    };

    // With no initializer, default construction holds the first alternative, AvailabilityChanged,
    // whose availability in turn defaults to Unknown.
    std::variant<AvailabilityChanged, ScheduledUpdateFound, AttentionReceived, SessionFinished> value;

    static UpdateServiceEvent availabilityChanged(UpdateAvailability availability) {
        return {AvailabilityChanged{std::move(availability)}};
    }
    static UpdateServiceEvent scheduledUpdateFound(UpdateRelease release) { return {ScheduledUpdateFound{std::move(release)}}; }
    static UpdateServiceEvent attentionReceived(UpdateRelease::ID id) { return {AttentionReceived{std::move(id)}}; }
    static UpdateServiceEvent sessionFinished() { return {SessionFinished{}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const UpdateServiceEvent&) const = default;
};

} // namespace navorel

// Goes through canonicalHash so that it agrees with ID's canonical operator==, which unordered
// containers require.
template <>
struct std::hash<navorel::UpdateRelease::ID> {
    std::size_t operator()(const navorel::UpdateRelease::ID& id) const noexcept { return navorel::canonicalHash(id.rawValue); }
};

template <>
struct std::hash<navorel::UpdateRelease::ReleaseNotes> {
    std::size_t operator()(const navorel::UpdateRelease::ReleaseNotes& notes) const noexcept;
};

// Declared here and defined elsewhere; it needs to agree with UpdateRelease's own operator==.
template <>
struct std::hash<navorel::UpdateRelease> {
    std::size_t operator()(const navorel::UpdateRelease& release) const noexcept;
};
