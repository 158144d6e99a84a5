# The Windows CE configuration of the module (cmake/wince-x86.cmake): the
# module's sources see _WIN32_WCE and UNDER_CE, so every CE branch of
# contract/ce_compat.h is taken, and the CE-only declarations of
# wince/ce_declarations.h. The DLL imports only coredll.dll, ole32.dll and
# oleaut32.dll, through import libraries made here from the .def files in
# wince/; its header says WINDOWSCE 4.20, without the DllCharacteristics
# that CE 4.2 does not know.
string(REGEX REPLACE "^0x([0-9])([0-9][0-9])$" "\\1;\\2" _ce_version "${QTP_WINCE_VERSION}")
list(GET _ce_version 0 QTP_WINCE_MAJOR)
list(GET _ce_version 1 QTP_WINCE_MINOR)
set(QTP_WINCE_DEFINITIONS _WIN32_WCE=${QTP_WINCE_VERSION} UNDER_CE)
set(QTP_WINCE_COMPILE_OPTIONS -include ${CMAKE_SOURCE_DIR}/wince/ce_declarations.h)
target_compile_definitions(qtp_module_objs PUBLIC ${QTP_WINCE_DEFINITIONS})
target_compile_options(qtp_module_objs PUBLIC ${QTP_WINCE_COMPILE_OPTIONS})

set(QTP_WINCE_IMPORT_DEFS "")
set(QTP_MODULE_IMPORT_LIBS "")
foreach(dll coredll ole32 oleaut32)
  set(_def ${CMAKE_SOURCE_DIR}/wince/${dll}.def)
  # -k: the decorated names the compiler calls, imported by their plain names.
  qtp_import_library(wince_${dll} ${_def} ${CMAKE_BINARY_DIR}/wince-lib/lib${dll}_ce.a "CE's ${dll}.dll" -k)
  list(APPEND QTP_WINCE_IMPORT_DEFS ${_def})
  list(APPEND QTP_MODULE_IMPORT_LIBS wince_${dll})
endforeach()
set(QTP_MODULE_LINK_OPTIONS
  -Wl,--subsystem,9:${QTP_WINCE_MAJOR}.${QTP_WINCE_MINOR}
  -Wl,--major-os-version,${QTP_WINCE_MAJOR} -Wl,--minor-os-version,${QTP_WINCE_MINOR}
  -Wl,--disable-dynamicbase -Wl,--disable-nxcompat)
# A desktop program that links the module's objects (a unit test, a
# benchmark) takes their CE names from the test coredll.dll first.
set(QTP_MODULE_OBJECT_LIBS wince_coredll)
# Programs of the tests that load the CE DLL from bin/ (regsvr32, COM, the
# emulator) find its coredll.dll there on Wine's search path.
string(REPLACE "/" "\\" QTP_WINCE_WINE_PATH "Z:${CMAKE_BINARY_DIR}/bin")
# The DLL's link takes the C driver's empty list of standard libraries
# (cmake/wince-x86.cmake), and not the C++ run-time that a C link of C++
# objects would add: its imports are the .def files' alone.
set(QTP_MODULE_LINKER_LANGUAGE C)
set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
