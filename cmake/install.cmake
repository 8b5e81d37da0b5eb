# Installing and packaging. Two layouts:
#  - GNU install directories (cmake --install, and the .deb): the program in games, the demo game in
#    share/games/lumbrel/game, the icons, the desktop entry, the AppStream metainfo, the manual page and
#    the players' README; on Linux the SDL3 the program was built with in lib/lumbrel, found
#    through the program's runpath.
#  - LUMBREL_FLAT_PACKAGE (always on Windows): everything in one folder, as the unpacked Linux
#    tar.gz and Windows zip play it (engine.ini, SDL3 and README.txt beside the program).
# CPack makes the packages from either (packaging/package.sh).
# A game's program goes to games/ (Debian's /usr/games) and its documents under its own name.
set(CMAKE_INSTALL_BINDIR games CACHE PATH "The program's folder (games/, as Debian keeps games)")
set(CMAKE_INSTALL_DOCDIR share/doc/lumbrel CACHE PATH "The documents' folder")
include(GNUInstallDirs)
option(LUMBREL_FLAT_PACKAGE "Install into one folder, as the tar.gz and zip packages hold it" OFF)
set(LUMBREL_WEB_URL "https://example.org/lumbrel" CACHE STRING "The project's home page, for the metainfo")
set(LUMBREL_APP_ID "org.example.lumbrel" CACHE STRING "The AppStream component id (reverse domain name)")
set(LUMBREL_MAINTAINER "Lumbrel developers <lumbrel@example.org>" CACHE STRING "The packages' maintainer")
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(STAGE ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${STAGE})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PACKAGING_DIR}/README-players.txt ${CMAKE_SOURCE_DIR}/scripts/package/engine.ini)

# Text files for players carry their system's line ends.
function(lumbrel_text_file from to)
  file(READ ${from} text)
  if(WIN32)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE ${to} "${text}")
endfunction()
lumbrel_text_file(${PACKAGING_DIR}/README-players.txt ${STAGE}/README.txt)
lumbrel_text_file(${CMAKE_SOURCE_DIR}/scripts/package/engine.ini ${STAGE}/engine.ini)

if(WIN32)
  # The exe's icon and version resource, from the icon the kit wrote for this machine's build.
  set(LUMBREL_ICON_FILE "" CACHE FILEPATH "lumbrel.ico written by the data kit (a cross build takes the native build's)")
  if(NOT LUMBREL_ICON_FILE AND LUMBREL_DEMO_DIR AND EXISTS ${LUMBREL_DEMO_DIR}/../icons/lumbrel.ico)
    set(LUMBREL_ICON_FILE ${LUMBREL_DEMO_DIR}/../icons/lumbrel.ico)
  endif()
  if(LUMBREL_ICON_FILE)
    configure_file(${PACKAGING_DIR}/lumbrel.rc.in ${STAGE}/lumbrel.rc @ONLY)
    target_sources(lumbrel PRIVATE ${STAGE}/lumbrel.rc)
    if(TARGET lumbrel-cli)
      target_sources(lumbrel-cli PRIVATE ${STAGE}/lumbrel.rc)
    endif()
  else()
    message(STATUS "No lumbrel.ico (LUMBREL_ICON_FILE): the exe carries no icon")
  endif()
endif()

