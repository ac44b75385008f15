# 64-bit ARM (arm64-v8a phones): an unsigned char, and the weaker memory order
# threads see there. Use: cmake --toolchain cmake/toolchain-arm64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DOLL_CROSS_TRIPLE aarch64-linux-gnu)
set(DOLL_CROSS_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
