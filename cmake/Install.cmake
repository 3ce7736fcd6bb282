# What `cmake --install` lays down: the library, its headers, a CMake package and a pkg-config file.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS kv_demux_mp2 EXPORT kv_demux_mp2 INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/kv_demux TYPE INCLUDE)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kv_demux_mp2)
install(EXPORT kv_demux_mp2 NAMESPACE kv_demux_mp2:: FILE kv_demux_mp2Config.cmake DESTINATION ${package_dir})
write_basic_package_version_file(kv_demux_mp2ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kv_demux_mp2ConfigVersion.cmake DESTINATION ${package_dir})

# A path from the file's own folder stays true under `cmake --install --prefix`.
file(RELATIVE_PATH pkg_config_to_headers ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kv_demux_mp2.pc.in kv_demux_mp2.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kv_demux_mp2.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
