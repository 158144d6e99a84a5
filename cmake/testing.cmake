# qtp_add_test(NAME name SOURCES ... [STAND_IN_SOURCES ...] [LIBS ...]
#              [MODULE] [PORTABLE] [WINE_LOCK lock ...])
# One GoogleTest program, the one function of both builds. The Linux build
# makes every test, from SOURCES and STAND_IN_SOURCES, and registers each test
# case with CTest; tests run with an in-memory registry and a private desktop
# unless they set their own. The Windows build makes only the PORTABLE ones,
# from SOURCES alone (STAND_IN_SOURCES check the stand-in's own extensions),
# and runs each program as one CTest test under Wine against Wine's own DLLs;
# WINE_LOCK names the resources that its programs share in the prefix (its
# one registry). MODULE links the module's objects and resources into the
# program, for unit tests of the module's own classes.
function(qtp_add_test)
  cmake_parse_arguments(T "MODULE;PORTABLE" "NAME" "SOURCES;STAND_IN_SOURCES;LIBS;WINE_LOCK" ${ARGN})
  if(QTP_WINDOWS_BUILD)
    if(T_PORTABLE)
      _qtp_add_windows_test()
    endif()
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${T_STAND_IN_SOURCES})
  # qtp_utf for the UTF-8 texts of tests/support/wide_text.h.
  target_link_libraries(${T_NAME} PRIVATE ceplatform qtp_contract qtp_utf GTest::gtest GTest::gtest_main ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(T_MODULE)
    target_sources(${T_NAME} PRIVATE $<TARGET_OBJECTS:qtp_module_objs> $<TARGET_OBJECTS:qtp_module_resources>)
    target_include_directories(${T_NAME} PRIVATE $<TARGET_PROPERTY:qtp_module_objs,INTERFACE_INCLUDE_DIRECTORIES>)
    # LoadStringW and GetProcAddress on the program's own handle find its symbols.
    set_target_properties(${T_NAME} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The environment is set on the discovered tests afterwards: through
  # gtest_discover_tests, a list value such as ENVIRONMENT would be split into
  # separate property arguments.
  set(_env "CE_REGISTRY_PATH=:memory:;CE_DESKTOP_DIR=${CMAKE_BINARY_DIR}/test-desktop/${T_NAME};QTP_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QTP_SOURCE_DIR=${CMAKE_SOURCE_DIR};QTP_VECTORS_DIR=${CMAKE_SOURCE_DIR}/tests/vectors")
  set(_env_script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake)
  file(WRITE ${_env_script}
    "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_env_script})
endfunction()

# The Windows build's half of qtp_add_test, in the caller's variables.
macro(_qtp_add_windows_test)
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  # The run-time library's own formatter, as the module's DLL imports it,
  # rather than the compiler's replacement of it.
  target_compile_definitions(${T_NAME} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN __USE_MINGW_ANSI_STDIO=0)
  # The module's objects find their system's names first (in the CE
  # configuration, the test coredll.dll's).
  if(T_MODULE)
    target_link_libraries(${T_NAME} PRIVATE ${QTP_MODULE_OBJECT_LIBS})
  endif()
  target_link_libraries(${T_NAME} PRIVATE qtp_contract gtest gtest_main ${T_LIBS} ${QTP_WINDOWS_LIBS})
  target_link_options(${T_NAME} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_MODULE)
    target_sources(${T_NAME} PRIVATE $<TARGET_OBJECTS:qtp_module_objs> ${QTP_RESOURCE_SCRIPT})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QTP_SOURCE_DIR=${CMAKE_SOURCE_DIR};QTP_VECTORS_DIR=${CMAKE_SOURCE_DIR}/tests/vectors;QTP_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_WINE_LOCK)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_WINE_LOCK}")
  endif()
endmacro()

# qtp_stand_in_only(): the rest of the calling CMakeLists.txt belongs to the
# Linux build alone (a macro, so that its return() leaves the calling file).
macro(qtp_stand_in_only)
  if(QTP_WINDOWS_BUILD)
    return()
  endif()
endmacro()

# qtp_add_test_module(NAME name SOURCES ... DIRECTORY dir [DEFINITIONS ...])
# A DLL that tests load (name.dll in dir), the one function of both builds:
# on Linux a shared object against the stand-in, in the Windows build a DLL
# against the system's own DLLs, exporting its functions by their plain names.
function(qtp_add_test_module)
  cmake_parse_arguments(M "" "NAME;DIRECTORY" "SOURCES;DEFINITIONS" ${ARGN})
  add_library(${M_NAME} MODULE ${M_SOURCES})
  set_target_properties(${M_NAME} PROPERTIES PREFIX "" SUFFIX ".dll" LIBRARY_OUTPUT_DIRECTORY ${M_DIRECTORY})
  target_include_directories(${M_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${M_NAME} PRIVATE ${M_DEFINITIONS})
  if(QTP_WINDOWS_BUILD)
    target_compile_definitions(${M_NAME} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
    target_link_libraries(${M_NAME} PRIVATE ${QTP_WINDOWS_LIBS})
    target_link_options(${M_NAME} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at)
  else()
    target_link_libraries(${M_NAME} PRIVATE ceplatform)
  endif()
endfunction()

# qtp_add_test_program(NAME name SOURCES ...)
# A program that tests start as another process, the one function of both
# builds: on Linux against the stand-in, in the Windows build against the
# system's own DLLs.
function(qtp_add_test_program)
  cmake_parse_arguments(P "" "NAME" "SOURCES" ${ARGN})
  add_executable(${P_NAME} ${P_SOURCES})
  target_include_directories(${P_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(QTP_WINDOWS_BUILD)
    target_compile_definitions(${P_NAME} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
    target_link_libraries(${P_NAME} PRIVATE ${QTP_WINDOWS_LIBS})
    target_link_options(${P_NAME} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    target_link_libraries(${P_NAME} PRIVATE ceplatform)
  endif()
endfunction()
