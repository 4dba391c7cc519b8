/*
 * Wraps one JavaScriptCore global context so tests can syntax-check or evaluate script text.
 * Script text becomes a JSString that is released automatically. Values and thrown exceptions both
 * come back as UTF-8 text through one conversion helper.
 */
#include "support/JavaScriptContext.h"

#include <memory>
#include <vector>

namespace navorel::testing {

namespace {

// The deleter lets unique_ptr release a JSString with JSStringRelease.
struct StringReleaser {
    void operator()(OpaqueJSString* string) const { JSStringRelease(string); }
};
using String = std::unique_ptr<OpaqueJSString, StringReleaser>;

String makeString(std::string_view text) {
    // The text is copied into a std::string because a string_view need not be null-terminated.
    return String(JSStringCreateWithUTF8CString(std::string(text).c_str()));
}

std::string toText(JSContextRef context, JSValueRef value) {
    // If the value cannot be converted, the result is null and the function returns an empty
    // string.
    const String string(JSValueToStringCopy(context, value, nullptr));
    if (!string) return {};
    // The maximum size includes room for the terminating null.
    std::vector<char> buffer(JSStringGetMaximumUTF8CStringSize(string.get()));
    const auto written = JSStringGetUTF8CString(string.get(), buffer.data(), buffer.size());
    // The written count includes the null, so one byte is dropped. A count of zero means nothing
    // was written.
    return written == 0 ? std::string() : std::string(buffer.data(), written - 1);
}

}  // namespace

JavaScriptContext::JavaScriptContext() : context_(JSGlobalContextCreate(nullptr)) {}

JavaScriptContext::~JavaScriptContext() { JSGlobalContextRelease(context_); }

std::optional<std::string> JavaScriptContext::syntaxError(std::string_view script) {
    const auto source = makeString(script);
    JSValueRef exception = nullptr;
    // Line numbering starts at 1. A failure without an exception value still reports something.
    if (JSCheckScriptSyntax(context_, source.get(), nullptr, 1, &exception)) return std::nullopt;
    return exception ? toText(context_, exception) : std::string("syntax error");
}

std::expected<std::string, std::string> JavaScriptContext::evaluate(std::string_view script) {
    const auto source = makeString(script);
    JSValueRef exception = nullptr;
    // No this object and no source URL are given, so the script runs against the global object.
    const auto value = JSEvaluateScript(context_, source.get(), nullptr, nullptr, 1, &exception);
    if (exception) return std::unexpected(toText(context_, exception));
    return toText(context_, value);
}

}  // namespace navorel::testing
