# Third-party libraries, found once for the whole tree. Debian 12 packages only;
# scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(tsl-ordered-map REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets DBus Network)

pkg_check_modules(URIPARSER REQUIRED IMPORTED_TARGET liburiparser)
pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET libcmark-gfm)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(JAVASCRIPTCORE REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET xrandr)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
# GIO's pkg-config file compiles with -pthread, which defines _REENTRANT and
# so keeps the precompiled headers out of its users; its links get
# Threads::Threads instead.
get_target_property(gio_compile_options PkgConfig::GIO INTERFACE_COMPILE_OPTIONS)
list(REMOVE_ITEM gio_compile_options -pthread)
set_target_properties(PkgConfig::GIO PROPERTIES INTERFACE_COMPILE_OPTIONS "${gio_compile_options}")
target_link_libraries(PkgConfig::GIO INTERFACE Threads::Threads)

# libcurl and JavaScriptCore are opened while the program runs, at their first
# use (Platform/SharedLibrary), not linked: with what they depend on they are a
# quarter of the libraries a start would load, for features a start does not
# need. Their users compile against the headers only; scripts/setup installs
# the libraries themselves.
add_library(curl_headers INTERFACE)
target_include_directories(curl_headers INTERFACE $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
add_library(javascriptcore_headers INTERFACE)
target_include_directories(javascriptcore_headers
  INTERFACE $<TARGET_PROPERTY:PkgConfig::JAVASCRIPTCORE,INTERFACE_INCLUDE_DIRECTORIES>)

# cmark-gfm's extensions ship without a pkg-config file on Debian 12.
find_library(CMARK_GFM_EXTENSIONS_LIBRARY cmark-gfm-extensions REQUIRED)
add_library(cmark_gfm_extensions INTERFACE)
target_link_libraries(cmark_gfm_extensions INTERFACE ${CMARK_GFM_EXTENSIONS_LIBRARY} PkgConfig::CMARK_GFM)

include(GoogleTest)
