# What `cmake --install` puts where, and the packages cpack makes of it: a Debian
# package on Linux, a zip on Windows. Both are reproducible: cpack dates every entry
# by SOURCE_DATE_EPOCH, which source_date_epoch.cmake takes from the last commit.

set(VORLIS_MAINTAINER "Vorlis authors <vorlis-authors@example.org>")
set(VORLIS_DEBIAN_REVISION 1)
set(generated ${CMAKE_BINARY_DIR}/packaging)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE)

# Every directory that the installation makes is rwxr-xr-x and every file rw-r--r--
# (the program rwxr-xr-x), whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

include(${CMAKE_CURRENT_LIST_DIR}/web_page.cmake)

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
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${generated}/LICENSE.txt @ONLY
        NEWLINE_STYLE CRLF)
    install(TARGETS vorlis RUNTIME DESTINATION .)
    install(FILES ${generated}/README.txt ${generated}/LICENSE.txt DESTINATION .)
    file(GLOB example_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.HMP)
    install(FILES ${example_files} DESTINATION examples)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)
    install(TARGETS vorlis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${generated}/vorlis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/vorlis.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${PROJECT_NAME})
    # A Debian package states its licence in its copyright file instead.
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
    install(FILES ${generated}/copyright ${generated}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${PROJECT_NAME} COMPONENT debian EXCLUDE_FROM_ALL)
endif()


set(CPACK_PACKAGE_VENDOR "the Vorlis authors")
set(CPACK_PACKAGE_CONTACT "${VORLIS_MAINTAINER}")
# Lines of at most 79 characters: the package shows each behind one blank.
set(CPACK_PACKAGE_DESCRIPTION [[
Vorlis converts every HMP mech design file that a filespec matches
into an MTF text file beside it, shows a trace of every decoded field on the
console, and with /t also writes each design's fluff text into a TXT file.]])
set(CPACK_STRIP_FILES ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in ${generated}/cpack_project.cmake
    @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${generated}/cpack_project.cmake)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE ${VORLIS_DEBIAN_REVISION})
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORLIS_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the C and C++ runtime versions it was built with
    # The program and its documentation, and the Debian files, but not the bare LICENSE.
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
        "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_member_modes.cmake
        ${CMAKE_CURRENT_LIST_DIR}/lintian_check.cmake)
endif()
include(CPack)
