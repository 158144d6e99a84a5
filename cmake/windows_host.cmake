# The host side of the Windows build: the stand-in player and the home-screen
# emulator's core, from the same sources as the Linux build's, with their
# own per-system files.
set(_player ${CMAKE_SOURCE_DIR}/host/player)
add_executable(qtp-player
  ${_player}/main.cpp ${_player}/options.cpp ${_player}/player.cpp ${_player}/player_window.cpp
  ${_player}/playlist.cpp ${_player}/report.cpp ${_player}/single_instance.cpp ${_player}/system_windows.cpp)
target_include_directories(qtp-player PRIVATE ${_player} ${CMAKE_SOURCE_DIR})
target_compile_definitions(qtp-player PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_libraries(qtp-player PRIVATE ${QTP_WINDOWS_LIBS})
target_link_options(qtp-player PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(qtp-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# qtp-home scripted: the core, the Windows system file, no interactive window.
set(_home ${CMAKE_SOURCE_DIR}/host/home)
add_executable(qtp-home
  ${_home}/dom.cpp ${_home}/frames.cpp ${_home}/home_screen.cpp ${_home}/key_script.cpp ${_home}/layout.cpp
  ${_home}/options.cpp ${_home}/player_log.cpp ${_home}/row_cache.cpp ${_home}/row_site.cpp
  ${_home}/scheme_colors.cpp ${_home}/surface.cpp ${_home}/trace.cpp ${_home}/main.cpp
  ${_home}/host_system_windows.cpp ${_home}/interactive_none.cpp
  ${CMAKE_SOURCE_DIR}/host/regsvr/module_registration.cpp)
target_include_directories(qtp-home PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(qtp-home PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN QTP_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
target_link_libraries(qtp-home PRIVATE ${QTP_WINDOWS_LIBS})
target_link_options(qtp-home PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(qtp-home PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(qtp-home QTP_HomePlugin qtp-player)
