# The Windows build of the module: a 32-bit PE DLL from the same sources,
# against the real Win32 headers, its resources compiled by windres from the
# same script, the four functions exported by name through the .def file.
# The sources are one object library, linked into the DLL and into the
# Windows builds of the module's unit tests.
enable_language(RC)
add_library(qtp_module_objs OBJECT ${QTP_MODULE_SOURCES})
target_include_directories(qtp_module_objs PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(qtp_module_objs PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(qtp_module_objs PRIVATE -Wall -Wextra -Wno-unused-parameter)
set(QTP_WINDOWS_LIBS ole32 oleaut32 uuid msimg32 gdi32 user32 shell32)

add_library(QTP_HomePlugin SHARED $<TARGET_OBJECTS:qtp_module_objs> ${QTP_RESOURCE_SCRIPT} ${QTP_MODULE_DEF})
set_target_properties(QTP_HomePlugin PROPERTIES PREFIX "" OUTPUT_NAME "QTP_HomePlugin" SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_options(QTP_HomePlugin PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at -Wl,--enable-stdcall-fixup)
target_link_libraries(QTP_HomePlugin PRIVATE ${QTP_WINDOWS_LIBS})

enable_testing()
find_program(QTP_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
add_test(NAME windows_dll_exports
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_exports.sh ${QTP_OBJDUMP} $<TARGET_FILE:QTP_HomePlugin>)
add_test(NAME windows_dll_resources
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_resources.sh ${QTP_OBJDUMP} $<TARGET_FILE:QTP_HomePlugin>)

include(windows_testing)
include(windows_host)
