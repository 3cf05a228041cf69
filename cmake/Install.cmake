# What `cmake --install` puts under the prefix, and the Debian package made from it (cpack -G DEB).
include(GNUInstallDirs)

set(TOLVANE_APP_ID com.quandrel.Tolvane)
set(TOLVANE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tolvane)

install(TARGETS tolvane tolvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The program files the programs find in ../share/tolvane. The module index of stdmib/ is written
# again once the modules are in place: it holds their modification times.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/stdmib/ DESTINATION ${TOLVANE_DATA_DIR}/stdmib
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ PATTERN .gitkeep EXCLUDE)
install(CODE "set(stdmib \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TOLVANE_DATA_DIR}/stdmib\")
              execute_process(COMMAND \"$<TARGET_FILE:write_module_index>\" \"\${stdmib}\" RESULT_VARIABLE failed)
              if(failed)
                message(FATAL_ERROR \"cannot write the module index of \${stdmib}\")
              endif()
              file(CHMOD \"\${stdmib}/.tolvane-modules\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
install(FILES ${CMAKE_SOURCE_DIR}/doc/QuandrelTolvane.htm DESTINATION ${TOLVANE_DATA_DIR}/doc)

# Desktop integration.
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${TOLVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${TOLVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/tolvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${TOLVANE_APP_ID}.xml)
install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/tolvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TOLVANE_APP_ID}.svg)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/tolvane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TOLVANE_APP_ID}.png)
endforeach()

# Manual pages (compressed, as Debian keeps them) and the shell completion.
foreach(page tolvane.1 tolvane-cli.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/doc/man/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/man/${page} VERBATIM)
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/tolvane-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tolvane-cli)

# What Debian asks of every package: the copyright file and a compressed changelog.
set(changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/dist/debian/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR Quandrel)
set(CPACK_PACKAGE_CONTACT "Quandrel Tolvane developers <tolvane@quandrel.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OID library editor for SNMP MIB modules")
# Debian's extended description: lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvane reads SNMP MIB modules (SMIv1 and SMIv2), resolves the OID of every\n\
object and turns the pollable objects into an OID library: named, typed entries\n\
with units, scale, value mode and lookup tables that a network monitor polls.\n\
The editor shows the library as a tree where the entries are edited and a\n\
subset is saved; tolvane-cli parses, imports, dumps and checks libraries\n\
against a device from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quandrel.com/tolvane")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The folders a package shares with others belong to the system: not ours to own in the listing.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
