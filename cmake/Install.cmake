# `cmake --install BUILD --prefix P`: the program and its tools in P/bin, and
# what the desktop needs to offer it: the desktop entry, the card files'
# type, the icon theme's icons, the AppStream metainfo and the help pages.
include(GNUInstallDirs)

set(QUILLET_APP_ID org.example.quillet)
set(desktop ${CMAKE_SOURCE_DIR}/resources/desktop)

install(TARGETS quillet ksftool quillet-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop}/${QUILLET_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/${QUILLET_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/${QUILLET_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${QUILLET_APP_ID}.xml)
install(DIRECTORY ${desktop}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/data/help/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/help)
