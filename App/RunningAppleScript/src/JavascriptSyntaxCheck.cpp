#include "RunningAppleScript/JavascriptSyntaxCheck.h"

#include <JavaScriptCore/JavaScript.h>
#include <unicode/unistr.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace navorel {

namespace {
struct ContextRelease {
    void operator()(JSGlobalContextRef context) const { JSGlobalContextRelease(context); }
};
struct StringRelease {
    void operator()(JSStringRef string) const { JSStringRelease(string); }
};
using Context = std::unique_ptr<std::remove_pointer_t<JSGlobalContextRef>, ContextRelease>;
using String = std::unique_ptr<std::remove_pointer_t<JSStringRef>, StringRelease>;

// Through UTF-16, so that a NUL inside the code does not cut it short.
String makeString(std::string_view text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return String(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(unicode.getBuffer()),
                                               static_cast<size_t>(unicode.length())));
}

std::string utf8(JSStringRef string) {
    const size_t capacity = JSStringGetMaximumUTF8CStringSize(string);
    std::vector<char> buffer(capacity);
    const size_t written = JSStringGetUTF8CString(string, buffer.data(), capacity);
    // The count includes the terminating NUL.
    return written > 0 ? std::string(buffer.data(), written - 1) : std::string();
}
} // namespace

std::optional<std::string> javascriptSyntaxError(std::string_view code) {
    // A context costs far more than a check, and checking runs nothing in
    // it, so each thread keeps one.
    thread_local const Context context(JSGlobalContextCreate(nullptr));
    // The same asynchronous wrapper the page runs the code in, so that what
    // the page accepts passes (top-level await, a closing line comment) and
    // what it refuses fails; the closing stays on lines of its own.
    std::string wrapped = "(async function() {\n  try {\n    ";
    wrapped += code;
    wrapped += "\n  } catch (error) {\n    return error.toString()\n  }\n})";
    const String script = makeString(wrapped);

    // Parsing only: code that closes the wrapper early must not get to run
    // here (an endless loop would hang the check).
    JSValueRef exception = nullptr;
    if (JSCheckScriptSyntax(context.get(), script.get(), nullptr, 1, &exception)) return std::nullopt;
    if (!exception) return std::string();

    JSValueRef conversionFailure = nullptr;
    const String text(JSValueToStringCopy(context.get(), exception, &conversionFailure));
    if (!text) return std::string();
    return utf8(text.get());
}

} // namespace navorel
