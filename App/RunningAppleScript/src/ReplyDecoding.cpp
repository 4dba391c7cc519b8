/*
 * Turns the host's reply to a script run (a list holding a success flag, the browser version and a
 * payload) into the payload text or a run error. parseScriptResult checks the list's length, reads
 * the flag the way an Apple-event descriptor would, and logs a one-line summary. It then either
 * maps the payload's failure code to an AppleScript runtime error, or records the browser version
 * and hands back the text. The helpers describe replies and payloads by kind and size only, so no
 * page contents reach the logs.
 */
#include "RunningAppleScript/Scriptacular.h"

#include "BrowserVersionRecording.h"
#include "ScriptRunLog.h"
#include "StringExtensions/StringExtensions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <source_location>

namespace navorel {

namespace {
// Replies carry page text, page HTML and form values; the logs, which go
// into the support report, get their shape only.
std::string shapeOf(const nlohmann::json& item) {
    // Booleans and numbers carry no page content and are dumped as they are; texts, lists and
    // records give only a byte or item count, so a three-field record logs "record of 3 fields".
    switch (item.type()) {
    case nlohmann::json::value_t::null:
        return "missing value";
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return item.dump();
    case nlohmann::json::value_t::string:
        return "text of " + std::to_string(item.get_ref<const std::string&>().size()) + " bytes";
    case nlohmann::json::value_t::array:
        return "list of " + std::to_string(item.size()) + " items";
    case nlohmann::json::value_t::object:
        return "record of " + std::to_string(item.size()) + " fields";
    default:
        return item.type_name();
    }
}

std::string replyShape(const nlohmann::json& reply) {
    if (!reply.is_array()) return shapeOf(reply);
    std::string shape = shapeOf(reply) + ":";
    // The separator depends on the last character: right after the header's colon it is a space,
    // and after that ", ". So [true,"ab"] gives "list of 2 items: true, text of 2 bytes".
    for (const auto& item : reply) shape += (shape.back() == ':' ? " " : ", ") + shapeOf(item);
    return shape;
}

// The kind of JSON text a payload holds, told by its first character, and
// its size.
std::string payloadShape(std::string_view payload) {
    // Leading blanks are skipped but still counted in the size, so `  {"a":1}` gives "JSON object,
    // 9 bytes". An empty or all-blank payload stays "text".
    const auto first = payload.find_first_not_of(" \t\r\n");
    std::string kind = "text";
    if (first != std::string_view::npos) {
        switch (payload[first]) {
        case '[': kind = "JSON array"; break;
        case '{': kind = "JSON object"; break;
        case '"': kind = "JSON string"; break;
        case 't': case 'f': kind = "JSON Boolean"; break;
        case 'n': kind = "JSON null"; break;
        case '-': case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': kind = "JSON number"; break;
        default: break;
        }
    }
    return kind + ", " + std::to_string(payload.size()) + " bytes";
}

// What an Apple-event descriptor answers when asked for a Boolean.
bool booleanValue(const nlohmann::json& item) {
    if (item.is_boolean()) return item.get<bool>();
    // A nonzero number counts as true, so 2 is true and 0 or 0.0 is false; texts, null, lists and
    // records are false.
    if (item.is_number()) return item.get<double>() != 0.0;
    return false;
}

// What a descriptor answers when asked for text: texts and numbers have one.
std::optional<std::string> textValue(const nlohmann::json& item) {
    if (item.is_string()) return item.get<std::string>();
    // A number becomes its JSON text, so 17 gives "17".
    if (item.is_number()) return item.dump();
    return std::nullopt;
}

// A signed 32-bit failure code, or none when the item holds no such number.
std::optional<std::int32_t> int32Value(const nlohmann::json& item) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (!item.is_number()) return std::nullopt;
    // Unsigned values are read as 64-bit integers and checked against the limit before narrowing,
    // so 3000000000 gives none.
    if (item.is_number_unsigned()) {
        const auto value = item.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(highest)) return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    const double value = item.get<double>();
    // Other numbers go through double: a fraction such as -1728.5 or anything outside the 32-bit
    // range gives none, while -1728 passes.
    if (std::trunc(value) != value || value < lowest || value > highest) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void logFailure(const std::string& message, std::source_location where) {
    diagnosticsLogMessage("🔴 " + message, where);
    scriptacularLog().error(message);
}

ScriptRunError malformedReply(const nlohmann::json& reply, std::source_location where) {
    logFailure("Malformed script result: " + replyShape(reply), where);
    return ScriptacularError::malformedScriptResult;
}
} // namespace

ScriptRunResult<std::string> Scriptacular::parseScriptResult(nlohmann::json reply,
                                                             const TargetContext& targetContext) {
    // A reply that is not a list counts as having no items.
    const std::size_t numberOfItems = reply.is_array() ? reply.size() : 0;
    // With fewer than two items only the count is logged; with exactly two, the whole reply's
    // shape is logged. Both cases answer malformedScriptResult.
    if (numberOfItems < 2) {
        logFailure("resultEventDescriptor.numberOfItems: " + std::to_string(numberOfItems),
                   std::source_location::current());
        return std::unexpected(ScriptacularError::malformedScriptResult);
    }
    if (numberOfItems < 3) return std::unexpected(malformedReply(reply, std::source_location::current()));

    const bool success = booleanValue(reply[0]);
    const nlohmann::json& versionItem = reply[1];
    // This is a mutable reference so that the payload text can be moved out of the reply below.
    nlohmann::json& payloadItem = reply[2];

    std::string payload;
    if (success) {
        // A payload without text (a user's script returning a list, say)
        // cannot be decoded into anything. A text is taken out of the reply:
        // a tab's details are megabytes.
        if (payloadItem.is_string()) {
            payload = std::move(payloadItem.get_ref<std::string&>());
        } else {
            auto text = textValue(payloadItem);
            // Null, lists and records end the run here; a number is turned into its text.
            if (!text) return std::unexpected(malformedReply(reply, std::source_location::current()));
            payload = std::move(*text);
        }
    }

    // On failure the payload item holds the error code, not text, so its shape is logged in place
    // of payloadShape.
    const std::string message = std::string("Success?: ") + (success ? "true" : "false") +
                                ", browser version: " + versionItem.dump() +
                                ", payload: " + (success ? payloadShape(payload) : shapeOf(payloadItem));
    diagnosticsLogMessage(message, std::source_location::current());
    scriptacularLog().info(message);

    if (!success) {
        const auto code = int32Value(payloadItem);
        // A code that is missing, not a whole 32-bit number, or not a known runtime error becomes
        // unknownError.
        const auto error = code ? appleScriptRuntimeErrorFromRawValue(*code) : std::nullopt;
        return std::unexpected(error.value_or(AppleScriptRuntimeError::unknownError));
    }

    // The version is recorded only after a successful run and only when it is non-blank text; a
    // numeric version is recorded as its text.
    if (const auto version = textValue(versionItem); version && !isBlank(*version)) {
        recordBrowserVersion(*version, targetContext);
    }
    return payload;
}

} // namespace navorel
