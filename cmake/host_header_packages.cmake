# A cross build finds packages below its root path only (cmake/mingw-w64.cmake). The header-only
# packages that the host has (CLI11, nlohmann-json) are staged here, package files and headers alone,
# in a root of their own, so that their include folder holds nothing of the host's C library.
set(ZUV_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(package CLI11 nlohmann_json)
  file(COPY /usr/share/cmake/${package} DESTINATION ${ZUV_HOST_HEADERS}/share/cmake)
endforeach()
file(COPY /usr/include/CLI /usr/include/nlohmann DESTINATION ${ZUV_HOST_HEADERS}/include)
list(APPEND CMAKE_FIND_ROOT_PATH ${ZUV_HOST_HEADERS})
