# Installs the library from the build into a scratch prefix and builds examples/list_package.cpp against
# it as a program outside this build would, once through find_package(zuv) and once through pkg-config;
# both programs list examples/sample.zuv. Every installed header must compile on its own, with nothing
# but the prefix on the include path. Any step that fails ends the test.
#
# cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DCONFIG= -DGENERATOR= -DCXX= -DCONSUMER_FLAGS= -DLIBDIR=
#       -DPKG_CONFIG= -DFAST_INFLATE= -P install_test.cmake

cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
separate_arguments(consumer_flags UNIX_COMMAND "${CONSUMER_FLAGS}")

# run(WHAT OUT COMMAND...): runs the command in the scratch folder; its standard output goes to OUT.
function(run what out)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The sample's stored files, as the example prints them: name, size, compressed size.
set(sample_listing
  "readme.txt\t59\t63\n"
  "docs/guide/intro.txt\t95\t29\n"
  "images/pattern.bin\t4096\t369\n"
  "docs/empty.txt\t0\t0\n")
string(JOIN "" sample_listing ${sample_listing})

# check_programs(FOLDER): the example in FOLDER lists the sample, and fails with the library's text on
# a missing package; the probe beside it writes and checks a package whose one name the example shows
# decoded to UTF-8.
function(check_programs folder)
  set(example ${folder}/list_package)
  run("${example} on the sample" listing ${example} ${SOURCE_DIR}/examples/sample.zuv)
  if(NOT listing STREQUAL sample_listing)
    message(FATAL_ERROR "${example} lists the sample as\n${listing}\ninstead of\n${sample_listing}")
  endif()
  execute_process(COMMAND ${example} ${WORK_DIR}/missing.zuv
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 1 OR NOT output STREQUAL "" OR NOT errors STREQUAL "list_package: File not found\n")
    message(FATAL_ERROR "${example} on a missing package: exit ${status}, output \"${output}\", errors \"${errors}\"")
  endif()

  run("${folder}/write_and_check" checked ${folder}/write_and_check ${folder}/names.zuv)
  if(NOT checked STREQUAL "1 checked\n")
    message(FATAL_ERROR "${folder}/write_and_check: \"${checked}\", expected \"1 checked\"")
  endif()
  run("${example} on the probe's package" listing ${example} ${folder}/names.zuv)
  if(NOT listing MATCHES "^café\\.txt\t5\t[1-9][0-9]*\n$")
    message(FATAL_ERROR "${example} lists the probe's package as \"${listing}\", expected café.txt of 5 bytes")
  endif()
endfunction()

run("cmake --install" ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG} --prefix ${prefix}
    --component Development)

# One library, ours, under its installed name; the tests' variant with the fault seam is not installed.
file(GLOB archives RELATIVE ${prefix}/${LIBDIR} ${prefix}/${LIBDIR}/*.a)
if(NOT archives STREQUAL "libzuv.a")
  message(FATAL_ERROR "installed libraries: \"${archives}\", expected libzuv.a alone")
endif()

file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/zuv/*.h)
if(NOT headers)
  message(FATAL_ERROR "no headers installed in ${prefix}/include/zuv")
endif()
# The installed headers are exactly those of the source tree that are not named *_internal.h.
file(GLOB_RECURSE public_headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/zuv/*.h)
list(FILTER public_headers EXCLUDE REGEX "_internal\\.h$")
list(SORT public_headers)
list(SORT headers)
if(NOT headers STREQUAL public_headers)
  message(FATAL_ERROR "installed headers:\n  ${headers}\nexpected the public headers of the tree:\n  ${public_headers}")
endif()
set(units)
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER ${header} unit)
  file(WRITE ${WORK_DIR}/headers/${unit}.cpp "#include \"${header}\"\n")
  list(APPEND units ${WORK_DIR}/headers/${unit}.cpp)
endforeach()
run("each installed header on its own" ignored ${CXX} -std=c++20 -fsyntax-only
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror -I${prefix}/include ${units})

# find_package(zuv) from the prefix, nothing else: the example, and the probe into the same folder.
set(cmake_build ${WORK_DIR}/cmake-build)
foreach(source IN ITEMS ${SOURCE_DIR}/examples ${CMAKE_CURRENT_LIST_DIR}/probe)
  get_filename_component(project ${source} NAME)
  run("configuring ${source}" ignored ${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/${project}
      -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
      "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS} -Wall -Wextra -Werror" "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}"
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${cmake_build})
  file(STRINGS ${WORK_DIR}/${project}/CMakeCache.txt found REGEX "^zuv_DIR:")
  if(NOT found STREQUAL "zuv_DIR:PATH=${prefix}/${LIBDIR}/cmake/zuv")
    message(FATAL_ERROR "${source} found zuv elsewhere: ${found}")
  endif()
  run("building ${source}" ignored ${CMAKE_COMMAND} --build ${WORK_DIR}/${project})
endforeach()
check_programs(${cmake_build})

# pkg-config: the prefix's include folder and -lzuv, and, since the library is static only, what it links
# (isa-l where the build has it) without --static: the programs are built with these flags alone.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config was not found when the build was configured")
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run("pkg-config --cflags --libs zuv" flags ${PKG_CONFIG} --cflags --libs zuv)
separate_arguments(flags UNIX_COMMAND "${flags}")
foreach(flag -I${prefix}/include -L${prefix}/${LIBDIR} -lzuv -lz)
  if(NOT flag IN_LIST flags)
    message(FATAL_ERROR "pkg-config --cflags --libs zuv gives \"${flags}\", without ${flag}")
  endif()
endforeach()
if(FAST_INFLATE AND NOT "-lisal" IN_LIST flags)
  message(FATAL_ERROR "pkg-config --cflags --libs zuv gives \"${flags}\", without isa-l")
endif()
run("pkg-config --variable=libdir zuv" libdir ${PKG_CONFIG} --variable=libdir zuv)
string(STRIP "${libdir}" libdir)
if(NOT libdir STREQUAL "${prefix}/${LIBDIR}")
  message(FATAL_ERROR "pkg-config --variable=libdir zuv gives \"${libdir}\", not ${prefix}/${LIBDIR}")
endif()
set(pkg_config_build ${WORK_DIR}/pkg-config-build)
file(MAKE_DIRECTORY ${pkg_config_build})
foreach(source IN ITEMS ${SOURCE_DIR}/examples/list_package.cpp ${CMAKE_CURRENT_LIST_DIR}/probe/write_and_check.cpp)
  get_filename_component(program ${source} NAME_WE)
  run("compiling ${source} with pkg-config's flags" ignored ${CXX} -std=c++20 ${consumer_flags} -Wall -Wextra
      -Werror ${source} -o ${pkg_config_build}/${program} ${flags})
endforeach()
check_programs(${pkg_config_build})
