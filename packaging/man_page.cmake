# Run at build time (the target man_page): writes the man page into OUTPUT_DIR as
# vorlis.1 and, compressed with gzip -9n (no name, no time stamp), vorlis.1.gz. Its date
# is that of SOURCE_DATE_EPOCH, in UTC, so that two builds of one commit give the same
# bytes; unless the caller has set it, it is the date of the last commit. A file is
# written only when its text changes.
#   cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DGZIP=... -DPROJECT_VERSION=...
#         -DVORLIS_CONTACT="NAME <ADDRESS>" -DVORLIS_HOMEPAGE=URL|"" -DVORLIS_COPYRIGHT=...
#         -DVORLIS_README_NAME=README.md.gz -DVORLIS_WITH_WEB_PAGE=0|1 -P man_page.cmake
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
vorlis_default_source_date_epoch(${SOURCE_DIR} ${SOURCE_DIR}/debian/changelog)
# string(TIMESTAMP) gives the time of SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP VORLIS_MAN_DATE "%Y-%m-%d" UTC)
if(NOT VORLIS_MAN_DATE MATCHES "^[0-9]+-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH \"$ENV{SOURCE_DATE_EPOCH}\" gives no date")
endif()
string(REGEX REPLACE "^.*<([^>]+)>.*$" "\\1" VORLIS_CONTACT_ADDRESS "${VORLIS_CONTACT}")

# The page's entry under FILES, from its .TP to the next, goes when the package holds
# no page.
set(plain ${OUTPUT_DIR}/vorlis.1)
file(READ ${SOURCE_DIR}/vorlis.1 page)
if(NOT VORLIS_WITH_WEB_PAGE)
    string(FIND "${page}" ".TP\n.I /usr/share/vorlis/vorlis.html\n" entry)
    string(SUBSTRING "${page}" ${entry} -1 rest)
    string(FIND "${rest}" "\n.TP\n" entry_end)
    string(SUBSTRING "${page}" 0 ${entry} before)
    math(EXPR after_start "${entry} + ${entry_end} + 1")
    string(SUBSTRING "${page}" ${after_start} -1 after)
    set(page "${before}${after}")
endif()
# The line on the project's home page goes when it has none.
if(VORLIS_HOMEPAGE)
    string(REPLACE "@VORLIS_HOMEPAGE_LINE@" "The project's home page is\n.UR @VORLIS_HOMEPAGE@\n.UE ."
        page "${page}")
else()
    string(REPLACE "@VORLIS_HOMEPAGE_LINE@\n" "" page "${page}")
endif()
file(CONFIGURE OUTPUT ${plain} CONTENT "${page}" @ONLY)
if(${plain} IS_NEWER_THAN ${plain}.gz)
    execute_process(COMMAND ${GZIP} -9n -c ${plain} OUTPUT_FILE ${plain}.gz
        COMMAND_ERROR_IS_FATAL ANY)
endif()
