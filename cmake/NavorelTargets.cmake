# navorel_module(<target> [DEPS <targets...>] [PUBLIC_DEPS <targets...>] [TEST_DEPS <targets...>])
#   A library from the calling folder: headers under include/<Module>/, sources
#   under src/. A folder without sources becomes a header-only library.
#
#   DEPS are private: a module's users do not see them. A module of this tree
#   listed in DEPS whose headers the module's own public headers include is
#   passed on to the module's users all the same (navorel_pass_on_dependencies
#   finds those after every folder is read), so DEPS is all most modules need.
#   PUBLIC_DEPS is for the rest: a third-party library whose headers appear in
#   the module's public headers and whose include folder or definitions users
#   need (Qt, JavaScriptCore). Header-only modules pass everything on.
#
#   Tests under tests/ are picked up by name:
#     *_test.cpp          label unit     (no processes, no network)
#     *_browsertest.cpp   label browser  (a private headless Chromium)
#     *_desktoptest.cpp   label desktop  (Xvfb, D-Bus, accessibility bus)
#   each label becoming one executable <target>_<label>_tests, linked with the
#   module, its DEPS and its TEST_DEPS. Sources under tests/support/ become
#   the object library <target>TestSupport, compiled once for every label and
#   for other modules' tests (list it in their TEST_DEPS); it offers tests/ as
#   include folder, so its headers are included as "support/<Name>.h".
function(navorel_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    navorel_precompile(${target})
    set_property(GLOBAL APPEND PROPERTY NAVOREL_MODULES ${target})
    set_target_properties(${target} PROPERTIES NAVOREL_PRIVATE_DEPS "${ARG_DEPS}")
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  endif()
  set_target_properties(${target} PROPERTIES NAVOREL_MODULE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(test_deps ${target} ${ARG_PUBLIC_DEPS} ${ARG_DEPS} ${ARG_TEST_DEPS})
  if(support)
    # Objects rather than an archive: support files that register with
    # GoogleTest when loaded (global environments, printers) are referenced
    # by nothing, and a linker would leave them out of an archive.
    add_library(${target}TestSupport OBJECT ${support})
    target_include_directories(${target}TestSupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${target}TestSupport PUBLIC ${test_deps} GTest::gtest GTest::gmock)
    target_compile_definitions(${target}TestSupport PRIVATE NAVOREL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    navorel_precompile(${target}TestSupport)
    list(APPEND test_deps ${target}TestSupport)
  endif()

  foreach(label unit browser desktop)
    if(label STREQUAL "unit")
      file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    else()
      file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_${label}test.cpp)
    endif()
    if(tests)
      navorel_tests(${target}_${label}_tests LABEL ${label} SOURCES ${tests} DEPS ${test_deps})
      target_include_directories(${target}_${label}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    endif()
  endforeach()
endfunction()

# navorel_tests(<target> LABEL unit|browser|desktop SOURCES <files...> [DEPS <targets...>])
#   A GoogleTest executable whose tests CTest discovers and labels.
function(navorel_tests target)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  # CTest's limit on one test's wall time, against a test that hangs: the
  # longest take several seconds on an idle machine, and ten times that at a
  # load of several times the processors.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  # GoogleTest's main, but a test whose suite's shared setup failed fails
  # rather than being skipped (Platform/TestMain).
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock PlatformTestMain)
  target_compile_definitions(${target} PRIVATE NAVOREL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  navorel_precompile(${target} TESTS)
  navorel_compile_tests_quickly(${target} ${ARG_SOURCES})
  # Each browser test starts a Chromium of its own: count it as four
  # processors so a small machine is not flooded with browsers.
  set(processors 1)
  if(ARG_LABEL STREQUAL "browser")
    set(processors 4)
  endif()
  # Every test program runs with a home and temporary folder of its own;
  # programs that start browsers and desktops also in a process namespace of
  # their own, where the process list holds only what they started.
  set(own_processes)
  if(ARG_LABEL STREQUAL "browser" OR ARG_LABEL STREQUAL "desktop")
    set(own_processes --own-processes)
  endif()
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
               /bin/sh ${CMAKE_SOURCE_DIR}/cmake/run-test-program.sh ${own_processes})
  # Listing a program's tests starts it as its tests start it, which a busy
  # machine can hold up well past CMake's 5 s for the listing; the run would
  # then stop before any test.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${processors}
               ENVIRONMENT "NAVOREL_IS_RUNNING_TESTS=YES")
endfunction()

# Test sources are half of a cold build's compile time, and most of that is
# the same templates (fixtures, JSON, GoogleTest) instantiated and optimized
# again in every file. So a test program's files are compiled a few at a time
# as one source (a unity build: the shared templates once per batch), and
# with -O1 instead of -O2 in Release, which takes about a third off each
# file; the code under test keeps its own optimization in its library. Names a test file
# keeps to itself must therefore differ from the other test files' of its
# module, even inside an anonymous namespace: a clash does not compile, so it
# cannot pass unnoticed. NAVOREL_UNITY_TESTS=OFF compiles each file alone
# (e.g. to check that each test file includes what it uses).
option(NAVOREL_UNITY_TESTS "Compile each test program's files a few at a time as one source" ON)
set(navorel_test_optimization $<$<CONFIG:Release>:-O1>)

# navorel_compile_tests_quickly(<target> <sources...>)
function(navorel_compile_tests_quickly target)
  target_compile_options(${target} PRIVATE ${navorel_test_optimization})
  if(NOT NAVOREL_UNITY_TESTS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  # g++ warns when a class outside an anonymous namespace derives from one
  # inside it in an included file (a test on a fixture of its own file): an
  # included header would give each includer its own base. Each test file is
  # included in one batch only, so the warning does not apply.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  # Xlib's macros (None, Bool, Status) break whatever a later file of the
  # same batch includes after them: such a file is compiled on its own.
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} xlib REGEX "^[ \t]*#[ \t]*include[ \t]*<X11/")
    if(xlib)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Precompiled headers: the standard library and nlohmann-json (and GoogleTest
# for tests) weigh more than most of our own sources, so they are parsed once
# per build and shared by every target instead of once per source file.
# NAVOREL_PRECOMPILED_HEADERS=OFF builds without them (e.g. to check that each
# file includes what it uses).
option(NAVOREL_PRECOMPILED_HEADERS "Share precompiled standard, JSON and test headers across targets" ON)

set(navorel_precompiled_headers
  <algorithm> <array> <atomic> <charconv> <chrono> <condition_variable> <cstddef> <cstdint> <cstdlib>
  <cstring> <deque> <expected> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional>
  <set> <sstream> <string> <string_view> <system_error> <thread> <unordered_map> <utility> <variant>
  <vector> <nlohmann/json.hpp>)

if(NAVOREL_PRECOMPILED_HEADERS)
  set(navorel_pch_source ${CMAKE_BINARY_DIR}/navorel_pch.cpp)
  file(CONFIGURE OUTPUT ${navorel_pch_source} CONTENT "// Only here to own the shared precompiled headers.\n")
  add_library(NavorelPrecompiled STATIC ${navorel_pch_source})
  target_link_libraries(NavorelPrecompiled PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(NavorelPrecompiled PRIVATE ${navorel_precompiled_headers})

  # Test programs are executables, compiled as position-independent
  # executables rather than library code, except that Qt asks every program
  # that uses it for -fPIC as well. A precompiled header is only taken when
  # these flags match, so the test header and every test program are built
  # with both.
  add_executable(NavorelTestPrecompiled ${navorel_pch_source})
  target_compile_options(NavorelTestPrecompiled PRIVATE -fPIC ${navorel_test_optimization})
  target_link_libraries(NavorelTestPrecompiled PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock
                                                       GTest::gtest_main)
  target_precompile_headers(NavorelTestPrecompiled PRIVATE ${navorel_precompiled_headers}
    <gtest/gtest.h> <gmock/gmock.h>)
endif()

# navorel_precompile(<target> [TESTS])
#   Lets <target> use the shared precompiled headers: a library the library
#   set, a test program (TESTS) the test set.
function(navorel_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT NAVOREL_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARG_TESTS)
    target_precompile_headers(${target} REUSE_FROM NavorelTestPrecompiled)
    target_compile_options(${target} PRIVATE -fPIC)
  else()
    target_precompile_headers(${target} REUSE_FROM NavorelPrecompiled)
  endif()
endfunction()

# navorel_pass_on_dependencies()
#   Called once every module is defined: each private dependency on a module
#   of this tree whose headers a module's public headers include becomes part
#   of the module's interface, since its users cannot compile those headers
#   without it.
function(navorel_pass_on_dependencies)
  get_property(modules GLOBAL PROPERTY NAVOREL_MODULES)
  foreach(module IN LISTS modules)
    get_target_property(module_dir ${module} NAVOREL_MODULE_DIR)
    file(GLOB_RECURSE headers ${module_dir}/include/*.h ${module_dir}/include/*.hpp)
    set(included_folders "")
    foreach(header IN LISTS headers)
      file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*" "\\1" folder "${line}")
        list(APPEND included_folders ${folder})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES included_folders)
    # A public header that starts to include another module's header must
    # pass that module on at the next build, not only after a fresh configure.
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${headers})

    get_target_property(private_deps ${module} NAVOREL_PRIVATE_DEPS)
    foreach(dep IN LISTS private_deps)
      if(NOT TARGET ${dep})
        continue()
      endif()
      get_target_property(dep_dir ${dep} NAVOREL_MODULE_DIR)
      if(NOT dep_dir)
        continue()
      endif()
      file(GLOB dep_folders RELATIVE ${dep_dir}/include ${dep_dir}/include/*)
      foreach(folder IN LISTS dep_folders)
        if(folder IN_LIST included_folders)
          target_link_libraries(${module} INTERFACE ${dep})
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The layers, each a top-level folder, and the layers each may use. A module
# builds on the layers below it and never on one above, so that a lower layer
# can be built, tested and reused without the ones that use it. AllyKit and
# Vestibar are side by side: neither uses the other.
set(navorel_layer_uses_Platform Platform)
set(navorel_layer_uses_Commonry Platform Commonry)
set(navorel_layer_uses_AllyKit Platform Commonry AllyKit)
set(navorel_layer_uses_Vestibar Platform Commonry Vestibar)
set(navorel_layer_uses_App Platform Commonry AllyKit Vestibar App)
set(navorel_layer_uses_tools Platform Commonry AllyKit Vestibar App tools)

# navorel_layer_of(<target> <variable>)
#   The layer a target of this tree belongs to: the top-level folder that
#   defines it. Empty for imported libraries and targets outside the layers.
function(navorel_layer_of target variable)
  set(${variable} "" PARENT_SCOPE)
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source_dir})
  string(REGEX REPLACE "/.*" "" folder "${relative}")
  if(DEFINED navorel_layer_uses_${folder})
    set(${variable} ${folder} PARENT_SCOPE)
  endif()
endfunction()

# navorel_check_layers()
#   Called once every folder is read: refuses to configure while any target
#   of a layer - a module, its test support, its test programs, a program -
#   links a target of a layer it may not use, whether through DEPS,
#   PUBLIC_DEPS, TEST_DEPS or target_link_libraries. A test that needs a
#   higher layer belongs to a module of that layer.
function(navorel_check_layers)
  set(folders ${CMAKE_SOURCE_DIR})
  set(refused "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      navorel_layer_of(${target} layer)
      if(NOT layer)
        continue()
      endif()
      get_target_property(type ${target} TYPE)
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links interface_links)
        # Strip the wrappers that target_link_libraries adds, $<LINK_ONLY:X>.
        string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
        if(NOT TARGET ${link})
          continue()
        endif()
        navorel_layer_of(${link} link_layer)
        if(link_layer AND NOT link_layer IN_LIST navorel_layer_uses_${layer})
          string(JOIN ", " usable ${navorel_layer_uses_${layer}})
          list(APPEND refused "${target} (${layer}) links ${link} (${link_layer}), but ${layer} may use only ${usable}")
        endif()
      endforeach()
    endforeach()
  endwhile()
  if(refused)
    list(REMOVE_DUPLICATES refused)
    list(JOIN refused "\n  " refused)
    message(FATAL_ERROR "Links that run up the layers:\n  ${refused}\n"
                        "Move the code or test that needs the higher layer into a module of that layer.")
  endif()
endfunction()
