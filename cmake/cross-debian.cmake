# Shared part of the cross toolchain files: Debian's cross compilers for
# DOLL_CROSS_TRIPLE, the target's libraries from its multiarch packages
# (/usr/lib/<triple>, headers in /usr/include), and qemu-user to run what is
# built, so CTest can run the target's test programs on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DOLL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DOLL_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${DOLL_CROSS_TRIPLE})
# The cross pkg-config reads the target's .pc files only.
set(PKG_CONFIG_EXECUTABLE ${DOLL_CROSS_TRIPLE}-pkg-config CACHE FILEPATH "pkg-config for the target")

find_program(DOLL_CROSS_QEMU ${DOLL_CROSS_EMULATOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DOLL_CROSS_QEMU})
