# The Linux build of the module: its sources as one object library (linked
# into the module and into unit tests), the resources compiled by our own
# resource compiler, and the module itself, an ELF shared object named
# QTP_HomePlugin.dll.
add_library(qtp_module_objs OBJECT ${QTP_MODULE_SOURCES})
set_target_properties(qtp_module_objs PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(qtp_module_objs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qtp_module_objs PUBLIC ceplatform qtp_contract)

set(QTP_RESOURCE_DATA ${CMAKE_BINARY_DIR}/generated/QTP_HomePlugin_resources.cpp)
add_custom_command(
  OUTPUT ${QTP_RESOURCE_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ceres ${QTP_RESOURCE_SCRIPT} ${QTP_RESOURCE_DATA}
  DEPENDS ceres ${QTP_RESOURCE_SCRIPT} ${CMAKE_SOURCE_DIR}/resources/resource.h ${CMAKE_SOURCE_DIR}/resources/icon.bmp
  COMMENT "Compiling the module's resources")
add_library(qtp_module_resources OBJECT ${QTP_RESOURCE_DATA})
set_target_properties(qtp_module_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(qtp_module_resources PUBLIC ceplatform)

add_library(QTP_HomePlugin SHARED $<TARGET_OBJECTS:qtp_module_objs> $<TARGET_OBJECTS:qtp_module_resources>)
set_target_properties(QTP_HomePlugin PROPERTIES PREFIX "" OUTPUT_NAME "QTP_HomePlugin" SUFFIX ".dll"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_libraries(QTP_HomePlugin PRIVATE ceplatform)
target_link_options(QTP_HomePlugin PRIVATE
  -Wl,-Bsymbolic -Wl,--version-script=${CMAKE_SOURCE_DIR}/server/QTP_HomePlugin.map)
set_property(TARGET QTP_HomePlugin APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/server/QTP_HomePlugin.map)
