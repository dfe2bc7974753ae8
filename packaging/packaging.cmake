# What `cmake --install` puts where, and the packages cpack makes of it: a Debian
# package on Linux, a zip on Windows. Both are reproducible: cpack dates every entry
# by SOURCE_DATE_EPOCH, which source_date_epoch.cmake takes from the last commit.

set(generated ${CMAKE_BINARY_DIR}/packaging)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/debian/copyright
    ${PROJECT_SOURCE_DIR}/debian/changelog)

# The project's contact, and its home page once it has one, are written in one place:
# the Maintainer and Homepage fields of debian/control, which the source package uses
# as they are. The man page's AUTHORS and REPORTING BUGS name them, and the cpack
# package takes them unless its builder names a maintainer of their own with
# -DVORLIS_MAINTAINER="NAME <ADDRESS>" (a cache entry, so a new value on any configure
# replaces the last one; -UVORLIS_MAINTAINER brings back the project's).
function(vorlis_control_field field result)
    file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control line REGEX "^${field}: " LIMIT_COUNT 1)
    string(REGEX REPLACE "^${field}: *" "" value "${line}")
    set(${result} "${value}" PARENT_SCOPE)
endfunction()
vorlis_control_field(Maintainer VORLIS_CONTACT)
if(NOT VORLIS_CONTACT MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "debian/control: Maintainer is not \"NAME <ADDRESS>\"")
endif()
vorlis_control_field(Homepage VORLIS_HOMEPAGE)
set(VORLIS_MAINTAINER "${VORLIS_CONTACT}" CACHE STRING
    "The maintainer that the Debian package names, as NAME <ADDRESS>")

# Every directory that the installation makes is rwxr-xr-x and every file rw-r--r--
# (the program rwxr-xr-x), whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

include(${CMAKE_CURRENT_LIST_DIR}/web_page.cmake)
# The example designs, to try the program on: beside vorlis.exe in the zip, in the
# documentation's examples/ on Linux.
file(GLOB example_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.HMP)

if(WIN32)
    # The zip holds the program, a short guide and the licence side by side, with
    # Windows line ends, and the example designs to try it on. The guide's part on the
    # page goes when the zip holds no page.
    file(READ ${CMAKE_CURRENT_LIST_DIR}/README-windows.txt guide)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_LIST_DIR}/README-windows.txt)
    if(NOT VORLIS_WEB_PAGE)
        string(FIND "${guide}" "In the browser\n" page_part)
        string(FIND "${guide}" "More\n----" after_page_part)
        string(SUBSTRING "${guide}" 0 ${page_part} before)
        string(SUBSTRING "${guide}" ${after_page_part} -1 after)
        set(guide "${before}${after}")
    endif()
    file(CONFIGURE OUTPUT ${generated}/README.txt CONTENT "${guide}" @ONLY NEWLINE_STYLE CRLF)
    # The licence of vorlis.exe, and the notices of the runtime libraries that it is
    # linked with statically (-static above), which must travel with every copy.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    file(READ ${CMAKE_CURRENT_LIST_DIR}/windows-runtime-notices.txt runtime_notices)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_LIST_DIR}/windows-runtime-notices.txt)
    # A zip that holds the page holds the notices of what the page bundles as well.
    set(page_notices "")
    if(VORLIS_WEB_PAGE)
        file(READ ${CMAKE_CURRENT_LIST_DIR}/web-page-notices.txt page_notices)
        set(page_notices "\n\n${page_notices}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_LIST_DIR}/web-page-notices.txt)
    file(CONFIGURE OUTPUT ${generated}/LICENSE.txt
        CONTENT "${licence}\n\n${runtime_notices}${page_notices}" @ONLY NEWLINE_STYLE CRLF)
    install(TARGETS vorlis RUNTIME DESTINATION .)
    install(FILES ${generated}/README.txt ${generated}/LICENSE.txt DESTINATION .)
    install(FILES ${example_files} DESTINATION examples)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)
    install(TARGETS vorlis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${generated}/vorlis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${VORLIS_README} DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${example_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/vorlis.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${PROJECT_NAME})
    # A Debian package states its licence in its copyright file instead.
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
    install(FILES debian/copyright ${generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()


set(CPACK_PACKAGE_VENDOR "the Vorlis authors")
set(CPACK_PACKAGE_CONTACT "${VORLIS_MAINTAINER}")
if(VORLIS_HOMEPAGE)
    set(CPACK_PACKAGE_HOMEPAGE_URL "${VORLIS_HOMEPAGE}")
endif()
# The summary and the description of debian/control's binary package.
file(READ ${PROJECT_SOURCE_DIR}/debian/control control)
if(NOT control MATCHES "\nDescription: ([^\n]+)\n(( [^\n]+\n)+)")
    message(FATAL_ERROR "debian/control: no Description of the binary package")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) " "\\1" CPACK_PACKAGE_DESCRIPTION "${CMAKE_MATCH_2}")
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_STRIP_FILES ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in ${generated}/cpack_project.cmake
    @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${generated}/cpack_project.cmake)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORLIS_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the C and C++ runtime versions it was built with
    # The program and its documentation, and the Debian files, but not the bare LICENSE.
    # The program is stripped as dh_strip strips, of its .comment and .note sections too.
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
        "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_sections.cmake)
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_member_modes.cmake
        ${CMAKE_CURRENT_LIST_DIR}/lintian_check.cmake)
endif()
include(CPack)
