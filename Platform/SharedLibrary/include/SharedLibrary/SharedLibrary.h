#pragma once

#include <bit>
#include <expected>
#include <string>

namespace navorel {

// Why a library, or a function it should have, could not be had.
struct SharedLibraryError {
    std::string library; // the soname asked for
    std::string reason;  // the dynamic loader's own text

    // "<library> could not be loaded: <reason>", for the log or the person
    // whose feature needed it.
    std::string message() const;

    bool operator==(const SharedLibraryError&) const = default;
};

// A library opened while the program runs rather than linked to it, for the
// large ones that only a few features use: the program then starts without
// loading them and everything they depend on. A library once opened stays
// loaded until the process ends, since the function pointers taken from it
// may be called until then (from other threads, at exit).
class SharedLibrary {
public:
    // Binds every symbol now, so that a library that cannot work fails here
    // rather than at some later call, and keeps its symbols to itself.
    static std::expected<SharedLibrary, SharedLibraryError> open(const std::string& soname);

    // Points `function` at the library's function `name`. Its type comes
    // from the library's own header (decltype(&::name)).
    template <typename Function>
    std::expected<void, SharedLibraryError> find(const char* name, Function*& function) const {
        auto address = findAddress(name);
        if (!address) return std::unexpected(std::move(address.error()));
        function = std::bit_cast<Function*>(*address);
        return {};
    }

private:
    SharedLibrary(std::string soname, void* handle) : soname_(std::move(soname)), handle_(handle) {}
    std::expected<void*, SharedLibraryError> findAddress(const char* name) const;

    std::string soname_;
    void* handle_;
};

} // namespace navorel
