# GoogleTest built from Debian's source package (googletest: /usr/src/googletest), for a
# cross build that has no GoogleTest of its own target to find. It makes GTest::gtest and
# GTest::gtest_main itself.
set(PENMAP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${PENMAP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
