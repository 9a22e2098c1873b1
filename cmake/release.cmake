# The version that every file of a build carries, and the date of the release it builds on. project()
# names the last release; its date stands only in CHANGELOG.md, in that release's heading
# "## [X.Y.Z] - YYYY-MM-DD". A commit whose CHANGELOG.md has an "Unreleased" section above that heading is
# not a release: its version is X.Y.Z+gitYYYYMMDD.HASH (the commit's date in UTC and its first seven hex
# digits), which Debian and Windows sort after X.Y.Z and before the next release.
#
#   ZUV_VERSION           1.1.0, or 1.1.0+git20261217.abcdef0
#   ZUV_VERSION_NUMERIC   the four 16-bit numbers of a Windows VERSIONINFO, comma-separated: 1,1,0,0 for a
#                         release; a later commit's fourth number is its date in days since 2000-01-01
#   ZUV_VERSION_DOTTED    the same four numbers with dots, as the installer's version resource takes them
#   ZUV_RELEASE_DATE      YYYY-MM-DD of release PROJECT_VERSION
#   ZUV_VERSION_EPOCH     the time of the build's newest change, in seconds since 1970 (UTC): the commit's
#                         time for a snapshot, the release's midnight for a release
#
# zuv_release_sections(OUT) gives CHANGELOG.md's sections for the Debian changelog, and
# zuv_install_man_page(PAGE COMPONENT) installs a man page with the version and date in its .TH line.
set(ZUV_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZUV_CHANGELOG})

# zuv_days_from_civil(YEAR MONTH DAY OUT): days since 1970-01-01 of a date of the Gregorian calendar.
function(zuv_days_from_civil year month day out)
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR mp "(${month} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# zuv_format_epoch(EPOCH FORMAT OUT): string(TIMESTAMP) of a given time in UTC.
function(zuv_format_epoch epoch format out)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP text "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS ${ZUV_CHANGELOG} zuv_headings REGEX "^## ")
list(GET zuv_headings 0 zuv_top_heading)
set(zuv_release_heading_pattern "^## \\[${PROJECT_VERSION}\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
set(ZUV_RELEASE_DATE "")
foreach(heading IN LISTS zuv_headings)
  if(heading MATCHES "${zuv_release_heading_pattern}")
    set(ZUV_RELEASE_DATE "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3}")
    zuv_days_from_civil(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} zuv_release_days)
    break()
  endif()
endforeach()
if(NOT ZUV_RELEASE_DATE)
  message(FATAL_ERROR "CHANGELOG.md has no heading \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for the version in project()")
endif()

if(zuv_top_heading MATCHES "${zuv_release_heading_pattern}")
  set(ZUV_VERSION ${PROJECT_VERSION})
  set(zuv_build_number 0)
  math(EXPR ZUV_VERSION_EPOCH "${zuv_release_days} * 86400")
elseif(zuv_top_heading STREQUAL "## [Unreleased]")
  # The commit's time and name; a source tree without git history takes SOURCE_DATE_EPOCH (or now) and
  # goes without a name.
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct:%H
    OUTPUT_VARIABLE zuv_commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE zuv_git_status ERROR_QUIET)
  if(zuv_git_status EQUAL 0 AND zuv_commit MATCHES "^([0-9]+):([0-9a-f]+)$")
    set(ZUV_VERSION_EPOCH ${CMAKE_MATCH_1})
    string(SUBSTRING ${CMAKE_MATCH_2} 0 7 zuv_commit_name)
    set(zuv_commit_name ".${zuv_commit_name}")
  else()
    string(TIMESTAMP ZUV_VERSION_EPOCH "%s" UTC)
    set(zuv_commit_name "")
  endif()
  zuv_format_epoch(${ZUV_VERSION_EPOCH} "%Y%m%d" zuv_commit_date)
  set(ZUV_VERSION "${PROJECT_VERSION}+git${zuv_commit_date}${zuv_commit_name}")
  math(EXPR zuv_build_number "${ZUV_VERSION_EPOCH} / 86400 - 10957")  # 10957: 2000-01-01
else()
  message(FATAL_ERROR "CHANGELOG.md's first section \"${zuv_top_heading}\" is neither \"## [Unreleased]\" nor "
    "release ${PROJECT_VERSION} of project()")
endif()
set(ZUV_VERSION_NUMERIC "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${zuv_build_number}")
string(REPLACE "," "." ZUV_VERSION_DOTTED "${ZUV_VERSION_NUMERIC}")
# For the scripts that name the release's files (scripts/package.sh reads them from CMakeCache.txt).
set(ZUV_VERSION ${ZUV_VERSION} CACHE INTERNAL "the version of every file that this build makes")
set(ZUV_VERSION_DOTTED ${ZUV_VERSION_DOTTED} CACHE INTERNAL "ZUV_VERSION as four numbers")
message(STATUS "ZUV Unpacker ${ZUV_VERSION} (release ${PROJECT_VERSION} of ${ZUV_RELEASE_DATE})")

# zuv_install_man_page(PAGE COMPONENT): installs the man page PAGE (a file beside the calling
# CMakeLists.txt, whose .TH line holds @ZUV_RELEASE_DATE@ and @ZUV_VERSION@) into man1.
function(zuv_install_man_page page component)
  set(written ${CMAKE_CURRENT_BINARY_DIR}/${page})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${written} @ONLY)
  install(FILES ${written} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
