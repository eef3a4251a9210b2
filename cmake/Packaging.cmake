# Installing the desktop game and packing it as a .deb.
#
#   cmake --install build --prefix /usr/local     (or DESTDIR=... for a staging folder)
#   (cd build && cpack -G DEB)                    -> build/sugar-swap_<version>_<arch>.deb
#
# Layout under the prefix, as the distributions keep a game: games/sugar-swap (stripped),
# share/games/sugar-swap/Resources/, the manual page sugar-swap(6), the documentation and
# changelog under share/doc/sugar-swap/, the menu entry, the AppStream metainfo and the
# icons. The game finds its data and documentation from where the binary is
# (GAME_INSTALLED_DATA, GAME_INSTALLED_DOCS, relative), so the same package works under
# any prefix.
include(GNUInstallDirs)

set(GAME_APP_ID "org.sugarswap.SugarSwap")
set(GAME_PACKAGE "sugar-swap")
set(GAME_LINUX_DIR "${CMAKE_SOURCE_DIR}/desktop/linux")
set(GAME_PACKAGE_PREFIX "/usr")   # where the .deb installs
set(GAME_BIN_DIR "games")
set(GAME_DATA_DIR "${CMAKE_INSTALL_DATADIR}/games/${GAME_PACKAGE}")
set(GAME_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/${GAME_PACKAGE}")
# The changelog's date in the form Debian's changelog writes it.
set(GAME_CHANGELOG_DATE "Fri, 25 Dec 2026 12:00:00 +0000")

file(RELATIVE_PATH GAME_DATA_FROM_BIN "/prefix/${GAME_BIN_DIR}" "/prefix/${GAME_DATA_DIR}")
file(RELATIVE_PATH GAME_DOCS_FROM_BIN "/prefix/${GAME_BIN_DIR}" "/prefix/${GAME_DOC_DIR}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/desktop/main.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS GAME_INSTALLED_DATA="${GAME_DATA_FROM_BIN}"
             GAME_INSTALLED_DOCS="${GAME_DOCS_FROM_BIN}" GAME_APP_ID="${GAME_APP_ID}")

if(TARGET game_exe)
  install(PROGRAMS $<TARGET_FILE:game_exe> DESTINATION ${GAME_BIN_DIR} RENAME ${GAME_PACKAGE})
  # CPack strips only what install(TARGETS) installs; the game is installed under its own
  # name, so it is stripped here, as a distribution's build does.
  if(CMAKE_STRIP)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                    --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GAME_BIN_DIR}/${GAME_PACKAGE}\"
                  RESULT_VARIABLE _strip_result)
                  if(NOT _strip_result EQUAL 0)
                    message(FATAL_ERROR \"strip failed on the installed game\")
                  endif()")
  endif()

  # The manual page, made from the option list --help shows (desktop/manpage).
  add_executable(game_manpage ${CMAKE_SOURCE_DIR}/desktop/manpage/ManPageMain.cpp)
  target_link_libraries(game_manpage PRIVATE desktop)
  set(GAME_MANPAGE ${CMAKE_BINARY_DIR}/${GAME_PACKAGE}.6.gz)
  add_custom_command(
    OUTPUT ${GAME_MANPAGE}
    COMMAND game_manpage ${GAME_PACKAGE} ${GAME_PACKAGE_PREFIX}/${GAME_DOC_DIR}/automation.md
            | gzip -9n > ${GAME_MANPAGE}
    DEPENDS game_manpage
    COMMENT "sugar-swap(6), from the option list")
  add_custom_target(game_manpage_gz ALL DEPENDS ${GAME_MANPAGE})
  install(FILES ${GAME_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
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
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${GAME_DOC_DIR} RENAME copyright)
# The documentation --help points to, and the changelog (a native package's, compressed as
# the distributions keep it).
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/automation.md DESTINATION ${GAME_DOC_DIR})
configure_file(${GAME_LINUX_DIR}/changelog ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  COMMENT "the package's changelog")
add_custom_target(game_changelog_gz ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${GAME_DOC_DIR})

set(CPACK_PACKAGE_NAME ${GAME_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sugar Swap developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Match-three puzzle game: swap candies into lines")
# The package's long description (after the summary line), in lines of at most 80
# characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Swap two neighbouring candies to make lines of three or more; lines of four
and five and crossing lines blast rows, columns and every candy of a kind.
.
There are 140 levels in four worlds, each with its own goals (candies to
collect, layers and donuts to clear, keys to free, cakes to bring down) and
move limit. Play with the mouse, a touch screen or the keyboard alone.")
set(CPACK_PACKAGE_CONTACT "The Sugar Swap developers <developers@sugarswap.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${GAME_PACKAGE_PREFIX})
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends: from the libraries the binary links
set(CPACK_STRIP_FILES ON)
include(CPack)
