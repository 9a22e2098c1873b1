# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix, mingw-w64-x86-64-dev,
# libz-mingw-w64-dev). Every program is linked statically, so that each .exe is one file that imports
# system DLLs only; tests and test discovery run the programs under wine. scripts/windows-test.sh uses it:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are found below the root path only. The host's header-only packages (CLI11, nlohmann-json)
# would otherwise add -isystem /usr/include, and the host's C library would shadow MinGW's:
# cmake/host_header_packages.cmake stages copies of them under the build folder instead.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib's archive, not its import library: nothing but system DLLs beside the program.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "zlib for Windows, static")
# No link time in the program file, so that two builds of the same source give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

find_program(ZUV_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZUV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUV_WINE})
endif()
