# What the installed program carries besides what ui/ installs (the program,
# its .desktop file and its 32-pixel icon): the icon at its other sizes, the
# AppStream metainfo and the manual page. The Debian package (debian/) is
# made from this install.
if(NOT TRELISCA_BUILD_UI)
  return()
endif()

include(GNUInstallDirs)

# AppStream accepts only web addresses for screenshots. The project has no
# public web home yet, so no screenshot is listed until this is set to the
# published address of docs/screenshot.png.
set(TRELISCA_SCREENSHOT_URL ""
    CACHE STRING "Web address of the window's screenshot for the AppStream metainfo")
# ui/ names the desktop entry and the icon; the AppStream component takes
# the same ID, as AppStream expects of a desktop application.
get_directory_property(TRELISCA_APPSTREAM_ID DIRECTORY ui DEFINITION TRELISCA_DESKTOP_ID)
if(NOT TRELISCA_APPSTREAM_ID)
  message(FATAL_ERROR "ui/CMakeLists.txt sets no TRELISCA_DESKTOP_ID")
endif()
set(TRELISCA_DESKTOP_ID ${TRELISCA_APPSTREAM_ID}.desktop)

set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_binary ${PROJECT_BINARY_DIR}/packaging)

# The release must be recorded where users and package tools read it.
file(READ ${packaging_source}/trelisca.metainfo.xml.in text)
string(FIND "${text}" "<release version=\"${PROJECT_VERSION}\"" found)
if(found EQUAL -1)
  message(FATAL_ERROR "packaging/trelisca.metainfo.xml.in has no release ${PROJECT_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^trelisca \\(${PROJECT_VERSION}-")
  message(FATAL_ERROR "debian/changelog does not begin with an entry for version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${packaging_source}/trelisca.metainfo.xml.in ${PROJECT_SOURCE_DIR}/debian/changelog)

if(TRELISCA_SCREENSHOT_URL)
  set(TRELISCA_APPSTREAM_SCREENSHOTS
"  <screenshots>
    <screenshot type=\"default\">
      <caption>The main window with a computed result</caption>
      <image>${TRELISCA_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
else()
  set(TRELISCA_APPSTREAM_SCREENSHOTS "")
endif()
configure_file(${packaging_source}/trelisca.metainfo.xml.in
               ${packaging_binary}/${TRELISCA_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${packaging_source}/trelisca.1.in ${packaging_binary}/trelisca.1 @ONLY)

install(FILES ${packaging_binary}/${TRELISCA_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_binary}/trelisca.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The icon at every size that menus and software centres ask for, all drawn
# by scripts/draw-icon from one description; ui/ installs the 32-pixel one,
# the window's own.
set(icons_source ${PROJECT_SOURCE_DIR}/ui/desktop/icons)
foreach(side 16 24 48 64 128 256)
  install(FILES ${icons_source}/trelisca-${side}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps
          RENAME ${TRELISCA_APPSTREAM_ID}.png)
endforeach()
install(FILES ${icons_source}/trelisca.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TRELISCA_APPSTREAM_ID}.svg)
