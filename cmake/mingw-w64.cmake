# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix thread model (the win32 model
# lacks std::mutex and std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(UNDALIS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${UNDALIS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UNDALIS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${UNDALIS_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${UNDALIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One file that runs as it is: the C and C++ run-time libraries linked in, so that the program
# imports nothing but the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
