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

# Windows names its zones its own way ("W. Europe Standard Time"): the Unicode consortium's table, from
# Debian's unicode-cldr-core, gives each one's IANA name, one "Windows name<TAB>IANA name" line per zone.
set(OSTREL_WINDOWS_ZONES /usr/share/unicode/cldr/common/supplemental/windowsZones.xml
    CACHE FILEPATH "CLDR's table of Windows zone names")
if(NOT EXISTS ${OSTREL_WINDOWS_ZONES})
  message(FATAL_ERROR "${OSTREL_WINDOWS_ZONES} is missing (Debian's unicode-cldr-core package)")
endif()
file(STRINGS ${OSTREL_WINDOWS_ZONES} ostrel_zone_map REGEX "territory=\"001\"")
set(ostrel_zone_table "")
foreach(line IN LISTS ostrel_zone_map)
  if(line MATCHES "other=\"([^\"]+)\" territory=\"001\" type=\"([^\" ]+)\"")
    string(APPEND ostrel_zone_table "${CMAKE_MATCH_1}\t${CMAKE_MATCH_2}\n")
  endif()
endforeach()
file(WRITE ${OSTREL_RUN_DIR}/zoneinfo/windowsZones.tab "${ostrel_zone_table}")

install(TARGETS Ostrel OstrelAdmin ostrel-setup RUNTIME DESTINATION .)
install(FILES ${OSTREL_LIBPQ_DLL} ${OSTREL_RUN_DIR}/ostrel.chm ${OSTREL_RUN_DIR}/ostrel_admin.chm DESTINATION .)
foreach(level RANGE 1 8)
  install(FILES ${OSTREL_RUN_DIR}/level${level} DESTINATION .)
endforeach()
install(DIRECTORY ${OSTREL_RUN_DIR}/zoneinfo DESTINATION .)
