# The PE builds of the module (desktop Win32, or Windows CE with
# cmake/wince-x86.cmake): a 32-bit DLL from the same sources, against the
# mingw-w64 headers, its resources compiled by windres from the same script,
# the four functions exported by name through the .def file. The sources are
# one object library, linked into the DLL and into the Windows builds of the
# module's unit tests.
#
# The DLL links no C++ run-time (neither libstdc++ nor the thread library):
# the module is compiled without exceptions, RTTI, thread-safe statics and
# unwind tables, and pe/module_runtime.cpp gives it the allocation operators
# on the C heap and its entry point.
enable_language(RC)
set(QTP_LEAN_CXX_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables)
add_library(qtp_module_objs OBJECT ${QTP_MODULE_SOURCES})
target_include_directories(qtp_module_objs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qtp_module_objs PUBLIC qtp_contract)
target_compile_definitions(qtp_module_objs PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(qtp_module_objs PRIVATE -Wall -Wextra -Wno-unused-parameter ${QTP_LEAN_CXX_OPTIONS})
# What the desktop programs of this build link (tests, host programs).
set(QTP_WINDOWS_LIBS ole32 oleaut32 uuid msimg32 gdi32 user32 shell32)

# The binary tools of the toolchain file's compiler (QTP_DLLTOOL_NAME,
# QTP_OBJDUMP_NAME).
find_program(QTP_DLLTOOL_PROGRAM NAMES ${QTP_DLLTOOL_NAME} REQUIRED)
find_program(QTP_OBJDUMP NAMES ${QTP_OBJDUMP_NAME} REQUIRED)

# qtp_import_library(TARGET DEF LIB WHAT [DLLTOOL OPTIONS...]): the imported
# library TARGET, the import library LIB that dlltool makes from the .def
# file DEF at build time; WHAT names it in the build's output.
function(qtp_import_library target def lib what)
  get_filename_component(_folder ${lib} DIRECTORY)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
    COMMAND ${QTP_DLLTOOL_PROGRAM} ${ARGN} -d ${def} -l ${lib}
    DEPENDS ${def}
    COMMENT "Import library of ${what}")
  add_custom_target(${target}_imports DEPENDS ${lib})
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${lib})
  add_dependencies(${target} ${target}_imports)
endfunction()

if(QTP_WINCE)
  include(wince_module)
else()
  # The C run-time functions are msvcrt.dll's, the names that CE's coredll
  # exports as its run-time (the undecorated names of wince/coredll.def),
  # through an import library of those names alone: Debian's msvcrt import
  # library leaves some (ceil, sqrt) to a static library of its run-time.
  set(_ce_def ${CMAKE_SOURCE_DIR}/wince/coredll.def)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_ce_def})
  file(STRINGS ${_ce_def} _ce_lines REGEX "^[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*$")
  set(_crt_def ${CMAKE_BINARY_DIR}/module-lib/msvcrt.def)
  set(_crt_text "LIBRARY msvcrt.dll\nEXPORTS\n")
  foreach(line IN LISTS _ce_lines)
    string(STRIP "${line}" name)
    string(APPEND _crt_text "    ${name}\n")
  endforeach()
  file(WRITE ${_crt_def} "${_crt_text}")
  qtp_import_library(module_msvcrt ${_crt_def} ${CMAKE_BINARY_DIR}/module-lib/libmsvcrt_module.a
    "the module's msvcrt.dll functions")
  set(QTP_MODULE_IMPORT_LIBS ole32 oleaut32 msimg32 gdi32 user32 shell32 advapi32 kernel32 module_msvcrt)
  set(QTP_MODULE_LINK_OPTIONS -Wl,--disable-auto-import)
  set(QTP_MODULE_OBJECT_LIBS "")
endif()

add_library(QTP_HomePlugin SHARED $<TARGET_OBJECTS:qtp_module_objs> ${CMAKE_SOURCE_DIR}/pe/module_runtime.cpp
  ${QTP_RESOURCE_SCRIPT} ${QTP_MODULE_DEF})
set_target_properties(QTP_HomePlugin PROPERTIES PREFIX "" OUTPUT_NAME "QTP_HomePlugin" SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_compile_options(QTP_HomePlugin PRIVATE ${QTP_LEAN_CXX_OPTIONS})
if(QTP_MODULE_LINKER_LANGUAGE)
  set_target_properties(QTP_HomePlugin PROPERTIES LINKER_LANGUAGE ${QTP_MODULE_LINKER_LANGUAGE})
endif()
target_link_options(QTP_HomePlugin PRIVATE -nostdlib -s -Wl,-e,_ModuleEntry@12
  -Wl,--kill-at -Wl,--enable-stdcall-fixup ${QTP_MODULE_LINK_OPTIONS})
# libgcc for the compiler's own helpers (no imports); the interface
# identifiers from libuuid (data only).
target_link_libraries(QTP_HomePlugin PRIVATE ${QTP_MODULE_IMPORT_LIBS} uuid gcc)

enable_testing()
add_test(NAME windows_dll_exports
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_exports.sh ${QTP_OBJDUMP} $<TARGET_FILE:QTP_HomePlugin>)
add_test(NAME windows_dll_resources
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_resources.sh ${QTP_OBJDUMP} $<TARGET_FILE:QTP_HomePlugin>)
# The image: its header, what it imports, its size, and no static
# constructor, thread-local data or exception tables in the module's objects.
if(QTP_WINCE)
  set(_image_kind wince ${QTP_WINCE_IMPORT_DEFS})
else()
  set(_image_kind desktop)
endif()
add_test(NAME windows_dll_image
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_image.sh ${QTP_OBJDUMP} $<TARGET_FILE:QTP_HomePlugin> ${_image_kind}
    --objects $<TARGET_OBJECTS:qtp_module_objs>
  COMMAND_EXPAND_LISTS)

include(windows_testing)
include(windows_host)
if(QTP_WINCE)
  include(wince_cabinet)
endif()
