# Where `cmake --install` and the Debian package put quillbar's files.

# Directories come out 0755 whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(TARGET quillbar)
  install(TARGETS quillbar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The icon in the system's hicolor theme, for the application entry and the
# software centres; the theme's index.theme there is the system's own.
install(DIRECTORY ${QUILLBAR_ICON_THEME_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        PATTERN index.theme EXCLUDE)
# The same icon as a complete theme of quillbar's own, which the item names
# as its IconThemePath (see cmake/icon_theme.cmake).
install(DIRECTORY ${QUILLBAR_ICON_THEME_SOURCE} DESTINATION ${QUILLBAR_ICON_THEME_INSTALL_DIR})

# The application's id, under which the desktop entry and the AppStream
# entry are installed.
set(QUILLBAR_APPLICATION_ID org.example.quillbar)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUILLBAR_APPLICATION_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Not into /etc/xdg/autostart: starting at login is each user's choice, made
# by copying this entry into ~/.config/autostart/.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/autostart/quillbar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillbar/autostart)

# The Plasma widget that shows the running item's label in a panel, where
# the shell lists the widgets a user can add (cmake/plasma_widget.cmake
# picks which).
set(QUILLBAR_PLASMA_WIDGET_DIR ${CMAKE_INSTALL_DATADIR}/plasma/plasmoids/${QUILLBAR_APPLICATION_ID})
# Plasma 6's widget needs its QML module (src/plasma_widget), which the
# top-level list builds where Qt 6 is found.
if(QUILLBAR_PLASMA_WIDGET STREQUAL 5 OR TARGET quillbar_widget_bus)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/plasma/plasma${QUILLBAR_PLASMA_WIDGET}/${QUILLBAR_APPLICATION_ID}/
          DESTINATION ${QUILLBAR_PLASMA_WIDGET_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/data/plasma/itemText.js ${PROJECT_SOURCE_DIR}/data/plasma/labelParts.js
          DESTINATION ${QUILLBAR_PLASMA_WIDGET_DIR}/contents/ui)
endif()

# The unit and the manual page name installed paths, and the AppStream entry
# the build's version and schedule, so they are made at install time for the
# prefix being installed into.
set(QUILLBAR_CONFIGURED_DIR ${PROJECT_BINARY_DIR}/packaging)
install(CODE "
  set(QUILLBAR_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
  set(QUILLBAR_OUTPUT_DIR [[${QUILLBAR_CONFIGURED_DIR}]])
  set(QUILLBAR_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  set(QUILLBAR_DATADIR [[${CMAKE_INSTALL_DATADIR}]])
  set(QUILLBAR_APPLICATION_ID [[${QUILLBAR_APPLICATION_ID}]])
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  set(QUILLBAR_API_HOST [[${QUILLBAR_API_HOST}]])
  set(QUILLBAR_FETCH_INTERVAL_SECONDS [[${QUILLBAR_FETCH_INTERVAL_SECONDS}]])
  set(QUILLBAR_RETRY_INTERVAL_SECONDS [[${QUILLBAR_RETRY_INTERVAL_SECONDS}]])
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/packaging/configure-at-install.cmake)
# systemd looks for user units in lib/systemd/user under the prefix, never
# in a multiarch libdir.
install(FILES ${QUILLBAR_CONFIGURED_DIR}/quillbar.service DESTINATION lib/systemd/user)
install(FILES ${QUILLBAR_CONFIGURED_DIR}/quillbar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUILLBAR_CONFIGURED_DIR}/${QUILLBAR_APPLICATION_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${QUILLBAR_CONFIGURED_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
