# The Linux programs' documents and their Debian package. Installs a manual
# page for each program built, the copyright file, the changelog, the
# site planner's documentation and (given DRAVELIN_WEB_PAGE) the web page
# with its desktop entry, and sets up CPack to make dravelin_<version>_<arch>.deb from the install rules
# (scripts/package runs it). The Windows downloads are made by
# scripts/package from the cross builds, so a Windows build has nothing here;
# nor has the web build, whose page scripts/package takes from web/build
# into every download.
if(WIN32 OR EMSCRIPTEN)
  return()
endif()
include(GNUInstallDirs)

set(pkg_source ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_binary ${PROJECT_BINARY_DIR}/packaging)
set(pkg_docdir ${CMAKE_INSTALL_DATADIR}/doc/dravelin)

# Manual pages, of the project version, compressed as Debian keeps them.
set(manuals)
if(DRAVELIN_QT)
  list(APPEND manuals dravelin)
endif()
if(DRAVELIN_CLI)
  list(APPEND manuals dravelin-cli)
endif()
find_program(DRAVELIN_GZIP NAMES gzip REQUIRED)
set(manual_files)
foreach(name ${manuals})
  configure_file(${pkg_source}/man/${name}.1.in ${pkg_binary}/${name}.1 @ONLY NEWLINE_STYLE UNIX)
  add_custom_command(
    OUTPUT ${pkg_binary}/${name}.1.gz
    COMMAND ${DRAVELIN_GZIP} -9nf -k ${pkg_binary}/${name}.1
    DEPENDS ${pkg_binary}/${name}.1
    COMMENT "Compressing the manual page ${name}.1"
    VERBATIM)
  list(APPEND manual_files ${pkg_binary}/${name}.1.gz)
endforeach()
add_custom_target(dravelin_manuals ALL DEPENDS ${manual_files})
install(FILES ${manual_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's changelog, whose latest entry is the project version
# (scripts/test-package checks that).
add_custom_command(
  OUTPUT ${pkg_binary}/changelog.gz
  COMMAND ${DRAVELIN_GZIP} -9nc ${pkg_source}/changelog > ${pkg_binary}/changelog.gz
  DEPENDS ${pkg_source}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(dravelin_changelog ALL DEPENDS ${pkg_binary}/changelog.gz)
install(FILES ${pkg_binary}/changelog.gz DESTINATION ${pkg_docdir})

# dravelin-cli is linked statically (see cli/CMakeLists.txt), and the planner's
# desktop entry runs xdg-open: lintian is told what these look like.
if(DRAVELIN_CLI)
  install(FILES ${pkg_source}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME dravelin)
endif()

# The site planner's documentation, with its project file's schema and the
# example sites, for dravelin-cli plan.
if(DRAVELIN_CLI)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/plan/ DESTINATION ${pkg_docdir}/plan)
endif()

# The web page (web/build's single-file dravelin.html, given as
# DRAVELIN_WEB_PAGE; scripts/package gives it) in share/dravelin, with the
# planner's shortcut beside it (web/dravelin-planner.html, which opens the
# page on its Planner tab), and the desktop entry "Dravelin Planner" that
# opens the shortcut in the default browser. The entry names the shortcut
# where this install puts it, so it is written at install time.
set(DRAVELIN_WEB_PAGE "" CACHE FILEPATH "The web page (web/build's dravelin.html) to install with its desktop entry; empty for none")
if(DRAVELIN_WEB_PAGE)
  set(web_datadir ${CMAKE_INSTALL_DATADIR}/dravelin)
  install(FILES ${DRAVELIN_WEB_PAGE} DESTINATION ${web_datadir} RENAME dravelin.html)
  install(FILES ${PROJECT_SOURCE_DIR}/web/dravelin-planner.html DESTINATION ${web_datadir})
  install(
    CODE "set(page \"\${CMAKE_INSTALL_PREFIX}/${web_datadir}/dravelin-planner.html\")
          configure_file(\"${pkg_source}/dravelin-planner.desktop.in\"
                         \"${pkg_binary}/dravelin-planner.desktop\" @ONLY NEWLINE_STYLE UNIX)")
  install(FILES ${pkg_binary}/dravelin-planner.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The copyright file: the licence and the notices of the libraries compiled
# into the programs.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE DRAVELIN_LICENSE)
file(READ ${pkg_source}/third-party.txt DRAVELIN_THIRD_PARTY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${pkg_source}/third-party.txt)
configure_file(${pkg_source}/copyright.in ${pkg_binary}/copyright @ONLY NEWLINE_STYLE UNIX)
install(FILES ${pkg_binary}/copyright DESTINATION ${pkg_docdir})

# The Debian package: everything installed, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dravelin developers")
set(CPACK_PACKAGE_CONTACT "Dravelin developers <dravelin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "storage planner for video recorders and camera sites")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Dravelin plans the disk storage of video recorders. Its site planner sizes
a whole site - groups of cameras with their streams, schedules, events and
retention, on disks in RAID arrays with hot spares - and tells how long a
storage keeps the recordings or which bitrates fit into it. The classic
calculator answers one question at a time for a recorder of several
channels at one bitrate.
.
This package holds the planner as a web page that works offline (Dravelin
Planner in the menu) and on the command line (dravelin-cli plan), with its
documents and example sites, and the desktop calculator, dravelin, with the
same calculations on the command line, dravelin-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${DRAVELIN_PACKAGE_PREFIX})
# The install runs with the package's prefix (and the staging folder as
# DESTDIR), so that the planner's desktop entry names the page's real place.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${DRAVELIN_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(depends)
if(DRAVELIN_QT)
  # Qt loads its display plugins at run time, where dpkg-shlibdeps cannot see them.
  list(APPEND depends qt6-qpa-plugins)
endif()
if(DRAVELIN_WEB_PAGE)
  # The planner's desktop entry opens the page with xdg-open.
  list(APPEND depends xdg-utils)
endif()
if(DRAVELIN_TIME_ZONE_DATABASE)
  # The command line looks up a site's time zone by name in the system's
  # database.
  list(APPEND depends tzdata)
endif()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
