# The files that a Debian package needs beside the program, made in ${generated}: at
# configure time the changelog compressed with gzip -9n (no name, no time stamp, so
# that two builds give the same bytes) and the machine-readable copyright file with the
# text of LICENSE; at build time the man page (man_page.cmake), which carries the date
# of the commit.

find_program(VORLIS_GZIP gzip REQUIRED)

# Compresses `source` into `target` (which ends in .gz) with gzip -9n.
function(vorlis_gzip source target)
    string(REGEX REPLACE "\\.gz$" "" plain ${target})
    configure_file(${source} ${plain} @ONLY)
    execute_process(COMMAND ${VORLIS_GZIP} -9nf ${plain} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The changelog's newest entry must be the version being packaged.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
file(STRINGS ${changelog} newest_entry LIMIT_COUNT 1)
set(package_version ${PROJECT_VERSION}-${VORLIS_DEBIAN_REVISION})
if(NOT newest_entry MATCHES "^${PROJECT_NAME} \\(${package_version}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry is not ${package_version}")
endif()
vorlis_gzip(${changelog} ${generated}/changelog.Debian.gz)

# LICENSE's copyright line and its text, in the layout of a copyright file: every line
# indented by one blank, an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE: no copyright line followed by the licence text")
endif()
set(VORLIS_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" VORLIS_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" VORLIS_LICENSE_TEXT "${VORLIS_LICENSE_TEXT}")
string(REPLACE "\n" "\n " VORLIS_LICENSE_TEXT " ${VORLIS_LICENSE_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${generated}/copyright @ONLY)

# The man page names the project's version, its date, its authors and the copyright.
add_custom_target(man_page ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${generated}
        -DGZIP=${VORLIS_GZIP} -DPROJECT_VERSION=${PROJECT_VERSION}
        "-DVORLIS_MAINTAINER=${VORLIS_MAINTAINER}" "-DVORLIS_COPYRIGHT=${VORLIS_COPYRIGHT}"
        "-DVORLIS_WITH_WEB_PAGE=$<BOOL:${VORLIS_WEB_PAGE}>"
        -P ${CMAKE_CURRENT_LIST_DIR}/man_page.cmake
    BYPRODUCTS ${generated}/vorlis.1 ${generated}/vorlis.1.gz
    COMMENT "Writing the man page"
    VERBATIM)
