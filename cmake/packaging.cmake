# The Debian package: in a build with the window, `cpack -G DEB` makes
# trelisca_<version>_<arch>.deb. ui/ installs the program, its .desktop file
# and its 32-pixel icon; this file adds what a Debian package carries besides
# (the icon at its other sizes, the AppStream metainfo, the manual page, the
# copyright file and the changelog) and the package's control fields.
if(NOT TRELISCA_BUILD_UI)
  return()
endif()

include(GNUInstallDirs)

set(TRELISCA_PACKAGE_MAINTAINER "Trelisca developers <developers@trelisca.invalid>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")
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
foreach(record changelog trelisca.metainfo.xml.in)
  file(READ ${packaging_source}/${record} text)
  string(FIND "${text}" "${PROJECT_VERSION}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "packaging/${record} has no entry for version ${PROJECT_VERSION}")
  endif()
endforeach()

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

# Debian wants manual pages and changelogs compressed at the highest level and
# without a name or time stamp in the gzip header (-n), so that rebuilding
# gives the same bytes.
find_program(TRELISCA_GZIP gzip REQUIRED)
function(trelisca_gzip source target)
  execute_process(COMMAND ${TRELISCA_GZIP} -9 -n -c ${source}
                  OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${source} failed")
  endif()
endfunction()
trelisca_gzip(${packaging_binary}/trelisca.1 ${packaging_binary}/trelisca.1.gz)
trelisca_gzip(${packaging_source}/changelog ${packaging_binary}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_source}/changelog)

install(FILES ${packaging_binary}/${TRELISCA_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_binary}/trelisca.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_source}/copyright ${packaging_binary}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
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

# A stripped install (cpack strips) also drops the compiler's version notes,
# as Debian's own packaging tools do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/trelisca\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trelisca)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRELISCA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared-library dependencies come from dpkg-shlibdeps; the window's font
# is named by family at run time, so its package is listed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
# The synopsis line is the project's description; this is the long text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tie the 2n free ends of n strings together in random pairs: how many
closed loops form on average? Type n in a small window with an Italian
interface and it shows the expected number, 1 + 1/3 + 1/5 + ... +
1/(2n - 1), with three decimals.

The sum is computed in an exact software emulation of 80-bit extended
precision with every partial sum rounded to a six-byte real, so the
result is the same to the last digit on every processor.")

# The time stamps that the build and the package record (the resource
# compiler's file dates, the package's file dates) are the release's date
# from the changelog, unless SOURCE_DATE_EPOCH is set when CMake configures
# or cpack runs: building the same sources again gives the same bytes.
find_program(TRELISCA_DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TRELISCA_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(TRELISCA_DPKG_PARSECHANGELOG)
  execute_process(
    COMMAND ${TRELISCA_DPKG_PARSECHANGELOG} -l ${packaging_source}/changelog -S Timestamp
    OUTPUT_VARIABLE TRELISCA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed OR NOT TRELISCA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "packaging/changelog: dpkg-parsechangelog gives no release date")
  endif()
endif()
if(TRELISCA_SOURCE_DATE_EPOCH)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TRELISCA_SOURCE_DATE_EPOCH}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake.in
                 ${packaging_binary}/cpack_options.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${packaging_binary}/cpack_options.cmake)
endif()

include(CPack)
