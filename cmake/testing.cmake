# qtp_add_test(NAME name SOURCES ... [LIBS ...] [MODULE])
# One GoogleTest executable; every test is registered with CTest. MODULE links
# the module's objects and resources into the executable, for unit tests of
# the module's own classes. Tests run with an in-memory registry and a
# private desktop unless they set their own.
function(qtp_add_test)
  cmake_parse_arguments(T "MODULE" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ceplatform GTest::gtest GTest::gtest_main ${T_LIBS})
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
