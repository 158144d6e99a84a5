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
