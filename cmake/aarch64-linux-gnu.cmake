# Cross build for 64-bit ARM Linux with GCC (Debian: g++-aarch64-linux-gnu),
# run under qemu's user-mode emulator (Debian: qemu-user) by CTest.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable, the test runners too, is linked statically, as vantrel
# is on Linux anyway. The emulator then needs no -L prefix for the target's
# dynamic loader and libraries, which would also make it look up every
# absolute path a program opens under that prefix first; and no start pays
# for emulating the dynamic loader.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(VANTREL_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(NOT VANTREL_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64 not found (Debian: apt-get install qemu-user)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_QEMU_AARCH64})