if(LUMBREL_FLAT_PACKAGE OR WIN32)
  # (Windows installs the way its zip holds the program.)
  install(TARGETS lumbrel RUNTIME DESTINATION .)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/game/ DESTINATION game)
  install(FILES ${STAGE}/README.txt ${STAGE}/engine.ini DESTINATION .)
  if(WIN32)
    install(FILES ${LUMBREL_SDL3_DLL} DESTINATION .)
    if(TARGET lumbrel-cli)
      install(TARGETS lumbrel-cli RUNTIME DESTINATION .)
    endif()
    set(sdl_licence ${LUMBREL_SDL3_PREFIX}/share/licenses/SDL3/LICENSE.txt)
  elseif(NOT EMSCRIPTEN)
    set_target_properties(lumbrel PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(FILES $<TARGET_FILE:SDL3::SDL3-shared> DESTINATION . RENAME libSDL3.so.0)
    file(GLOB sdl_licence /usr/local/share/licenses/SDL3/LICENSE.txt)
  endif()
  if(sdl_licence)
    lumbrel_text_file(${sdl_licence} ${STAGE}/SDL3-LICENSE.txt)
    install(FILES ${STAGE}/SDL3-LICENSE.txt DESTINATION .)
  endif()
elseif(NOT EMSCRIPTEN)
  set(LUMBREL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/lumbrel)
  set(LUMBREL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/lumbrel)
  # The program finds its installed game from its own folder, wherever the tree is put.
  file(RELATIVE_PATH data_from_program /${CMAKE_INSTALL_BINDIR} /${LUMBREL_DATADIR})
  target_compile_definitions(lumbrel PRIVATE LUMBREL_DATA_FROM_PROGRAM="${data_from_program}")
  file(RELATIVE_PATH lib_from_program /${CMAKE_INSTALL_BINDIR} /${LUMBREL_PRIVATE_LIBDIR})
  set_target_properties(lumbrel PROPERTIES INSTALL_RPATH "$ORIGIN/${lib_from_program}")
  install(TARGETS lumbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/game/ DESTINATION ${LUMBREL_DATADIR}/game)
  # Stripped here: CPack strips only what the project builds.
  add_custom_command(
    OUTPUT ${STAGE}/libSDL3.so.0
    COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${STAGE}/libSDL3.so.0 $<TARGET_FILE:SDL3::SDL3-shared>
    DEPENDS $<TARGET_FILE:SDL3::SDL3-shared>
    COMMENT "Stripping SDL3 for the packages")
  add_custom_target(private_sdl3 ALL DEPENDS ${STAGE}/libSDL3.so.0)
  install(FILES ${STAGE}/libSDL3.so.0 DESTINATION ${LUMBREL_PRIVATE_LIBDIR})
  # The menu entry names the program by its whole path: /usr/games is not on every PATH (root's).
  configure_file(${PACKAGING_DIR}/lumbrel.desktop.in ${STAGE}/lumbrel.desktop @ONLY)
  install(FILES ${STAGE}/lumbrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  string(TIMESTAMP LUMBREL_RELEASE_DATE "%Y-%m-%d" UTC)
  configure_file(${PACKAGING_DIR}/lumbrel.metainfo.xml.in ${STAGE}/${LUMBREL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${STAGE}/${LUMBREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${STAGE}/README.txt ${STAGE}/engine.ini DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # Made at build time: the icons (by the kit, from the window icon's art), the manual page (from
  # the program's --help) and the changelog, compressed as Debian wants them.
  find_program(GZIP gzip)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  if(LUMBREL_KIT AND NOT CMAKE_CROSSCOMPILING)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/icons/lumbrel.ico
      COMMAND $<TARGET_FILE:lumbrel-kit> icons ${CMAKE_BINARY_DIR}/icons
      DEPENDS lumbrel-kit
      COMMENT "Writing the icons")
    add_custom_target(icons ALL DEPENDS ${CMAKE_BINARY_DIR}/icons/lumbrel.ico)
    # The screenshots the metainfo names, from the program's own pictures of the demo game (the
    # title and level 1, as --shot draws them headless; a press far off keeps the title), for the
    # home page to show.
    set(shots ${CMAKE_BINARY_DIR}/screenshots)
    add_custom_command(
      OUTPUT ${shots}/title.png ${shots}/level1.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${shots}
      COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy
              $<TARGET_FILE:lumbrel> --shot ${shots}/title.bmp --at 4 --press 5000:left
      COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy
              $<TARGET_FILE:lumbrel> --shot ${shots}/level1.bmp 1
      COMMAND $<TARGET_FILE:lumbrel-kit> png ${shots}/title.bmp ${shots}/title.png
      COMMAND $<TARGET_FILE:lumbrel-kit> png ${shots}/level1.bmp ${shots}/level1.png
      DEPENDS lumbrel lumbrel-kit demo_game
      WORKING_DIRECTORY ${shots}
      COMMENT "Drawing the screenshots")
    add_custom_target(screenshots DEPENDS ${shots}/title.png ${shots}/level1.png)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  endif()
  add_custom_command(
    OUTPUT ${STAGE}/lumbrel.6.gz ${STAGE}/lumbrel.6
    COMMAND ${LUMBREL_RUN} $<TARGET_FILE:lumbrel> --help > ${STAGE}/help.txt
    COMMAND ${Python3_EXECUTABLE} ${PACKAGING_DIR}/manpage.py ${PROJECT_VERSION} ${STAGE}/help.txt ${STAGE}/lumbrel.6
    COMMAND ${GZIP} -9nc ${STAGE}/lumbrel.6 > ${STAGE}/lumbrel.6.gz
    DEPENDS lumbrel ${PACKAGING_DIR}/manpage.py
    COMMENT "Writing the manual page")
  configure_file(${PACKAGING_DIR}/changelog.in ${STAGE}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${STAGE}/changelog.gz
    COMMAND ${GZIP} -9nc ${STAGE}/changelog > ${STAGE}/changelog.gz
    DEPENDS ${STAGE}/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(manual ALL DEPENDS ${STAGE}/lumbrel.6.gz ${STAGE}/changelog.gz)
  install(FILES ${STAGE}/lumbrel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${STAGE}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The packages. The version is the project's.
set(CPACK_PACKAGE_NAME lumbrel)
set(CPACK_PACKAGE_VENDOR "Lumbrel developers")
set(CPACK_PACKAGE_CONTACT "${LUMBREL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plays the 1992 DOS platform game Vokle the Veq from its own files")
set(CPACK_PACKAGE_DESCRIPTION "Lumbrel plays Vokle the Veq, the 1992 DOS platform game, from the game's
own files (VEQ.COM and the .SQZ files), with AdLib FM or PC speaker
music, keyboard and gamepads, a wide or the original view and smooth
motion. It comes with a demo game of its own that plays at once; copy
the DOS game's files into ~/.local/share/Lumbrel/game to play it.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${LUMBREL_WEB_URL})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME lumbrel-${PROJECT_VERSION}-windows-x86_64)
elseif(LUMBREL_FLAT_PACKAGE)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME lumbrel-${PROJECT_VERSION}-linux-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMBREL_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LUMBREL_WEB_URL})
  # What the program and its private SDL3 link, found by dpkg-shlibdeps among Debian 12's
  # packages, and what SDL3 opens when it draws a window and plays sound.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/lumbrel)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxi6, libxrandr2, libxfixes3, libxss1, libxkbcommon0, libegl1 | libgl1, libasound2 | libpulse0")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libwayland-client0, libwayland-cursor0, libwayland-egl1, libdecor-0-0, libpulse0")
endif()
include(CPack)
