# navorel_module(<target> [DEPS <targets...>] [TEST_DEPS <targets...>])
#   A library from the calling folder: headers under include/<Module>/, sources
#   under src/. A folder without sources becomes a header-only library.
#   Tests under tests/ are picked up by name:
#     *_test.cpp          label unit     (no processes, no network)
#     *_browsertest.cpp   label browser  (a private headless Chromium)
#     *_desktoptest.cpp   label desktop  (Xvfb, D-Bus, accessibility bus)
#   each label becoming one executable <target>_<label>_tests.
function(navorel_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  foreach(label unit browser desktop)
    if(label STREQUAL "unit")
      file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    else()
      file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_${label}test.cpp)
    endif()
    if(tests)
      file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
      navorel_tests(${target}_${label}_tests LABEL ${label}
        SOURCES ${tests} ${support}
        DEPS ${target} ${ARG_TEST_DEPS})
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
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE NAVOREL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # Each browser test starts a Chromium of its own: count it as four
  # processors so a small machine is not flooded with browsers.
  set(processors 1)
  if(ARG_LABEL STREQUAL "browser")
    set(processors 4)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${processors}
               ENVIRONMENT "NAVOREL_IS_RUNNING_TESTS=YES")
endfunction()
