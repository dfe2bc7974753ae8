# The page for the browser, vorlis.html (the web preset builds it), goes into the
# packages when it has been built: into the Debian package as
# /usr/share/vorlis/vorlis.html, into the Windows zip beside vorlis.exe. It is one
# self-contained file, the same bytes for the same commit.
# -DVORLIS_WEB_PAGE=FILE names another file; -DVORLIS_WEB_PAGE= leaves the page out.
if(EMSCRIPTEN)
    return() # the page is what this build makes
endif()
if(NOT DEFINED VORLIS_WEB_PAGE AND EXISTS ${PROJECT_SOURCE_DIR}/build/web/page/vorlis.html)
    set(VORLIS_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/page/vorlis.html)
endif()
if(VORLIS_WEB_PAGE)
    if(NOT EXISTS ${VORLIS_WEB_PAGE})
        message(FATAL_ERROR "VORLIS_WEB_PAGE: ${VORLIS_WEB_PAGE} does not exist")
    endif()
    if(WIN32)
        install(FILES ${VORLIS_WEB_PAGE} DESTINATION .)
    else()
        install(FILES ${VORLIS_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
    endif()
    message(STATUS "The packages get the page ${VORLIS_WEB_PAGE}")
endif()
