# `cmake --install BUILD --prefix P`: the program and quillet-tool in P/bin,
# ksftool beside the program's private files, and what the desktop and the
# shell need to offer them: the desktop entry, the card files' type, the
# icon theme's icons, the AppStream metainfo, the help pages, the man pages
# and quillet-tool's completion for bash and zsh.
include(GNUInstallDirs)

set(QUILLET_APP_ID org.example.quillet)
set(desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
# Distributions that keep zsh's functions elsewhere (Debian's
# vendor-completions) set this.
set(QUILLET_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions CACHE STRING
    "Where quillet-tool's zsh completion is installed, relative to the prefix")

install(TARGETS quillet quillet-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# ksftool simulates power cuts and full disks on the files it is given: a
# storage developer's tool, kept off the users' PATH.
install(TARGETS ksftool RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quillet)
get_property(man_pages GLOBAL PROPERTY QUILLET_MAN_PAGES)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${desktop}/completion/quillet-tool DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${desktop}/completion/_quillet-tool DESTINATION ${QUILLET_ZSH_COMPLETION_DIR})

install(FILES ${desktop}/${QUILLET_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${desktop}/${QUILLET_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${QUILLET_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${QUILLET_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/${QUILLET_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${QUILLET_APP_ID}.xml)
install(DIRECTORY ${desktop}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/data/help/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/help)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
