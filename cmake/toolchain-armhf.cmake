# 32-bit ARM (the armeabi-v7a class of low-end phones): 32-bit pointers, size_t
# and long, and an unsigned char. Use: cmake --toolchain cmake/toolchain-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(DOLL_CROSS_TRIPLE arm-linux-gnueabihf)
set(DOLL_CROSS_EMULATOR qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
# Every object is built by the one compiler, so GCC's note that 7.1 changed how some
# arguments are passed on ARM says nothing here; hundreds of them bury the log.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
