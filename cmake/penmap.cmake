# Shared build rules: one library per folder, tests beside the code.

set(PENMAP_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(PENMAP_WERROR)
  list(APPEND PENMAP_WARNINGS -Werror)
endif()

if(PENMAP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PENMAP_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The fuzz build: every library instrumented for libFuzzer and the sanitizers; the fuzz
# targets themselves add libFuzzer's main (fuzz/CMakeLists.txt).
if(PENMAP_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The layering, checked by the build: no target has the project folder on its include path.
# Each library has an include root of its own in the build folder that holds only its own
# headers, as links at their paths in the project ("text/strings.h"); a target sees the roots
# of itself and of what it links, so that an include of a layer it does not link fails to
# build.

# penmap_include_root(TARGET SCOPE HEADER...) - TARGET's include root: the HEADERs (paths
# relative to the current source folder, or absolute), made again at every configure.
function(penmap_include_root target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(header IN LISTS ARGN)
    get_filename_component(source ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
    get_filename_component(folder ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The headers of the current source folder (a header added to it makes the build configure
# again).
function(penmap_folder_headers out)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# penmap_library(NAME SOURCES... [DEPS ...] [HEADERS ... | NO_HEADERS]) - a library of the
# project's own code. Its headers are HEADERS, none with NO_HEADERS, else every header of its
# folder.
function(penmap_library name)
  cmake_parse_arguments(ARG "NO_HEADERS" "" "SOURCES;DEPS;HEADERS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT ARG_HEADERS AND NOT ARG_NO_HEADERS)
    penmap_folder_headers(ARG_HEADERS)
  endif()
  penmap_include_root(${name} PUBLIC ${ARG_HEADERS})
  target_compile_options(${name} PRIVATE ${PENMAP_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# penmap_folder_root(TARGET) - a program or a test sees the headers of its own folder too
# (tests/e2e_support.h, bench/drawing.h), besides those of what it links.
function(penmap_folder_root target)
  penmap_folder_headers(headers)
  penmap_include_root(${target} PRIVATE ${headers})
endfunction()

# penmap_layering_test(NAME TARGET OWN STRAY) - a test that holds the layering for TARGET: on
# its include path its own header OWN is found, and STRAY, a header of a layer it does not
# link, is not, so that an include of it fails to build. Only the stray include may fail.
function(penmap_layering_test name target own stray)
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(WRITE ${source} "#include \"${own}\"\n#include \"${stray}\"\n")
  add_test(NAME ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
            "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>" ${source}
    COMMAND_EXPAND_LISTS)
  string(REPLACE "." "\\." own_pattern ${own})
  string(REPLACE "." "\\." stray_pattern ${stray})
  set_tests_properties(${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${stray_pattern}.*(No such file|not found)"
    FAIL_REGULAR_EXPRESSION "${own_pattern}.*(No such file|not found)")
endfunction()

# penmap_test(NAME SOURCES... [DEPS ...] [ENV ...]) - a GoogleTest executable registered with CTest.
# With the tests off it is a target that is never built, so that the folder's settings on it
# still apply.
function(penmap_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  if(NOT PENMAP_TESTS)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  penmap_folder_root(${name})
  target_compile_options(${name} PRIVATE ${PENMAP_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} penmap_testing GTest::gtest GTest::gtest_main)
  # A cross build's tests run under the emulator (Wine): they are listed when ctest runs them,
  # in the test run's own Wine prefix, so that a build never starts Wine in the user's ~/.wine.
  if(CMAKE_CROSSCOMPILING)
    set(discovery_mode PRE_TEST)
  else()
    set(discovery_mode POST_BUILD)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${discovery_mode}
    PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()
