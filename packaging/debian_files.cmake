# The files that a Debian package needs beside the program, made at configure time in
# ${generated}: the man page and the changelog compressed with gzip -9n (no name, no
# time stamp, so that two builds give the same bytes), and the machine-readable
# copyright file with the text of LICENSE.

find_program(VORLIS_GZIP gzip REQUIRED)

# Compresses `source` into `target` (which ends in .gz) with gzip -9n.
function(vorlis_gzip source target)
    string(REGEX REPLACE "\\.gz$" "" plain ${target})
    configure_file(${source} ${plain} @ONLY)
    execute_process(COMMAND ${VORLIS_GZIP} -9nf ${plain} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The man page names the project's version.
vorlis_gzip(${PROJECT_SOURCE_DIR}/vorlis.1 ${generated}/vorlis.1.gz)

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
