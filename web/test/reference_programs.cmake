# Builds the two programs that the browser tests compare the page with, from the same
# source: the native vorlis (with the designs maker) and the Windows vorlis.exe.
#   cmake -DSOURCE=... -DNATIVE=... -DWINDOWS=... -P reference_programs.cmake
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "failed (${status}): ${ARGN}")
    endif()
endfunction()

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${NATIVE} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
run(${CMAKE_COMMAND} --build ${NATIVE} --target vorlis make_browser_designs -j 4)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WINDOWS} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-w64.cmake)
run(${CMAKE_COMMAND} --build ${WINDOWS} --target vorlis -j 4)
