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
    ${CMAKE_SOURCE_DIR}/tests/support/canvas.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/offscreen_buffer_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/drawing_utilities_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/indicator_glyphs_test.cpp)
target_include_directories(row_drawing_test SYSTEM PRIVATE ${QTP_JSON_INCLUDE})

qtp_add_windows_test(NAME server_class_object_test MODULE
  SOURCES ${CMAKE_SOURCE_DIR}/tests/module/server/class_object_test.cpp)

qtp_add_windows_test(NAME plugin_object_test MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/module/plugin/identity_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/plugin/site_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/plugin/persistence_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/plugin/destruction_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/plugin/load_test.cpp)

# The golden pictures are read and written through the stand-in's PNG
# files; the ten thousand paints of the leak test prove something only with
# the stand-in's counts of objects and device contexts.
qtp_add_windows_test(NAME row_painting_test MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/canvas.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/row_painter_test.cpp)

# regsvr32 under Wine on the DLL itself, and a row created through Wine's
# COM by class identifier alone (the probe beside the DLL). Tests that
# register the class take the lock, since they share the prefix's registry.
add_executable(qtp-activation-probe ${CMAKE_SOURCE_DIR}/tests/module/server/activation_probe.cpp)
target_include_directories(qtp-activation-probe PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(qtp-activation-probe PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_libraries(qtp-activation-probe PRIVATE ${QTP_WINDOWS_LIBS})
target_link_options(qtp-activation-probe PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(qtp-activation-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_test(NAME windows_regsvr32
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_regsvr32.sh ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh
    ${QTP_WINE_PREFIX} $<TARGET_FILE:QTP_HomePlugin> ${CMAKE_BINARY_DIR}/regsvr32 $<TARGET_FILE:qtp-activation-probe>)
set_tests_properties(windows_regsvr32 PROPERTIES RESOURCE_LOCK wine_class_registration TIMEOUT 300)

# The colour scheme and the layout on Wine's own XML DOM. Revoking the DOM
# class (scheme_without_dom_test) is the stand-in's own extension.
qtp_add_windows_test(NAME scheme_text_test MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/module/scheme/xml_text_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/scheme/hex_color_test.cpp)
qtp_add_windows_test(NAME scheme_document_test MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/module/scheme/xml_document_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/scheme/color_scheme_test.cpp)
qtp_add_windows_test(NAME plugin_layout_test MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/module/plugin/layout_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/plugin/color_refresh_test.cpp)
# The scheme is named in the prefix's one HKEY_CURRENT_USER.
set_tests_properties(scheme_document_test plugin_layout_test PROPERTIES RESOURCE_LOCK wine_home_scheme)

# Benchmarks of the Windows build, run by hand under Wine beside the Linux
# build's (scripts/bench-side-by-side.sh). Google Benchmark is not built for
# this system: bench/windows/benchmark/benchmark.h stands in for the part of
# its interface that they use.
function(qtp_add_windows_bench NAME)
  add_executable(${NAME} ${ARGN} ${CMAKE_SOURCE_DIR}/bench/windows/main.cpp)
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench/windows ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${NAME} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
  target_link_libraries(${NAME} PRIVATE ${QTP_WINDOWS_LIBS})
  target_link_options(${NAME} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
qtp_add_windows_bench(row_paint_bench ${CMAKE_SOURCE_DIR}/bench/row/row_paint_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/canvas.cpp $<TARGET_OBJECTS:qtp_module_objs> ${QTP_RESOURCE_SCRIPT})
qtp_add_windows_bench(player_commands_bench ${CMAKE_SOURCE_DIR}/bench/windows/player_commands_bench.cpp
  $<TARGET_OBJECTS:qtp_module_objs> ${QTP_RESOURCE_SCRIPT})
add_executable(qtp-bench-player ${CMAKE_SOURCE_DIR}/bench/windows/player_window.cpp)
target_link_libraries(qtp-bench-player PRIVATE user32)
target_link_options(qtp-bench-player PRIVATE -static)
set_target_properties(qtp-bench-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(player_commands_bench qtp-bench-player)

# The pixel differential against the Linux build's emulator, which
# scripts/test.sh builds first (QTP_LINUX_BUILD names its directory).
set(QTP_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "The Linux build, for the pixel differential")
add_test(NAME windows_frames_differential
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_frames.sh ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh
    ${QTP_WINE_PREFIX} ${CMAKE_BINARY_DIR}/bin ${QTP_LINUX_BUILD}/bin ${CMAKE_BINARY_DIR}/frames-differential)
set_tests_properties(windows_frames_differential PROPERTIES TIMEOUT 300
  RESOURCE_LOCK "wine_class_registration;wine_home_scheme")

qtp_add_windows_test(NAME row_restored_font_test MODULE
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/canvas.cpp
    ${CMAKE_SOURCE_DIR}/tests/module/row/restored_font_test.cpp)

# The row under every kind of host, for each command, on Windows time: each
# reset takes its real two seconds.
qtp_add_windows_test(NAME host_personality_test MODULE
  SOURCES ${CMAKE_SOURCE_DIR}/tests/module/row/host_personality_test.cpp)

# COM torn down while a reset thread sleeps, once per command: Wine's COM
# unloads the DLL at CoUninitialize, whatever DllCanUnloadNow answers.
add_executable(qtp-teardown-probe ${CMAKE_SOURCE_DIR}/tests/module/row/teardown_probe.cpp)
target_include_directories(qtp-teardown-probe PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(qtp-teardown-probe PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_libraries(qtp-teardown-probe PRIVATE ${QTP_WINDOWS_LIBS})
target_link_options(qtp-teardown-probe PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(qtp-teardown-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(command Action Right Left)
  add_test(NAME windows_row_teardown_${command} COMMAND qtp-teardown-probe ${command})
  set_tests_properties(windows_row_teardown_${command} PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_class_registration)
endforeach()
