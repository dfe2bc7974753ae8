# The page for the browser, vorlis.html, goes into the packages when the build is told
# where it is: into the Debian package as /usr/share/vorlis/vorlis.html, into the
# Windows zip beside vorlis.exe. It is one self-contained file, the same bytes for the
# same commit, that the web preset builds (build/web/page/vorlis.html). Name it with
# -DVORLIS_WEB_PAGE=FILE, or with the environment variable VORLIS_WEB_PAGE when the
# package is configured (so that a workflow, which takes no -D, can be given it); an
# empty value is no page. Either replaces the value that an earlier configure of the
# same build folder left in the cache, and the environment variable, when it is set,
# wins over the cache and -D alike. Nothing is guessed from another build's folder,
# which may hold the page of another commit. The man page and the zip's guide speak of
# the page only when the package holds it.
if(EMSCRIPTEN)
    return() # the page is what this build makes
endif()
set(web_page_help "The page (vorlis.html) that the packages hold; empty for none")
set(VORLIS_WEB_PAGE "" CACHE FILEPATH "${web_page_help}")
if(DEFINED ENV{VORLIS_WEB_PAGE})
    set(VORLIS_WEB_PAGE "$ENV{VORLIS_WEB_PAGE}" CACHE FILEPATH "${web_page_help}" FORCE)
endif()
if(VORLIS_WEB_PAGE)
    if(NOT EXISTS ${VORLIS_WEB_PAGE})
        message(FATAL_ERROR "VORLIS_WEB_PAGE: ${VORLIS_WEB_PAGE} does not exist")
    endif()
    if(WIN32)
        install(FILES ${VORLIS_WEB_PAGE} DESTINATION .)
    else()
        install(FILES ${VORLIS_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
        # lintian takes any HTML file for documentation.
        install(FILES ${CMAKE_CURRENT_LIST_DIR}/page.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})
    endif()
    message(STATUS "The packages get the page ${VORLIS_WEB_PAGE}")
else()
    message(STATUS "The packages get no page (VORLIS_WEB_PAGE is empty)")
endif()
