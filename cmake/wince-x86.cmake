# Cross toolchain for the Windows CE build of the module: x86 CE 4.20 over
# Debian's mingw-w64 i686 compilers with their desktop headers; the CE-only
# declarations come from wince/ce_declarations.h and the imports from the
# .def files in wince/. The compiler is named here and nowhere else: an ARM
# phone needs an ARM CE compiler's prefix in its place.
set(QTP_WINCE_TOOL_PREFIX i686-w64-mingw32- CACHE STRING "The cross compiler's prefix for the CE build")
set(QTP_WINCE_VERSION 0x420 CACHE STRING "The Windows CE version that the module is built for (_WIN32_WCE)")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The POSIX thread model for the test programs, whose GoogleTest needs its
# threads; the module itself links none of the run-time.
set(CMAKE_C_COMPILER ${QTP_WINCE_TOOL_PREFIX}gcc-posix)
set(CMAKE_CXX_COMPILER ${QTP_WINCE_TOOL_PREFIX}g++-posix)
set(CMAKE_RC_COMPILER ${QTP_WINCE_TOOL_PREFIX}windres)
set(QTP_DLLTOOL_NAME ${QTP_WINCE_TOOL_PREFIX}dlltool)
set(QTP_OBJDUMP_NAME ${QTP_WINCE_TOOL_PREFIX}objdump)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(QTP_WINCE ON)
# No desktop library behind every C link: the CE DLL is linked as C
# (cmake/wince_module.cmake), so a name that the module calls and the .def
# files do not list fails its link instead of coming from a desktop DLL.
set(CMAKE_C_STANDARD_LIBRARIES "")
