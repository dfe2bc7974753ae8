# Run by cpack after it has made the packages, before lintian: cpack gives the three
# members of a .deb (an ar archive) the modes of the files it made them from, which
# follow the builder's umask. Each member's mode becomes 100644, whatever the umask,
# so that two builds of one commit give the same bytes.
#
# An ar archive is "!<arch>\n" and then, for each member, a header of 60 characters
# (name 16, time 12, owner 6, group 6, mode 8 in octal, size 10, "`\n") followed by
# the member's bytes, padded to an even length.
find_program(dd_program dd REQUIRED)
set(wanted_mode "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE ${package} package_size)
    set(mode_file ${package}.mode)
    file(WRITE ${mode_file} "${wanted_mode}")
    set(header_at 8)
    while(header_at LESS package_size)
        file(READ ${package} header OFFSET ${header_at} LIMIT 60)
        string(SUBSTRING "${header}" 40 8 mode)
        string(SUBSTRING "${header}" 48 12 size_and_end)
        if(NOT size_and_end MATCHES "^([0-9]+) *`\n$")
            message(FATAL_ERROR "${package}: no ar member header at byte ${header_at}")
        endif()
        set(member_size ${CMAKE_MATCH_1})
        if(NOT mode STREQUAL wanted_mode)
            math(EXPR mode_at "${header_at} + 40")
            execute_process(COMMAND ${dd_program} of=${package} bs=1 seek=${mode_at}
                    conv=notrunc status=none
                INPUT_FILE ${mode_file} COMMAND_ERROR_IS_FATAL ANY)
        endif()
        math(EXPR header_at "${header_at} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
    file(REMOVE ${mode_file})
endforeach()
