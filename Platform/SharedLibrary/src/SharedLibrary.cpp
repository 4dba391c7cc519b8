#include "SharedLibrary/SharedLibrary.h"

#include <dlfcn.h>

namespace navorel {

namespace {
// dlerror's text belongs to the calling thread and lasts until its next dl call.
std::string loaderReason() {
    const char* reason = dlerror();
    return reason ? reason : "no reason given";
}
} // namespace

std::string SharedLibraryError::message() const { return library + " could not be loaded: " + reason; }

std::expected<SharedLibrary, SharedLibraryError> SharedLibrary::open(const std::string& soname) {
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::unexpected(SharedLibraryError{soname, loaderReason()});
    return SharedLibrary(soname, handle);
}

std::expected<void*, SharedLibraryError> SharedLibrary::findAddress(const char* name) const {
    dlerror(); // a symbol may be null, so only a fresh error tells that it is missing
    void* address = dlsym(handle_, name);
    if (!address) return std::unexpected(SharedLibraryError{soname_, loaderReason()});
    return address;
}

} // namespace navorel
