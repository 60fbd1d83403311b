# What another project links: all the layers as the one shared library Orvex::Maps. It finds the
# resource bundle in ../share/orvex from its own file, so an installation may be moved as a whole.

include(CMakePackageConfigHelpers)

get_property(layers GLOBAL PROPERTY ORVEX_LAYERS)
file(CONFIGURE OUTPUT orvexmaps.cpp CONTENT "")
add_library(orvexmaps SHARED ${PROJECT_BINARY_DIR}/orvexmaps.cpp)
add_library(Orvex::Maps ALIAS orvexmaps)
add_dependencies(orvexmaps orvex_bundle)

target_link_libraries(orvexmaps PRIVATE ${layers})
target_link_options(orvexmaps PRIVATE LINKER:-Bsymbolic-functions)
target_compile_features(orvexmaps INTERFACE cxx_std_20)
target_include_directories(orvexmaps INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)
list(JOIN layers "," layer_list)
set_target_properties(orvexmaps PROPERTIES
    LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${layer_list}"
    EXPORT_NAME Maps
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})

write_basic_package_version_file(OrvexMapsConfigVersion.cmake COMPATIBILITY SameMinorVersion)

install(TARGETS orvexmaps EXPORT OrvexMaps LIBRARY DESTINATION lib)
install(TARGETS orvex-viewer orvex-map-service RUNTIME DESTINATION bin)
install(DIRECTORY include/orvex DESTINATION include)
install(DIRECTORY ${ORVEX_BUNDLE_DIR} DESTINATION share/orvex)
install(EXPORT OrvexMaps NAMESPACE Orvex:: FILE OrvexMapsConfig.cmake DESTINATION lib/cmake/OrvexMaps)
install(FILES ${PROJECT_BINARY_DIR}/OrvexMapsConfigVersion.cmake DESTINATION lib/cmake/OrvexMaps)
