# Installing and packaging. The programs find everything by relative name in their working folder, so
# they are installed out of the PATH and started by launchers that enter one shared data folder first.
include(GNUInstallDirs)

set(OSTREL_DATA_DIR "/var/lib/ostrel" CACHE PATH
    "Shared data folder (staff.db) that the installed launchers start the programs in")

set(ostrel_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(ostrel_libexec ${CMAKE_INSTALL_LIBEXECDIR}/ostrel)
set(ostrel_share ${CMAKE_INSTALL_DATADIR}/ostrel)
set(ostrel_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/ostrel)

# The console is being finished elsewhere: everything of it is installed once its target exists.
set(ostrel_programs Ostrel:ostrel:Ostrel)
if(TARGET OstrelAdmin)
  list(APPEND ostrel_programs "OstrelAdmin:ostrel-admin:Ostrel Admin")
endif()

# The launchers find the program and the shipped files relative to their own place.
file(RELATIVE_PATH BIN_TO_LIBEXEC ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/ostrel)
file(RELATIVE_PATH BIN_TO_SHARE ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ostrel)
set(DATA_DIR ${OSTREL_DATA_DIR})

foreach(entry IN LISTS ostrel_programs)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 PROGRAM)
  list(GET entry 1 LAUNCHER)
  list(GET entry 2 TITLE)
  configure_file(${ostrel_packaging}/launcher.in ${CMAKE_BINARY_DIR}/packaging/${LAUNCHER} @ONLY)
  install(TARGETS ${PROGRAM} RUNTIME DESTINATION ${ostrel_libexec})
  install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/${LAUNCHER} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${ostrel_packaging}/${LAUNCHER}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 32 64 128 256)
    install(FILES ${ostrel_packaging}/icons/${LAUNCHER}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${LAUNCHER}.png)
  endforeach()
endforeach()
install(TARGETS ostrel-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A session the display manager lists: the kiosk alone in a kiosk compositor, where no desktop can be locked.
install(FILES ${ostrel_packaging}/ostrel-kiosk.session.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/wayland-sessions
        RENAME ostrel-kiosk.desktop)
# How to make a PC the kiosk's alone; the package itself changes no system setting.
install(FILES ${ostrel_packaging}/kiosk-pc/README.kiosk-pc DESTINATION ${ostrel_doc})
install(FILES ${ostrel_packaging}/kiosk-pc/10-ostrel-kiosk.conf DESTINATION ${ostrel_doc}/examples)

# Everything in share/ostrel is what the launchers link into the data folder.
set(ostrel_help_files ${OSTREL_RUN_DIR}/ostrel.chm ${OSTREL_RUN_DIR}/ostrel_admin.chm)
set(ostrel_shipped ${ostrel_help_files})
foreach(level RANGE 1 8)
  list(APPEND ostrel_shipped ${OSTREL_RUN_DIR}/level${level})
endforeach()
install(FILES ${ostrel_shipped} DESTINATION ${ostrel_share})

# The help files live in share/ostrel because a package must not need share/doc to work; share/doc
# gets links to them.
file(RELATIVE_PATH doc_to_share ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/ostrel ${CMAKE_INSTALL_FULL_DATADIR}/ostrel)
set(doc_links)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/doc)
foreach(help IN LISTS ostrel_help_files)
  get_filename_component(name ${help} NAME)
  file(CREATE_LINK ${doc_to_share}/${name} ${CMAKE_BINARY_DIR}/packaging/doc/${name} SYMBOLIC)
  list(APPEND doc_links ${CMAKE_BINARY_DIR}/packaging/doc/${name})
endforeach()
install(FILES ${doc_links} DESTINATION ${ostrel_doc})

# --- the Debian package (cpack -G DEB in the build folder) ----------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "Ostrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "staff time clock with a punch kiosk and an administration console")
set(CPACK_PACKAGE_DESCRIPTION
    "Employees sign in and out at the kiosk by typing their ID; the administrator keeps the staff,\n\
holidays and payroll in the console. Both share one SQLite store in ${OSTREL_DATA_DIR},\n\
created with ostrel-setup, or a store on a PostgreSQL server for several entrances.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrel maintainers <maintainers@ostrel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; only what the maintainer scripts run is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, tzdata")
# GTK draws its theme's check marks and radio bullets from SVG pictures.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librsvg2-common")
# The launchers show their refusals in a message box with either one; the kiosk session runs in cage, which
# does not start without Xwayland. A store on a server needs a PostgreSQL server somewhere on the network,
# not on every kiosk: the client library (libpq5) is a dependency through dpkg-shlibdeps, the server only a
# suggestion.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity | x11-utils, cage, xwayland, postgresql")
set(OSTREL_PACKAGE_SHARE ${CPACK_PACKAGING_INSTALL_PREFIX}/${ostrel_share})
configure_file(${ostrel_packaging}/debian/postinst.in ${CMAKE_BINARY_DIR}/packaging/debian/postinst @ONLY)
configure_file(${ostrel_packaging}/debian/postrm.in ${CMAKE_BINARY_DIR}/packaging/debian/postrm @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/debian/postinst ${CMAKE_BINARY_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
