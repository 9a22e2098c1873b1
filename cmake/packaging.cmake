# The Debian packages, one per install component, made by `cpack -G DEB` in a native build
# (scripts/package.sh): zuv (the command-line tool and its man page), zuv-unpacker (the window and its
# desktop files) and libzuv-dev (the library, its headers, the CMake package and zuv.pc). Their version
# is the project's; the binaries' dependencies come from dpkg-shlibdeps. Each package carries the
# copyright and changelog that Debian's policy asks for in /usr/share/doc/PACKAGE.
if(WIN32 OR APPLE)
  return()
endif()

set(ZUV_MAINTAINER "The ZUV Unpacker developers <developers@zuv-unpacker.org>")
set(ZUV_DEB_COMPONENTS zuv zuv-unpacker Development)
if(NOT TARGET zuv-unpacker)
  list(REMOVE_ITEM ZUV_DEB_COMPONENTS zuv-unpacker)
endif()
set(ZUV_DEB_PACKAGES zuv zuv-unpacker libzuv-dev)

# The changelog as Debian keeps it, one entry per release (what each holds is in CHANGELOG.md),
# compressed without a name or a time, so that two builds agree.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
set(ZUV_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${ZUV_CHANGELOG_GZ}
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/changelog > ${ZUV_CHANGELOG_GZ}
  DEPENDS ${PROJECT_BINARY_DIR}/changelog)
add_custom_target(zuv_changelog ALL DEPENDS ${ZUV_CHANGELOG_GZ})
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
foreach(component package IN ZIP_LISTS ZUV_DEB_COMPONENTS ZUV_DEB_PACKAGES)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${ZUV_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ZUV Unpacker developers")
set(CPACK_PACKAGE_CONTACT ${ZUV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lists and unpacks .zuv packages")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL ${ZUV_DEB_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Man pages are compressed as Debian installs them; the staged tree is changed before it is packed.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/compress_man_pages.cmake)

set(CPACK_DEBIAN_ZUV_PACKAGE_NAME zuv)
set(CPACK_DEBIAN_ZUV_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_ZUV_DESCRIPTION "command-line tool for .zuv packages
 zuv lists what a .zuv package holds, extracts all or a selection of its
 stored files, tests every stored file without writing anything, and
 creates packages from folders. Names that would leave the package folder
 are skipped and reported.")

set(CPACK_DEBIAN_ZUV-UNPACKER_PACKAGE_NAME zuv-unpacker)
set(CPACK_DEBIAN_ZUV-UNPACKER_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_ZUV-UNPACKER_DESCRIPTION "desktop window that lists and unpacks .zuv packages
 ZUV Unpacker opens a .zuv package, shows one row per stored file with its
 name, version, offset and sizes, and unpacks the package into a folder
 named after it. It gives .zuv files their type, application/x-zuv, and
 opens them on a double-click.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzuv-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# A static library carries no dependencies that dpkg-shlibdeps could see: a program that links it
# links zlib, and isa-l where the build had it, so their development packages come with it.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "zlib1g-dev")
if(ZUV_FAST_INFLATE)
  string(APPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ", libisal-dev")
endif()
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "library for reading, unpacking and writing .zuv packages
 libzuv is the C++20 library under the zuv tool and the ZUV Unpacker
 window. This package holds the static library, its headers, a CMake
 package (find_package(zuv), target zuv::zuv) and zuv.pc for pkg-config.")

include(CPack)
