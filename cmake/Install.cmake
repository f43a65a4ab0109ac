# What desktops, software centres and the screensaver daemon need besides the
# program, the licence and the changelog: installed by `cmake --install` and
# packaged alike.

# The icon is made from the program's own icon data at build time, so that
# the one desktops show is always the one the program's window shows.
add_executable(xprismoire-icon-png ${PROJECT_SOURCE_DIR}/tools/icon_png.cpp)
target_link_libraries(xprismoire-icon-png PRIVATE xprismoire_x11)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/xprismoire.png
  COMMAND xprismoire-icon-png ${PROJECT_BINARY_DIR}/xprismoire.png
  DEPENDS xprismoire-icon-png
  COMMENT "Writing the icon as PNG")
add_custom_target(xprismoire_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/xprismoire.png)

install(FILES data/xprismoire.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/xprismoire.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES data/xprismoire.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# Software centres list the program from its AppStream metadata, named by
# its id.
install(FILES data/xprismoire.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME invalid.xprismoire.xprismoire.metainfo.xml)
install(FILES data/copyright data/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
