# Cross toolchain for 64-bit Windows with Debian's mingw-w64 (posix threads).
# Used for the Windows dependencies (Qt, expat, GoogleTest) and the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TOLVEX_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TOLVEX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVEX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVEX_MINGW}-windres)
set(CMAKE_AR ${TOLVEX_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TOLVEX_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and the prefixes passed in
# CMAKE_PREFIX_PATH (the dependency cache); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TOLVEX_MINGW})
if(DEFINED ENV{TOLVEX_WIN64_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH "$ENV{TOLVEX_WIN64_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
