# The CE installation cabinet, QTP_HomePlugin.cab beside the CE DLL: made at
# build time by qtp-make-cabinet under Wine, which records the DLL's own
# registration (wince/make_cabinet.cpp).
add_executable(qtp-make-cabinet ${CMAKE_SOURCE_DIR}/wince/make_cabinet.cpp)
target_compile_definitions(qtp-make-cabinet PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_libraries(qtp-make-cabinet PRIVATE qtp_cabinet qtp_guarded_file_windows advapi32)
target_link_options(qtp-make-cabinet PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(qtp-make-cabinet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QTP_CABINET ${CMAKE_BINARY_DIR}/bin/QTP_HomePlugin.cab)
set(QTP_CABINET_LAYOUT ${CMAKE_SOURCE_DIR}/samples/home/home.xml)
add_custom_command(OUTPUT ${QTP_CABINET}
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh ${QTP_WINE_PREFIX}
    $<TARGET_FILE:qtp-make-cabinet> $<TARGET_FILE:QTP_HomePlugin> ${QTP_CABINET_LAYOUT} ${QTP_CABINET}
  DEPENDS qtp-make-cabinet QTP_HomePlugin qtp_test_coredll ${QTP_CABINET_LAYOUT}
  COMMENT "The CE installation cabinet QTP_HomePlugin.cab")
add_custom_target(wince_cabinet ALL DEPENDS ${QTP_CABINET})

# Debian's cabextract lists it; its setup file names x86, CE 4.20, the DLL
# in \Windows, the class's server path and the home layout.
add_test(NAME wince_cabinet_contents
  COMMAND ${CMAKE_SOURCE_DIR}/tests/wince/check_cabinet.sh ${QTP_CABINET} $<TARGET_FILE:QTP_HomePlugin>
    ${QTP_CABINET_LAYOUT} ${CMAKE_BINARY_DIR}/cabinet-check)
