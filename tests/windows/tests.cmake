# The Windows build's own checks, run under Wine: the DLL registered by
# regsvr32, benchmarks, the pixel differential against the Linux build. The
# portable unit tests come from their folders (qtp_add_test ... PORTABLE).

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

# The emulator's message when the module cannot be loaded: the loader's
# reason in the system's words.
add_test(NAME windows_load_errors
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_load_errors.sh ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh
    ${QTP_WINE_PREFIX} ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/load-errors)
set_tests_properties(windows_load_errors PROPERTIES TIMEOUT 120)

# Benchmarks of the Windows build, run by hand under Wine beside the Linux
# build's (scripts/bench-side-by-side.sh). Google Benchmark is not built for
# this system: bench/windows/benchmark/benchmark.h stands in for the part of
# its interface that they use.
add_library(qtp_windows_bench_main OBJECT ${CMAKE_SOURCE_DIR}/bench/windows/main.cpp)
target_include_directories(qtp_windows_bench_main PRIVATE ${CMAKE_SOURCE_DIR}/bench/windows)
target_compile_definitions(qtp_windows_bench_main PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
function(qtp_add_windows_bench NAME)
  add_executable(${NAME} ${ARGN} $<TARGET_OBJECTS:qtp_windows_bench_main>)
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench/windows ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${NAME} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
  target_link_libraries(${NAME} PRIVATE ${QTP_MODULE_OBJECT_LIBS} ${QTP_WINDOWS_LIBS})
  target_link_options(${NAME} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
qtp_add_windows_bench(row_paint_bench ${CMAKE_SOURCE_DIR}/bench/row/row_paint_bench.cpp
  $<TARGET_OBJECTS:qtp_module_objs> ${QTP_RESOURCE_SCRIPT})
target_link_libraries(row_paint_bench PRIVATE qtp_test_canvas)
qtp_add_windows_bench(player_commands_bench ${CMAKE_SOURCE_DIR}/bench/windows/player_commands_bench.cpp
  $<TARGET_OBJECTS:qtp_module_objs> ${QTP_RESOURCE_SCRIPT})
add_executable(qtp-bench-player ${CMAKE_SOURCE_DIR}/bench/windows/player_window.cpp)
target_link_libraries(qtp-bench-player PRIVATE user32)
target_link_options(qtp-bench-player PRIVATE -static)
set_target_properties(qtp-bench-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(player_commands_bench qtp-bench-player)

# The pixel differential against the Linux build's emulator, which
# scripts/test.sh builds first (QTP_LINUX_BUILD).
add_test(NAME windows_frames_differential
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_frames.sh ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh
    ${QTP_WINE_PREFIX} ${CMAKE_BINARY_DIR}/bin ${QTP_LINUX_BUILD}/bin ${CMAKE_BINARY_DIR}/frames-differential)
set_tests_properties(windows_frames_differential PROPERTIES TIMEOUT 300
  RESOURCE_LOCK "wine_class_registration;wine_home_scheme")

if(QTP_WINCE)
  set_property(TEST windows_regsvr32 windows_frames_differential APPEND PROPERTY ENVIRONMENT "WINEPATH=${QTP_WINCE_WINE_PATH}")
endif()
