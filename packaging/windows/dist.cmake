# What the Windows programs need beside them, installed into one flat folder (build-windows/dist):
# cmake --install BUILD --prefix DIST. The NSIS installer (ostrel.nsi) packs that folder.

# The time zones by IANA name: Windows' C runtime knows none, so Debian's tzdata files go with the programs.
set(OSTREL_ZONEINFO_SOURCE /usr/share/zoneinfo CACHE PATH "The tzdata folder shipped as zoneinfo")
if(NOT EXISTS ${OSTREL_ZONEINFO_SOURCE}/Europe/Berlin)
  message(FATAL_ERROR "${OSTREL_ZONEINFO_SOURCE} holds no zone files (Debian's tzdata package)")
endif()
# Copied as plain files (many zones are links to others there), without the posix/ and right/ copies.
file(GLOB_RECURSE ostrel_zones RELATIVE ${OSTREL_ZONEINFO_SOURCE} ${OSTREL_ZONEINFO_SOURCE}/*)
foreach(zone IN LISTS ostrel_zones)
  if(zone MATCHES "^(posix|right)/|\\.(tab|zi)$|^(localtime|posixrules)$")
    continue()
  endif()
  if(EXISTS ${OSTREL_ZONEINFO_SOURCE}/${zone} AND NOT IS_DIRECTORY ${OSTREL_ZONEINFO_SOURCE}/${zone})
    configure_file(${OSTREL_ZONEINFO_SOURCE}/${zone} ${OSTREL_RUN_DIR}/zoneinfo/${zone} COPYONLY)
  endif()
endforeach()

install(TARGETS Ostrel OstrelAdmin ostrel-setup RUNTIME DESTINATION .)
install(FILES ${OSTREL_LIBPQ_DLL} ${OSTREL_RUN_DIR}/ostrel.chm ${OSTREL_RUN_DIR}/ostrel_admin.chm DESTINATION .)
foreach(level RANGE 1 8)
  install(FILES ${OSTREL_RUN_DIR}/level${level} DESTINATION .)
endforeach()
install(DIRECTORY ${OSTREL_RUN_DIR}/zoneinfo DESTINATION .)
