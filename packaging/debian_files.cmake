# The files that a Debian package needs beside the program, from debian/ (the source
# package's own, so that both packages say the same) and made in ${generated}: at
# configure time the changelog and the README compressed with gzip -9n (no name, no
# time stamp, so that two builds give the same bytes); at build time the man page
# (man_page.cmake), which carries the date of the commit.

find_program(VORLIS_GZIP gzip REQUIRED)

# Compresses `source` into `target` (which ends in .gz) with gzip -9n.
function(vorlis_gzip source target)
    string(REGEX REPLACE "\\.gz$" "" plain ${target})
    configure_file(${source} ${plain} COPYONLY)
    execute_process(COMMAND ${VORLIS_GZIP} -9nf ${plain} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The changelog's newest entry must be the version being packaged. The package is
# native (the project makes its own), so its changelog is changelog.gz.
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
file(STRINGS ${changelog} newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "debian/changelog: the newest entry is not ${PROJECT_VERSION}")
endif()
vorlis_gzip(${changelog} ${generated}/changelog.gz)

# The user's README; Debian compresses a document of more than 4 kB.
file(SIZE ${PROJECT_SOURCE_DIR}/README.md readme_size)
if(readme_size GREATER 4096)
    vorlis_gzip(${PROJECT_SOURCE_DIR}/README.md ${generated}/README.md.gz)
    set(VORLIS_README ${generated}/README.md.gz)
else()
    set(VORLIS_README ${PROJECT_SOURCE_DIR}/README.md)
endif()
get_filename_component(VORLIS_README_NAME ${VORLIS_README} NAME)

# debian/copyright states the licence of LICENSE, word for word: LICENSE's copyright
# line and its text in the layout of a copyright file, every line indented by one
# blank, an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE: no copyright line followed by the licence text")
endif()
set(VORLIS_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
file(READ ${PROJECT_SOURCE_DIR}/debian/copyright copyright)
string(FIND "${copyright}" "Files: *\nCopyright: ${VORLIS_COPYRIGHT}\nLicense: Expat\n${license_text}\n"
    licence_at)
if(licence_at LESS 0)
    message(FATAL_ERROR "debian/copyright: its paragraph \"Files: *\" is not LICENSE's "
        "copyright line and text")
endif()

# The man page names the project's version, its date, its contact and the copyright.
add_custom_target(man_page ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${generated}
        -DGZIP=${VORLIS_GZIP} -DPROJECT_VERSION=${PROJECT_VERSION}
        "-DVORLIS_CONTACT=${VORLIS_CONTACT}" "-DVORLIS_HOMEPAGE=${VORLIS_HOMEPAGE}"
        "-DVORLIS_COPYRIGHT=${VORLIS_COPYRIGHT}" "-DVORLIS_README_NAME=${VORLIS_README_NAME}"
        "-DVORLIS_WITH_WEB_PAGE=$<BOOL:${VORLIS_WEB_PAGE}>"
        -P ${CMAKE_CURRENT_LIST_DIR}/man_page.cmake
    BYPRODUCTS ${generated}/vorlis.1 ${generated}/vorlis.1.gz
    COMMENT "Writing the man page"
    VERBATIM)
