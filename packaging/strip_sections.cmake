# Run by cpack before it makes the Debian package, after the installation into its
# staging folder has stripped the program (CPACK_STRIP_FILES): a plain strip keeps the
# .comment and .note sections, which lintian finds unneeded, so they go as dh_strip
# removes them in a Debian build.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT programs)
    message(FATAL_ERROR "strip_sections: no program in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND ${VORLIS_STRIP} --remove-section=.comment --remove-section=.note
            ${program}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
