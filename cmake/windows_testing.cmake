# Tests of the Windows build, run under Wine. GoogleTest is built here with
# the cross compiler from the sources that Debian ships; every test program
# (qtp_add_test ... PORTABLE) is one CTest test (starting Wine once per test
# case would cost more than the tests), run through tests/windows/wine-run.sh
# in a Wine prefix of this build directory's own.
set(QTP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the cross compiler")
if(NOT EXISTS ${QTP_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not in ${QTP_GOOGLETEST_SOURCE} (scripts/deps.sh installs them)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${QTP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

find_program(QTP_WINE NAMES wine)
if(NOT QTP_WINE)
  message(FATAL_ERROR "Wine is needed to run the Windows build's tests (scripts/deps.sh installs it)")
endif()
set(QTP_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# The Linux build, whose programs the differential checks compare with.
set(QTP_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "The Linux build, for the differential checks")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh ${QTP_WINE_PREFIX})


# The JSON reader's header alone, for tests that replay recorded answers:
# /usr/include as a whole belongs to the Linux system.
set(QTP_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp is not installed (scripts/deps.sh installs it)")
endif()
file(MAKE_DIRECTORY ${QTP_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${QTP_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QTP_JSON_INCLUDE})
