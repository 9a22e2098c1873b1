# The Debian packages, one per install component, made by `cpack -G DEB` in a native build
# (scripts/package.sh): zuv (the command-line tool and its man page), zuv-unpacker (the window and its
# desktop files) and libzuv-dev (the library, its headers, the CMake package and zuv.pc). Their version
# is ZUV_VERSION (cmake/release.cmake); the binaries' dependencies come from dpkg-shlibdeps. Each
# package carries the copyright and changelog that Debian's policy asks for in /usr/share/doc/PACKAGE.
if(WIN32 OR APPLE)
  return()
endif()

set(ZUV_MAINTAINER "The ZUV Unpacker developers <developers@zuv-unpacker.org>")
set(ZUV_DEB_COMPONENTS zuv zuv-unpacker Development)
if(NOT TARGET zuv-unpacker)
  list(REMOVE_ITEM ZUV_DEB_COMPONENTS zuv-unpacker)
endif()
set(ZUV_DEB_PACKAGES zuv zuv-unpacker libzuv-dev)

# The changelog as Debian keeps it, one entry per section of CHANGELOG.md (packaging/debian/changelog.awk),
# compressed without a name or a time, so that two builds agree.
set(ZUV_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog.awk)
execute_process(COMMAND awk -v package=zuv -v snapshot=${ZUV_VERSION} -v snapshot_epoch=${ZUV_VERSION_EPOCH}
    -v maintainer=${ZUV_MAINTAINER} -f ${PROJECT_SOURCE_DIR}/packaging/debian/changelog.awk ${ZUV_CHANGELOG} ${ZUV_CHANGELOG}
  OUTPUT_FILE ${ZUV_DEBIAN_CHANGELOG}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Debian changelog could not be made of CHANGELOG.md")
endif()
file(COPY_FILE ${ZUV_DEBIAN_CHANGELOG}.new ${ZUV_DEBIAN_CHANGELOG} ONLY_IF_DIFFERENT)
set(ZUV_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${ZUV_CHANGELOG_GZ}
  COMMAND gzip -9nc ${ZUV_DEBIAN_CHANGELOG} > ${ZUV_CHANGELOG_GZ}
  DEPENDS ${ZUV_DEBIAN_CHANGELOG})
add_custom_target(zuv_changelog ALL DEPENDS ${ZUV_CHANGELOG_GZ})
# packaging/copyright names, in Debian's machine-readable form, the project's license and every part of
# another project that a program holds, with its license text; the Windows programs ship it as LICENSE.txt.
foreach(component package IN ZIP_LISTS ZUV_DEB_COMPONENTS ZUV_DEB_PACKAGES)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${ZUV_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuv)
set(CPACK_PACKAGE_VERSION ${ZUV_VERSION})
set(CPACK_PACKAGE_VENDOR "The ZUV Unpacker developers")
set(CPACK_PACKAGE_CONTACT ${ZUV_MAINTAINER})
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it above each package's own synopsis. Each
# description below is the synopsis, then the body, whose lines CPack indents by one space as Debian
# asks (an empty line becomes " ."); a line that starts with a space of its own is shown as it stands.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL ${ZUV_DEB_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Every folder and program is 0755 and every other file 0644, whatever the umask of the build, and man
# pages are compressed as Debian installs them: the staged tree is changed so before it is packed.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/prepare_staged_tree.cmake)
# All three are built from one source, whose name the changelog gives.
set(CPACK_DEBIAN_PACKAGE_SOURCE zuv)

set(CPACK_DEBIAN_ZUV_PACKAGE_NAME zuv)
set(CPACK_DEBIAN_ZUV_PACKAGE_SECTION utils)
# zuv mount unmounts with fusermount3, which fuse3 holds.
set(CPACK_DEBIAN_ZUV_PACKAGE_DEPENDS "fuse3")
set(CPACK_DEBIAN_ZUV_DESCRIPTION "command-line tool for .zuv packages
zuv works with .zuv packages, files that hold zlib-compressed stored files
and a directory of them. Its commands:
 list     the stored files of a package, as rows or as JSON
 extract  all of a package or the files that match shell patterns
 test     every stored file checked, nothing written
 create   a package of folders and files
 diff     the trees that two packages would unpack to, compared
 grep     the lines of stored files that hold a pattern
 mount    a package as a read-only folder (FUSE)

Names that would leave the package folder are skipped and reported, and
every file is put in place only once it is complete.")

set(CPACK_DEBIAN_ZUV-UNPACKER_PACKAGE_NAME zuv-unpacker)
set(CPACK_DEBIAN_ZUV-UNPACKER_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_ZUV-UNPACKER_DESCRIPTION "desktop window that lists and unpacks .zuv packages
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
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "static library for reading, unpacking and writing .zuv packages
libzuv is the C++20 library under the zuv tool and the ZUV Unpacker
window. This package holds the static library, its headers, a CMake
package (find_package(zuv), target zuv::zuv) and zuv.pc for pkg-config.")

include(CPack)
