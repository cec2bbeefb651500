# The Windows build: programs built here run under Wine (the help-file fixer during the build, the tests
# under ctest), and libpq.dll, the one library that is not linked in, sits beside the programs.
if(CMAKE_CROSSCOMPILING)
  find_program(OSTREL_WINE wine REQUIRED)
  set(OSTREL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The Wine prefix the build and the tests run in")
endif()

pkg_get_variable(ostrel_pq_prefix libpq prefix)
find_file(OSTREL_LIBPQ_DLL libpq.dll PATHS ${ostrel_pq_prefix}/bin ${ostrel_pq_prefix}/lib REQUIRED NO_DEFAULT_PATH)
get_filename_component(ostrel_libpq_dir ${OSTREL_LIBPQ_DLL} DIRECTORY)
# Wine's PATH holds Windows names: the whole Unix file system is drive Z.
string(REPLACE "/" "\\" ostrel_libpq_winpath "Z:${ostrel_libpq_dir}")

if(CMAKE_CROSSCOMPILING)
  # Quiet, without the .NET and Gecko installers a new prefix would offer, and finding libpq.dll.
  set(OSTREL_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
  file(WRITE ${OSTREL_WINE_RUN}
    "#!/bin/sh\n"
    "# Runs a Windows program of this build under Wine.\n"
    "export WINEPREFIX=\"\${WINEPREFIX:-${OSTREL_WINEPREFIX}}\"\n"
    "export WINEDEBUG=\"\${WINEDEBUG:--all}\"\n"
    "export WINEDLLOVERRIDES=\"mscoree,mshtml=\"\n"
    "export WINEPATH='${ostrel_libpq_winpath}'\n"
    "exec ${OSTREL_WINE} \"$@\"\n")
  file(CHMOD ${OSTREL_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  # Every program target made after this runs through it in custom commands and tests.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_WINE_RUN})
endif()

file(COPY ${OSTREL_LIBPQ_DLL} DESTINATION ${OSTREL_RUN_DIR})
