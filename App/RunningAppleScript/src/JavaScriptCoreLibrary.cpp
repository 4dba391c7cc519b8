#include "RunningAppleScript/JavaScriptCoreLibrary.h"

namespace navorel {

std::expected<JavaScriptCoreFunctions, SharedLibraryError> openJavaScriptCore(const std::string& soname) {
    auto library = SharedLibrary::open(soname);
    if (!library) return std::unexpected(std::move(library.error()));
    JavaScriptCoreFunctions jsc;
    for (auto found : {library->find("JSGlobalContextCreate", jsc.GlobalContextCreate),
                       library->find("JSGlobalContextRelease", jsc.GlobalContextRelease),
                       library->find("JSStringCreateWithCharacters", jsc.StringCreateWithCharacters),
                       library->find("JSStringRelease", jsc.StringRelease),
                       library->find("JSStringGetMaximumUTF8CStringSize", jsc.StringGetMaximumUTF8CStringSize),
                       library->find("JSStringGetUTF8CString", jsc.StringGetUTF8CString),
                       library->find("JSCheckScriptSyntax", jsc.CheckScriptSyntax),
                       library->find("JSValueToStringCopy", jsc.ValueToStringCopy)}) {
        if (!found) return std::unexpected(std::move(found.error()));
    }
    return jsc;
}

const std::expected<JavaScriptCoreFunctions, SharedLibraryError>& javaScriptCoreLibrary() {
    // Never destroyed: each checking thread releases its context when it
    // ends, which may be after the statics are gone. A static's
    // initialisation runs once even when threads race to it.
    static const auto* library =
        new std::expected<JavaScriptCoreFunctions, SharedLibraryError>(openJavaScriptCore(javaScriptCoreSoname));
    return *library;
}

} // namespace navorel
