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

# penmap_library(NAME SOURCES... [DEPS ...]) - a library of the project's own code.
function(penmap_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PENMAP_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# penmap_test(NAME SOURCES... [DEPS ...] [ENV ...]) - a GoogleTest executable registered with CTest.
function(penmap_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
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
