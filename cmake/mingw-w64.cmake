# Cross-builds the 64-bit Windows console program with MinGW-w64 on Linux
# (Debian: g++-mingw-w64-x86-64-posix, mingw-w64-tools), and runs what the build
# and CTest execute under Wine (Debian: wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
# The posix flavour brings the threads that std::thread and GoogleTest expect. The C
# compiler is for GoogleTest, whose project enables C as well.
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_triplet}-g++-posix ${mingw_triplet}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${mingw_triplet}-gcc-posix ${mingw_triplet}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_triplet}-windres)

# Headers, libraries and CMake packages come from the MinGW sysroot only, so that a
# native package (GoogleTest above all) is never mixed into the Windows build.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps wine64 out of PATH unless the wine wrapper package is installed too.
find_program(VORLIS_WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(VORLIS_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)
if(VORLIS_WINE AND VORLIS_WINESERVER)
    set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh
        ${VORLIS_WINE} ${VORLIS_WINESERVER} ${CMAKE_BINARY_DIR}/wineprefix)
endif()
