#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace navorel {

// The one way the application opens links, and the feedback mail. Every
// operation may be called from any thread and reports nothing to its caller.
struct Opening {
    // The maker's general contact address, where feedback mails go.
    static constexpr std::string_view contactAddress = "hello@fernquill.com";

    // Opens `url` with the query item "ref" appended (after any items it
    // already has, an existing "ref" included). Only web, mail and workflow
    // links are handed to the desktop; anything else is logged and dropped.
    static void openURL(std::string_view url, std::string_view ref);
    // With the application's identifier as "ref".
    static void openURL(std::string_view url);

    // Opens a mail to the contact address whose body carries the
    // application's name, version and build, the system version and
    // `additionalMetadata`.
    static void openMail(std::string_view additionalMetadata);

    // The pieces of the feedback mail.
    static std::string feedbackSubject();
    static std::string feedbackBody(std::string_view additionalMetadata);
    static std::string feedbackMailURL(std::string_view additionalMetadata);
};

// Where the module's failure lines go: the system log, category "Opening".
// Tests substitute a sink to observe them.
struct OpeningLogKey {
    using Value = std::function<void(std::string_view errorLine)>;
    static Value liveValue();
    static Value testValue() { return liveValue(); }
};

} // namespace navorel
