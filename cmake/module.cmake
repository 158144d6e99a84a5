# The module's sources, shared by the Linux and the Windows build.
set(QTP_MODULE_DIRS server plugin row scheme player toolkit)
set(QTP_MODULE_SOURCES "")
foreach(dir IN LISTS QTP_MODULE_DIRS)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND QTP_MODULE_SOURCES ${_srcs})
endforeach()
set(QTP_RESOURCE_SCRIPT ${CMAKE_SOURCE_DIR}/resources/QTP_HomePlugin.rc)
set(QTP_MODULE_DEF ${CMAKE_SOURCE_DIR}/server/QTP_HomePlugin.def)
