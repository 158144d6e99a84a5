# The CE configuration's own test pieces: the test coredll.dll through which
# the CE DLL runs under Wine, beside the DLL (bin/) and beside the test
# programs (tests/), which find a DLL's imports in their own folder.
add_library(qtp_test_coredll SHARED ${CMAKE_CURRENT_LIST_DIR}/coredll/adapters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coredll/coredll.def)
set_target_properties(qtp_test_coredll PROPERTIES PREFIX "" OUTPUT_NAME coredll SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_compile_definitions(qtp_test_coredll PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_libraries(qtp_test_coredll PRIVATE msimg32 gdi32 user32 advapi32)
target_link_options(qtp_test_coredll PRIVATE -static -static-libgcc -Wl,--enable-stdcall-fixup)
add_custom_command(TARGET qtp_test_coredll POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qtp_test_coredll> ${CMAKE_BINARY_DIR}/tests/)
add_dependencies(QTP_HomePlugin qtp_test_coredll)

# Programs that load the CE DLL from bin/ (regsvr32, COM, the emulator) find
# its coredll.dll on Wine's search path.
string(REPLACE "/" "\\" _bin_windows "Z:${CMAKE_BINARY_DIR}/bin")
set_property(TEST windows_regsvr32 windows_frames_differential APPEND PROPERTY ENVIRONMENT "WINEPATH=${_bin_windows}")
