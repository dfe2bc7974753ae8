# Builds the program to WebAssembly with emscripten, for the page: finds emcc on the
# PATH and takes the CMake platform file that comes with it, wherever emscripten is
# installed (Debian keeps it under /usr/share/emscripten).
find_program(VORLIS_EMCC emcc REQUIRED)
file(REAL_PATH "${VORLIS_EMCC}" emcc_real)
get_filename_component(emscripten_root "${emcc_real}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Debian's emscripten finds its own JavaScript packages only through NODE_PATH when the
# node on the PATH is not Debian's; its linker runs JavaScript, so it gets that path.
if(NOT CMAKE_CXX_LINKER_LAUNCHER AND EXISTS /usr/share/nodejs)
    set(CMAKE_CXX_LINKER_LAUNCHER /usr/bin/env NODE_PATH=/usr/share/nodejs)
endif()
