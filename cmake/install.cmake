# What `cmake --install` puts where, and the Debian package built from it
# (`cmake --build build --target package`).
include(GNUInstallDirs)

# KX90_APP_ID and KX90_ICON_SIZES come from the top CMakeLists.txt.
set(KX90_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/data/desktop)

# The program looks for kx90.cbf beside itself, then in ../share/kx90.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "kx90 finds its definitions file only with bin/ beside share/")
endif()

# The version of the manual pages and the metainfo comes from project().
configure_file(${KX90_DESKTOP_DIR}/${KX90_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/desktop/${KX90_APP_ID}.metainfo.xml @ONLY)
# Manual pages are installed compressed, as Debian's policy asks; -n keeps
# the time stamp out, so the same page gives the same bytes.
set(manpages)
foreach(page kx90 q9sim)
  set(source ${PROJECT_BINARY_DIR}/desktop/man/${page}.1)
  configure_file(${KX90_DESKTOP_DIR}/man/${page}.1 ${source} @ONLY)
  add_custom_command(OUTPUT ${source}.gz
    COMMAND gzip -9nkf ${source}
    DEPENDS ${source} VERBATIM)
  list(APPEND manpages ${source}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${manpages})
# Every route to an install or a package builds the programs, and only them
# when the tests are not wanted: the pages come with either program, so none
# is missing or out of date beside a program just built.
add_dependencies(kx90 manpages)
add_dependencies(q9sim manpages)

install(TARGETS kx90 q9sim)
install(FILES data/kx90.cbf DESTINATION ${CMAKE_INSTALL_DATADIR}/kx90)
install(FILES ${KX90_DESKTOP_DIR}/${KX90_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${KX90_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KX90_DESKTOP_DIR}/icons/${KX90_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${KX90_ICON_SIZES})
  install(FILES ${KX90_DESKTOP_DIR}/icons/hicolor/${size}x${size}/apps/${KX90_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian keeps the licence of a package as doc/<package>/copyright.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cmake --install build --strip` keeps the debug info apart, where gdb looks
# for it by build id (lib/debug/.build-id/xx/rest.debug). The package gets the
# same split from CPack instead, into its -dbgsym package.
find_program(KX90_OBJCOPY NAMES objcopy)
find_program(KX90_READELF NAMES readelf)
foreach(target kx90 q9sim)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(binary \"$<TARGET_FILE:${target}>\")
      set(objcopy \"${KX90_OBJCOPY}\")
      set(readelf \"${KX90_READELF}\")
      set(debugroot \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/debug\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/splitdebug.cmake\")
    endif()")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kx90)
set(CPACK_PACKAGE_VENDOR "the kx90 developers")
# The project has no address of its own: whoever builds the package for
# others names themselves as its maintainer (-DKX90_PACKAGE_MAINTAINER=...).
set(KX90_PACKAGE_MAINTAINER "the kx90 developers" CACHE STRING
  "The Maintainer field of the Debian package: name <address>")
set(CPACK_PACKAGE_CONTACT "${KX90_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mirror, program and update a control keyboard")
set(CPACK_PACKAGE_DESCRIPTION [[kx90 works with hardware control keyboards attached through a USB-serial
adapter. Its window mirrors the keyboard's keys, LEDs and display; it reads
and writes the key table, edits macros and the unit's configuration, and
downloads firmware. q9sim emulates the keyboard on a pseudo-terminal.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The panel draws its captions with DejaVu; Qt would fall back to another font.
# Without its Wayland platform Qt runs through XWayland on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland")
# Strips the binaries and puts their debug info into kx90-dbgsym.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_STRIP_FILES OFF)
# CPack's -dbgsym package lists the staging folder's absolute paths in its
# md5sums and keeps the programs' 0755 on the .debug files; this rebuilds it
# as dpkg expects it.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/fixdbgsym.cmake)
include(CPack)
