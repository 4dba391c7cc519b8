#pragma once

#include "Vestibar/VestibarConfiguration.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

namespace navorel {

// Names one changelog; two summaries with the same checksum are the same
// changelog (`id`) even when their titles differ.
struct ChangelogSummary {
    std::string version;
    std::string title;
    std::string checksum;

    const std::string& id() const { return checksum; }
    bool operator==(const ChangelogSummary&) const = default;
};

// Failures of loading the changelog besides the file's own read failure,
// which arrives as the system's error code.
enum class ChangelogDocumentError { invalidUTF8 = 1 };

const std::error_category& changelogDocumentErrorCategory();
std::error_code make_error_code(ChangelogDocumentError error);

// The shipped changelog, its HTML comments removed, identified by the
// SHA-256 of the remaining text (64 lower-case hexadecimal digits).
struct ChangelogDocument {
    std::string version;
    std::string title;
    std::string markdown;
    std::string checksum;

    ChangelogSummary summary() const { return {version, title, checksum}; }
    bool operator==(const ChangelogDocument&) const = default;

    // Reads the whole file, which must be UTF-8. A read failure comes back as
    // the system's error; bytes that are not UTF-8 as
    // ChangelogDocumentError::invalidUTF8.
    static std::expected<ChangelogDocument, std::error_code> load(const std::filesystem::path& url, std::string version,
                                                                  std::string title);
};

// Drops the HTML comments that the changelog's authors leave for each other,
// together with the lines and blanks that only held them.
std::string strippingHTMLComments(std::string_view text);

struct ChangelogStatus {
    struct Unread {
        ChangelogSummary summary;
        bool operator==(const Unread&) const = default;
    };
    struct Presented {
        ChangelogSummary summary;
        bool operator==(const Presented&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    struct Current {
        bool operator==(const Current&) const = default;
    };

    std::variant<Unread, Presented, Unavailable, Current> value = Unavailable{};

    static ChangelogStatus unread(ChangelogSummary summary) { return {Unread{std::move(summary)}}; }
    static ChangelogStatus presented(ChangelogSummary summary) { return {Presented{std::move(summary)}}; }
    static ChangelogStatus unavailable() { return {Unavailable{}}; }
    static ChangelogStatus current() { return {Current{}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const ChangelogStatus&) const = default;
};

struct ChangelogEvaluation {
    ChangelogStatus status;
    bool shouldPresent = false;

    bool operator==(const ChangelogEvaluation&) const = default;
};

// Whether the shipped changelog is new to the user and may be shown on this
// launch. A document without any last-seen checksum counts as current, so a
// fresh installation does not greet the user with its changelog.
struct ChangelogPolicy {
    ChangelogEvaluation evaluate(const std::optional<ChangelogDocument>& document,
                                 const std::optional<std::string>& readChecksum, LaunchContext context,
                                 bool presentsOnRestoredLaunch) const;
};

} // namespace navorel

template <>
struct std::is_error_code_enum<navorel::ChangelogDocumentError> : std::true_type {};

template <>
struct std::hash<navorel::ChangelogSummary> {
    std::size_t operator()(const navorel::ChangelogSummary& summary) const noexcept;
};
