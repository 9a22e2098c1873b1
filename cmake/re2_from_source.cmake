# RE2 for the Windows build, compiled from Debian's source package, which `scripts/setup.sh --windows`
# unpacks into .deps/re2: Debian builds RE2 for Linux only. Its Unicode tables are not in the source
# package; they are generated from Debian's unicode-data, as Debian's own build does. The result is
# the target re2::re2, a static library, as the native build finds it through pkg-config.
set(ZUV_RE2_SOURCE ${PROJECT_SOURCE_DIR}/.deps/re2 CACHE PATH "RE2's source, for a build without libre2-dev")
if(NOT EXISTS ${ZUV_RE2_SOURCE}/re2/re2.h)
  message(FATAL_ERROR "RE2's source is not in ${ZUV_RE2_SOURCE}: run scripts/setup.sh --windows")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(ZUV_PERL perl REQUIRED)

set(generated ${CMAKE_BINARY_DIR}/re2-tables)
file(MAKE_DIRECTORY ${generated})
add_custom_command(OUTPUT ${generated}/perl_groups.cc
  COMMAND ${ZUV_PERL} ${ZUV_RE2_SOURCE}/re2/make_perl_groups.pl > ${generated}/perl_groups.cc
  DEPENDS ${ZUV_RE2_SOURCE}/re2/make_perl_groups.pl VERBATIM)
foreach(table unicode_casefold unicode_groups)
  add_custom_command(OUTPUT ${generated}/${table}.cc
    COMMAND ${Python3_EXECUTABLE} ${ZUV_RE2_SOURCE}/re2/make_${table}.py > ${generated}/${table}.cc
    WORKING_DIRECTORY ${ZUV_RE2_SOURCE}/re2
    DEPENDS ${ZUV_RE2_SOURCE}/re2/make_${table}.py ${ZUV_RE2_SOURCE}/re2/unicode.py VERBATIM)
endforeach()

set(sources bitstate compile dfa filtered_re2 mimics_pcre nfa onepass parse prefilter prefilter_tree prog re2
    regexp set simplify stringpiece tostring)
list(TRANSFORM sources PREPEND ${ZUV_RE2_SOURCE}/re2/)
list(TRANSFORM sources APPEND .cc)
add_library(zuv_re2 STATIC ${sources} ${ZUV_RE2_SOURCE}/util/rune.cc ${ZUV_RE2_SOURCE}/util/strutil.cc
            ${generated}/perl_groups.cc ${generated}/unicode_casefold.cc ${generated}/unicode_groups.cc)
# Its headers as system headers: our warnings are not RE2's.
target_include_directories(zuv_re2 SYSTEM PUBLIC ${ZUV_RE2_SOURCE})
target_compile_definitions(zuv_re2 PRIVATE UNICODE _UNICODE STRICT NOMINMAX)
target_compile_options(zuv_re2 PRIVATE -w)
add_library(re2::re2 ALIAS zuv_re2)
