# The Windows build's tests, each program run under Wine. The module's unit
# tests are the same sources as the Linux build's; those that need the
# platform stand-in's own extensions (its GDI object count, pixel access,
# PNG files, scaled clock, call observer, registry reopening, desktop
# directory) are the Linux build's only.
qtp_add_windows_test(NAME toolkit_tests MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/module/toolkit/wide_string_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/toolkit/wide_string_format_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/toolkit/wide_string_resource_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/toolkit/allocation_log.cpp)

qtp_add_windows_test(NAME row_drawing_test MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/module/row/canvas.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/offscreen_buffer_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/drawing_utilities_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/indicator_glyphs_test.cpp)
target_include_directories(row_drawing_test SYSTEM PRIVATE ${QTP_JSON_INCLUDE})
