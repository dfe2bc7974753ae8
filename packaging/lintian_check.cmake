# Run by cpack after it has made the packages: a Debian package must pass lintian
# without an error or a warning, and without any of its notes on hardening (a program
# built without the flags that Debian's builds use). Where lintian is not installed it
# is not checked.
find_program(lintian_program lintian)
if(NOT lintian_program)
    message(STATUS "lintian is not installed: the package is not checked")
    return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
        execute_process(COMMAND ${lintian_program} --fail-on error,warning --display-info
                ${package}
            RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
        if(report)
            message("${report}")
        endif()
        if(failed)
            message(FATAL_ERROR "lintian: errors or warnings in ${package}")
        endif()
        if(report MATCHES "hardening-")
            message(FATAL_ERROR "lintian: ${package} lacks hardening")
        endif()
        message(STATUS "lintian: ${package} is clean")
    endif()
endforeach()
