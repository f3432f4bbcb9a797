# Cross-build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686, the posix thread
# flavour): the plug-in module as the host application loads it, and the stand-in host, the
# tarvold tool and the tests as Windows programs (run under Wine on Linux).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_OBJDUMP i686-w64-mingw32-objdump CACHE FILEPATH "")

# Floating point in SSE registers, as on x86-64: float and double arithmetic rounds at every
# step (the x87 unit would keep extra bits), so both builds compute the same numbers.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Libraries and headers come from the MinGW tree only. Header-only Debian packages (JSON, CLI11)
# and the GoogleTest sources are brought in by cmake/windows.cmake without the host's include
# folder, whose C library headers would shadow MinGW's.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every module carries its own C++ runtime (libstdc++, libgcc, winpthread): a plug-in DLL may
# depend on nothing but the system's DLLs and the host's. A DLL exports its own code only
# (the host's DLLs export all of theirs), never what it took from a static library.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
