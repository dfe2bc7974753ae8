# Run by cpack after it has made the packages: a Debian package must pass
# lintian --pedantic --display-info without a single hint (an error, a warning, a note
# on hardening or any other). Where lintian is not installed it is not checked.
find_program(lintian_program lintian)
if(NOT lintian_program)
    message(STATUS "lintian is not installed: the package is not checked")
    return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
        execute_process(COMMAND ${lintian_program} --pedantic --display-info
                --fail-on error,warning,info,pedantic ${package}
            RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
        if(report)
            message("${report}")
        endif()
        if(failed)
            message(FATAL_ERROR "lintian: hints on ${package}")
        endif()
        if(report MATCHES "hardening-")
            message(FATAL_ERROR "lintian: ${package} lacks hardening")
        endif()
        message(STATUS "lintian: ${package} is clean")
    endif()
endforeach()
