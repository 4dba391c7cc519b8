#pragma once

#include "SharedLibrary/SharedLibrary.h"

#include <JavaScriptCore/JavaScript.h>

#include <expected>
#include <string>

namespace navorel {

// The JavaScriptCore functions the syntax check calls, named without their
// "JS" prefix. The engine and its own libraries would weigh on every start
// for a check that only some actions make, so it is opened at the first
// check instead.
struct JavaScriptCoreFunctions {
    decltype(&::JSGlobalContextCreate) GlobalContextCreate = nullptr;
    decltype(&::JSGlobalContextRelease) GlobalContextRelease = nullptr;
    decltype(&::JSStringCreateWithCharacters) StringCreateWithCharacters = nullptr;
    decltype(&::JSStringRelease) StringRelease = nullptr;
    decltype(&::JSStringGetMaximumUTF8CStringSize) StringGetMaximumUTF8CStringSize = nullptr;
    decltype(&::JSStringGetUTF8CString) StringGetUTF8CString = nullptr;
    decltype(&::JSCheckScriptSyntax) CheckScriptSyntax = nullptr;
    decltype(&::JSValueToStringCopy) ValueToStringCopy = nullptr;
};

inline constexpr const char* javaScriptCoreSoname = "libjavascriptcoregtk-4.1.so.0";

// Opens the library `soname` and looks up the functions above. The
// program's own copy is javaScriptCoreLibrary(); tests open others.
std::expected<JavaScriptCoreFunctions, SharedLibraryError> openJavaScriptCore(const std::string& soname);

// JavaScriptCore, opened by the first call in the process, whichever thread
// makes it; later calls answer the same functions, or the same error.
const std::expected<JavaScriptCoreFunctions, SharedLibraryError>& javaScriptCoreLibrary();

} // namespace navorel
