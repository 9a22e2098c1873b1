# The Windows programs carry ZUV_VERSION in a version resource (file version, product name,
# description), written from packaging/windows/version.rc.in.
if(NOT WIN32)
  return()
endif()

# zuv_version_resource(TARGET DESCRIPTION): adds the version resource of TARGET's program file.
function(zuv_version_resource target description)
  if(NOT TARGET ${target})
    return()
  endif()
  set(ZUV_FILE_NAME ${target}.exe)
  set(ZUV_FILE_DESCRIPTION ${description})
  set(script ${PROJECT_BINARY_DIR}/version/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
endfunction()

zuv_version_resource(zuv "ZUV command-line tool")
zuv_version_resource(zuv-unpacker "ZUV Unpacker")
