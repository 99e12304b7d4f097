# Installing the program as a Linux desktop program, and packing it into a
# Debian package (cpack -G DEB, run by ./dev package): the program, its
# launcher entry, its icon as SVG and PNGs, AppStream metainfo, the manual
# page, the copyright file and the changelog. The files come from
# packaging/; the PNG icons are rendered from the SVG with rsvg-convert.

include(GNUInstallDirs)

set(TOLVEX_HOMEPAGE "https://tolvex-mod-tool.example/" CACHE STRING
    "The project's home page, named by the package and the metainfo")
set(TOLVEX_APPSTREAM_ID "example.tolvex_mod_tool.TolvexModTool" CACHE STRING
    "AppStream component id: the home page's domain reversed, then the program")
set(TOLVEX_SCREENSHOT_URL "${TOLVEX_HOMEPAGE}docs/main-window.png" CACHE STRING
    "Picture of the main window shown by software centres")
set(TOLVEX_MAINTAINER "The Tolvex Mod Tool developers <maintainers@users.noreply.c-seed-118bd2b4.example>")

set(_src "${PROJECT_SOURCE_DIR}/packaging")
set(_gen "${PROJECT_BINARY_DIR}/packaging")
set(_doc "${CMAKE_INSTALL_DATADIR}/doc/tolvex-mod-tool")
set(_icons "${CMAKE_INSTALL_DATADIR}/icons/hicolor")

install(TARGETS tolvex-mod-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${_src}/tolvex-mod-tool.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${_src}/tolvex-mod-tool.svg" DESTINATION ${_icons}/scalable/apps)
install(FILES "${_src}/copyright" DESTINATION ${_doc})

configure_file("${_src}/tolvex-mod-tool.metainfo.xml.in" "${_gen}/${TOLVEX_APPSTREAM_ID}.metainfo.xml" @ONLY)
install(FILES "${_gen}/${TOLVEX_APPSTREAM_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual page and changelog, compressed as Debian wants them: gzip -9 without
# a name or a time stamp, so that the same sources give the same bytes.
configure_file("${_src}/tolvex-mod-tool.1.in" "${_gen}/tolvex-mod-tool.1" @ONLY)
configure_file("${_src}/changelog" "${_gen}/changelog.Debian" COPYONLY)
set(_packed "${_gen}/tolvex-mod-tool.1.gz" "${_gen}/changelog.Debian.gz")
foreach(_file IN LISTS _packed)
  string(REGEX REPLACE "\\.gz$" "" _plain "${_file}")
  add_custom_command(OUTPUT "${_file}"
    COMMAND gzip -9nkf "${_plain}"
    DEPENDS "${_plain}" VERBATIM)
endforeach()
install(FILES "${_gen}/tolvex-mod-tool.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${_gen}/changelog.Debian.gz" DESTINATION ${_doc})

set(_pngs)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(_size 16 22 24 32 48 64 128 256 512)
    set(_png "${_gen}/icons/${_size}x${_size}/tolvex-mod-tool.png")
    add_custom_command(OUTPUT "${_png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${_gen}/icons/${_size}x${_size}"
      COMMAND ${RSVG_CONVERT} -w ${_size} -h ${_size} -o "${_png}" "${_src}/tolvex-mod-tool.svg"
      DEPENDS "${_src}/tolvex-mod-tool.svg" VERBATIM)
    install(FILES "${_png}" DESTINATION ${_icons}/${_size}x${_size}/apps)
    list(APPEND _pngs "${_png}")
  endforeach()
else()
  install(CODE "message(FATAL_ERROR \"rsvg-convert is missing, so the PNG icons cannot be made: \
apt-get install librsvg2-bin (./dev package does)\")")
endif()
add_custom_target(tolvex_package_files ALL DEPENDS ${_packed} ${_pngs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvex-mod-tool)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the on-screen size of ships and weapons in game data")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "An editor for game modders. It reads a folder of ship hull and component\n\
definition files, lists the display size of every ship hull and the body\n\
scaling of every component, computes new values with a factor, lets the user\n\
correct them one by one or in bulk, and writes modified copies of the files\n\
into a target folder. The apply sub-command re-applies saved work without a\n\
window.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLVEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)  # "games" is for games in /usr/games
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOLVEX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
