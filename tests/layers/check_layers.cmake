# Reads every quoted #include of the folders below and fails when one points to a folder that its own
# folder may not use: the library's layers point only down (common <- io <- read <- unpack, create),
# the window's core knows the library and no face, and the mount knows the library and itself.
#
# cmake -DSOURCE_DIR=<the tree to read> -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

# Each folder, and the folders it may include from besides its own. A folder not named here is not read.
set(layers zuv/common zuv/io zuv/read zuv/unpack zuv/create zuv app/core mount)
set(allowed_zuv/common "")
set(allowed_zuv/io zuv/common)
set(allowed_zuv/read zuv/common zuv/io)
set(allowed_zuv/unpack zuv/common zuv/io zuv/read)
set(allowed_zuv/create zuv/common zuv/io zuv/read)
set(allowed_zuv zuv/common zuv/io zuv/read zuv/unpack zuv/create)  # the header of the whole API
set(allowed_app/core zuv/common zuv/io zuv/read zuv/unpack zuv/create zuv)
set(allowed_mount zuv/common zuv/io zuv/read zuv/unpack zuv/create zuv)

# layer_of(PATH OUT): the longest folder of `layers` that holds PATH, or "" when none does; the files at
# zuv/'s top belong to zuv, those of its subfolders to those.
function(layer_of path out)
  set(found "")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}" length)
    string(LENGTH "${found}" found_length)
    if(path MATCHES "^${layer}/[^/]+$" OR (NOT layer STREQUAL "zuv" AND path MATCHES "^${layer}/"))
      if(length GREATER found_length)
        set(found ${layer})
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(layer IN LISTS layers)
  if(layer STREQUAL "zuv")
    file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/zuv/*.h ${SOURCE_DIR}/zuv/*.cpp)
  else()
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  endif()
  foreach(file IN LISTS files)
    layer_of(${file} own)
    if(NOT own STREQUAL layer)
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
      layer_of(${included} target)
      if(target STREQUAL own)
        continue()
      endif()
      if(target STREQUAL "" AND NOT included MATCHES "^(zuv|app|mount|cli|tests|bench)/")
        continue()  # a header of the system or of another library
      endif()
      if(NOT target IN_LIST allowed_${own})
        string(APPEND violations "  ${file} includes \"${included}\", and ${own}/ may not include from ")
        if(target STREQUAL "")
          string(APPEND violations "there\n")
        else()
          string(APPEND violations "${target}/\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that point up or across the layers:\n${violations}")
endif()
message(STATUS "Every include of ${layers} points down")
