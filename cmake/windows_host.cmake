# The host side of the Windows build: the stand-in player and the home-screen
# emulator's core, from the same sources as the Linux build's, with their
# own per-system files.
# Every source of a program but the other systems' parts: the POSIX file,
# the stand-in's shell names, the SDL window.
function(qtp_windows_sources out folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER _sources EXCLUDE REGEX "(_posix|_linux|_sdl|/registration)\\.cpp$")
  set(${out} ${_sources} PARENT_SCOPE)
endfunction()

set(_player ${CMAKE_SOURCE_DIR}/host/player)
qtp_windows_sources(_player_sources ${_player})
add_executable(qtp-player ${_player_sources})
target_include_directories(qtp-player PRIVATE ${_player} ${CMAKE_SOURCE_DIR})
target_compile_definitions(qtp-player PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
# The log's lines are made valid UTF-8 with the one decoder.
target_link_libraries(qtp-player PRIVATE qtp_contract qtp_utf ${QTP_WINDOWS_LIBS})
target_link_options(qtp-player PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(qtp-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The CE installation cabinet's reader and writer (qtp-home --install, the
# CE build's cabinet tool).
add_subdirectory(${CMAKE_SOURCE_DIR}/host/cabinet ${CMAKE_BINARY_DIR}/host/cabinet)

# The guarded file reads and writes of this system, for the emulator and the
# CE build's cabinet tool.
add_library(qtp_guarded_file_windows STATIC ${CMAKE_SOURCE_DIR}/host/common/guarded_file_windows.cpp)
target_include_directories(qtp_guarded_file_windows PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(qtp_guarded_file_windows PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)

# qtp-home scripted: the core, the Windows system file, no interactive window.
qtp_windows_sources(_home_sources ${CMAKE_SOURCE_DIR}/host/home)
add_executable(qtp-home ${_home_sources} ${CMAKE_SOURCE_DIR}/host/regsvr/module_registration.cpp
  ${CMAKE_SOURCE_DIR}/host/regsvr/module_loader_windows.cpp)
target_include_directories(qtp-home PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(qtp-home PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN QTP_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
target_link_libraries(qtp-home PRIVATE qtp_contract qtp_cabinet qtp_guarded_file_windows ${QTP_WINDOWS_LIBS})
target_link_options(qtp-home PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(qtp-home PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(qtp-home QTP_HomePlugin qtp-player)
