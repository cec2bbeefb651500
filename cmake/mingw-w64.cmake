# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers and the libraries that
# scripts/build-windows-deps built from Debian's sources (their folder in OSTREL_WINDOWS_DEPS).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ostrel_triple x86_64-w64-mingw32)

# The posix thread model: the win32 one of GCC 12 has no std::mutex.
set(CMAKE_C_COMPILER ${ostrel_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ostrel_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${ostrel_triple}-windres)
# Named outright: the compilers' "-posix" ending hides the binutils' names from CMake's own search.
set(CMAKE_AR ${ostrel_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ostrel_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${ostrel_triple}-strip CACHE FILEPATH "")

if(NOT OSTREL_WINDOWS_DEPS AND DEFINED ENV{OSTREL_WINDOWS_DEPS})
  set(OSTREL_WINDOWS_DEPS $ENV{OSTREL_WINDOWS_DEPS})
endif()
if(NOT OSTREL_WINDOWS_DEPS)
  message(FATAL_ERROR "OSTREL_WINDOWS_DEPS: the folder scripts/build-windows-deps printed")
endif()
# try_compile projects read this file again: they need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSTREL_WINDOWS_DEPS)
set(ENV{OSTREL_WINDOWS_DEPS} ${OSTREL_WINDOWS_DEPS})

set(CMAKE_FIND_ROOT_PATH /usr/${ostrel_triple} ${OSTREL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${OSTREL_WINDOWS_DEPS}/lib/pkgconfig:/usr/${ostrel_triple}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(wxWidgets_CONFIG_EXECUTABLE ${OSTREL_WINDOWS_DEPS}/bin/wx-config)

# No libstdc++, libgcc or winpthread DLL beside the programs: the only DLL they bring is libpq.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
