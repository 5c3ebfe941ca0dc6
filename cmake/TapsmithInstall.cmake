# What `cmake --install <build> [--prefix P]` lays out (P defaults to
# CMAKE_INSTALL_PREFIX; the Debian package uses /usr):
#   P/bin/tapsmith
#   P/share/tapsmith/help/                        the help pages (assets/help)
#   P/share/applications/<app id>.desktop         menu entry, opens *.flt files
#   P/share/icons/hicolor/<n>x<n>/apps/<app id>.png, scalable/apps/<app id>.svg
#   P/share/mime/packages/<app id>.xml            the *.flt file type
#   P/share/metainfo/<app id>.metainfo.xml        software centre description
#
# The program's data folder is P/share/tapsmith. The program finds it next to
# its executable (../share/tapsmith, so that a moved prefix still works), and
# src/app code may fall back to TAPSMITH_DATA_DIR, the compile definition
# holding that folder for the configured CMAKE_INSTALL_PREFIX. A build folder
# has no data folder: files the program needs there are copied beside the
# executable.
include_guard()
include(GNUInstallDirs)

# Reverse DNS of the maker's web site: the base name of the desktop entry,
# icon, MIME package and metainfo, and the AppStream component id. It must
# never change once released.
set(TAPSMITH_APP_ID example.veltrano.Tapsmith)

set(TAPSMITH_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tapsmith)
set(TAPSMITH_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/tapsmith)
target_compile_definitions(tapsmith_app PRIVATE TAPSMITH_DATA_DIR="${TAPSMITH_DATA_DIR}")

install(TARGETS tapsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The pages are written separately; a tree without them installs without them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/help/ DESTINATION ${TAPSMITH_DATA_INSTALL_DIR}/help OPTIONAL)

set(desktop_assets ${PROJECT_SOURCE_DIR}/assets/desktop)
install(FILES ${desktop_assets}/${TAPSMITH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_assets}/${TAPSMITH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_assets}/${TAPSMITH_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${TAPSMITH_APP_ID}.xml)

set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size IN LISTS TAPSMITH_ICON_SIZES)
  install(FILES ${TAPSMITH_ICON_DIR}/icon-${size}.png DESTINATION ${icon_theme}/${size}x${size}/apps
          RENAME ${TAPSMITH_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/${TAPSMITH_APP_ID}.svg DESTINATION ${icon_theme}/scalable/apps)

# Installed straight into a prefix, the desktop learns of the new file type,
# menu entry and icons only from its caches; staged installs (DESTDIR, as
# cpack and distribution packaging do) leave that to the target system.
install(CODE "set(tapsmith_data_root \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/RefreshDesktopCaches.cmake)
