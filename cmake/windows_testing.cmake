# Tests of the Windows build, run under Wine. GoogleTest is built here with
# the cross compiler from the sources that Debian ships; every test program
# is one CTest test (starting Wine once per test case would cost more than
# the tests), run through tests/windows/wine-run.sh in a Wine prefix of this
# build directory's own.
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
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh ${QTP_WINE_PREFIX})

# qtp_add_windows_test(NAME name SOURCES ... [LIBS ...] [MODULE])
# One GoogleTest program of the Windows build, registered as one test. MODULE
# links the module's objects and its resources into the program, so that the
# program's own handle finds the string table and the icon.
function(qtp_add_windows_test)
  cmake_parse_arguments(T "MODULE" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
  # The module's objects find their system's names first.
  if(T_MODULE)
    target_link_libraries(${T_NAME} PRIVATE ${QTP_MODULE_OBJECT_LIBS})
  endif()
  target_link_libraries(${T_NAME} PRIVATE gtest gtest_main ${T_LIBS} ${QTP_WINDOWS_LIBS})
  target_link_options(${T_NAME} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_MODULE)
    target_sources(${T_NAME} PRIVATE $<TARGET_OBJECTS:qtp_module_objs> ${QTP_RESOURCE_SCRIPT})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QTP_SOURCE_DIR=${CMAKE_SOURCE_DIR};QTP_VECTORS_DIR=${CMAKE_SOURCE_DIR}/tests/vectors;QTP_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# The JSON reader's header alone, for tests that replay recorded answers:
# /usr/include as a whole belongs to the Linux system.
set(QTP_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp is not installed (scripts/deps.sh installs it)")
endif()
file(MAKE_DIRECTORY ${QTP_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${QTP_JSON_INCLUDE}/nlohmann SYMBOLIC)
