# `cmake --install` (DESTDIR honoured): the two programs, the desktop entry and
# AppStream metainfo named after the identifier, and the icon in the hicolor theme.
install(TARGETS quillett RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quillett_app RUNTIME DESTINATION ${QUILLETT_APPLICATION_INSTALL_DIR})

# GTK names the window's class after the program (argv[0] "quillett", capitalised).
set(QUILLETT_WINDOW_CLASS Quillett)
# The release date follows SOURCE_DATE_EPOCH when it is set, for reproducible packages.
string(TIMESTAMP QUILLETT_RELEASE_DATE "%Y-%m-%d" UTC)
# One paragraph for the metainfo and the package's extended description.
file(READ ${CMAKE_SOURCE_DIR}/packaging/description.txt QUILLETT_LONG_DESCRIPTION)
string(STRIP "${QUILLETT_LONG_DESCRIPTION}" QUILLETT_LONG_DESCRIPTION)
set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/desktop-entry.desktop.in
  ${PACKAGING_DIR}/${QUILLETT_IDENTIFIER}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/metainfo.xml.in
  ${PACKAGING_DIR}/${QUILLETT_IDENTIFIER}.metainfo.xml @ONLY)
install(FILES ${PACKAGING_DIR}/${QUILLETT_IDENTIFIER}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGING_DIR}/${QUILLETT_IDENTIFIER}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The PNG sizes are the ones the generator renders for the window icon.
set(ICON_THEME_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/config/${QUILLETT_ICON} DESTINATION ${ICON_THEME_DIR}/scalable/apps
  RENAME ${QUILLETT_IDENTIFIER}.svg)
foreach(size ${QUILLETT_ICON_SIZES})
  install(FILES ${GENERATED_DIR}/icons/icon-${size}.png
    DESTINATION ${ICON_THEME_DIR}/${size}x${size}/apps RENAME ${QUILLETT_IDENTIFIER}.png)
endforeach()
