#include "RunningAppleScript/JavascriptSyntaxCheck.h"

#include "RunningAppleScript/JavaScriptCoreLibrary.h"

#include <unicode/unistr.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace navorel {

namespace {
using Context =
    std::unique_ptr<std::remove_pointer_t<JSGlobalContextRef>, decltype(JavaScriptCoreFunctions::GlobalContextRelease)>;
using String = std::unique_ptr<std::remove_pointer_t<JSStringRef>, decltype(JavaScriptCoreFunctions::StringRelease)>;

// Through UTF-16, so that a NUL inside the code does not cut it short.
String makeString(const JavaScriptCoreFunctions& jsc, std::string_view text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return String(jsc.StringCreateWithCharacters(reinterpret_cast<const JSChar*>(unicode.getBuffer()),
                                                 static_cast<size_t>(unicode.length())),
                  jsc.StringRelease);
}

std::string utf8(const JavaScriptCoreFunctions& jsc, JSStringRef string) {
    const size_t capacity = jsc.StringGetMaximumUTF8CStringSize(string);
    std::vector<char> buffer(capacity);
    const size_t written = jsc.StringGetUTF8CString(string, buffer.data(), capacity);
    // The count includes the terminating NUL.
    return written > 0 ? std::string(buffer.data(), written - 1) : std::string();
}
} // namespace

std::expected<std::optional<std::string>, SharedLibraryError> javascriptSyntaxError(std::string_view code) {
    const auto& loaded = javaScriptCoreLibrary();
    if (!loaded) return std::unexpected(loaded.error());
    const JavaScriptCoreFunctions& jsc = *loaded;
    // A context costs far more than a check, and checking runs nothing in
    // it, so each thread keeps one.
    thread_local const Context context(jsc.GlobalContextCreate(nullptr), jsc.GlobalContextRelease);
    // The same asynchronous wrapper the page runs the code in, so that what
    // the page accepts passes (top-level await, a closing line comment) and
    // what it refuses fails; the closing stays on lines of its own.
    std::string wrapped = "(async function() {\n  try {\n    ";
    wrapped += code;
    wrapped += "\n  } catch (error) {\n    return error.toString()\n  }\n})";
    const String script = makeString(jsc, wrapped);

    // Parsing only: code that closes the wrapper early must not get to run
    // here (an endless loop would hang the check).
    JSValueRef exception = nullptr;
    if (jsc.CheckScriptSyntax(context.get(), script.get(), nullptr, 1, &exception)) return std::nullopt;
    if (!exception) return std::string();

    JSValueRef conversionFailure = nullptr;
    const String text(jsc.ValueToStringCopy(context.get(), exception, &conversionFailure), jsc.StringRelease);
    if (!text) return std::string();
    return utf8(jsc, text.get());
}

} // namespace navorel
