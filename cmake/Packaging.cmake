# Installing the desktop game and packing it as a .deb.
#
#   cmake --install build --prefix /usr/local     (or DESTDIR=... for a staging folder)
#   (cd build && cpack -G DEB)                    -> build/sugar-swap_<version>_<arch>.deb
#
# Layout under the prefix: bin/sugar-swap, share/sugar-swap/Resources/, the menu entry,
# the AppStream metainfo and the icons. The game finds its data from where the binary
# is (GAME_INSTALLED_DATA, relative), so the same package works under any prefix.
include(GNUInstallDirs)

set(GAME_APP_ID "org.sugarswap.SugarSwap")
set(GAME_PACKAGE "sugar-swap")
set(GAME_LINUX_DIR "${CMAKE_SOURCE_DIR}/desktop/linux")
set(GAME_DATA_DIR "${CMAKE_INSTALL_DATADIR}/${GAME_PACKAGE}")

file(RELATIVE_PATH GAME_DATA_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${GAME_DATA_DIR}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/desktop/main.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS GAME_INSTALLED_DATA="${GAME_DATA_FROM_BIN}" GAME_APP_ID="${GAME_APP_ID}")

if(TARGET game_exe)
  install(PROGRAMS $<TARGET_FILE:game_exe> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${GAME_PACKAGE})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources DESTINATION ${GAME_DATA_DIR})
install(FILES ${GAME_LINUX_DIR}/${GAME_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${GAME_LINUX_DIR}/${GAME_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/${GAME_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${GAME_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${GAME_LINUX_DIR}/icons/${size}x${size}/${GAME_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${GAME_LINUX_DIR}/icons/scalable/${GAME_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${GAME_PACKAGE} RENAME copyright)

set(CPACK_PACKAGE_NAME ${GAME_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sugar Swap developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Match-three puzzle game: swap candies into lines")
set(CPACK_PACKAGE_DESCRIPTION "Swap two neighbouring candies to make lines of three or more; \
lines of four and five and crossing lines blast rows, columns and every candy of a kind. \
140 levels in four worlds, each with its own goals and move limit.")
set(CPACK_PACKAGE_CONTACT "The Sugar Swap developers <developers@sugarswap.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends: from the libraries the binary links
set(CPACK_STRIP_FILES ON)
include(CPack)
