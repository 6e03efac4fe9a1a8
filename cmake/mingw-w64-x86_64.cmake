# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-win32): the win32
# thread model, whose runtime brings no POSIX-threads emulation into the .asi. The plugin starts no
# thread and reads the clock from the performance counter itself; the stand-in host and the
# loader use Win32 threads and fibres directly.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRIMMALOCH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIMMALOCH_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${BRIMMALOCH_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${BRIMMALOCH_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${BRIMMALOCH_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump for PE files")

set(CMAKE_FIND_ROOT_PATH /usr/${BRIMMALOCH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
