# What `cmake --install` gives: the components Runtime and Development, and on request Simulator.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/Quovar")

install(TARGETS quovar EXPORT Quovar
        RUNTIME COMPONENT Runtime
        LIBRARY COMPONENT Runtime NAMELINK_COMPONENT Development
        ARCHIVE COMPONENT Development
        INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(DIRECTORY include/quovar TYPE INCLUDE COMPONENT Development)

# The library passes no dependency on to its users, so the exported target is the whole package.
install(EXPORT Quovar FILE QuovarConfig.cmake NAMESPACE Quovar:: DESTINATION "${package_dir}" COMPONENT Development)
write_basic_package_version_file(QuovarConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/QuovarConfigVersion.cmake" DESTINATION "${package_dir}" COMPONENT Development)

# Relative to the file itself, so that it holds for any prefix given at installation.
file(RELATIVE_PATH pc_to_include "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
configure_file(cmake/quovar.pc.in quovar.pc @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/quovar.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT Development)

# The simulated producers bear the names of real ones. So they are installed only by `--component Simulator`, and into
# a folder of their own.
install(TARGETS QvGevProducer QvU3vProducer QvUsbProducer
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/quovar/simulator" COMPONENT Simulator EXCLUDE_FROM_ALL)
