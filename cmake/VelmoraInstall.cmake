# Installation and the Debian package.
#
#   cmake --install build --prefix /usr           (or a DESTDIR)
#   cmake --build build --target package          velmora_<version>_<arch>.deb, by CPack
#
# The program directory (everything build/dist holds) goes to <prefix>/lib/velmora; the
# programs are linked into <prefix>/bin; the desktop entry, the icons and the manual pages go
# where the desktop looks for them. The program directory is relocatable, so the same files
# work under any prefix or under /opt/velmora (VELMORA_INSTALL_PROGRAM_DIR=/opt/velmora).

include(GNUInstallDirs)
set(VELMORA_INSTALL_PROGRAM_DIR "lib/velmora" CACHE STRING
  "The program directory of an installation, relative to the prefix (or absolute)")

install(DIRECTORY "${VELMORA_DIST_DIR}/" DESTINATION "${VELMORA_INSTALL_PROGRAM_DIR}" USE_SOURCE_PERMISSIONS)

# The programs on the path: links into the program directory, so that each finds its folder.
set(velmora_links "${CMAKE_BINARY_DIR}/install/bin")
file(MAKE_DIRECTORY "${velmora_links}")
if(IS_ABSOLUTE "${VELMORA_INSTALL_PROGRAM_DIR}")
  set(velmora_program_target "${VELMORA_INSTALL_PROGRAM_DIR}")
else()
  set(velmora_program_target "../${VELMORA_INSTALL_PROGRAM_DIR}")
endif()
foreach(program velmora velmora-tool lyricsd)
  file(CREATE_LINK "${velmora_program_target}/${program}" "${velmora_links}/${program}" SYMBOLIC)
endforeach()
install(DIRECTORY "${velmora_links}/" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The desktop entry starts the player by its absolute path under the prefix of this very
# installation (so it is written as the files are installed), and the player's installation
# module then recognises it as its own and writes no copy for the user.
install(CODE "
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/velmora.desktop\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  message(STATUS \"Installing: \${entry}\")
  execute_process(COMMAND \"$<TARGET_FILE:velmora-desktop-entry>\"
    \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmora\" \"\${entry}\" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"the desktop entry could not be written\")
  endif()")
install(DIRECTORY "${VELMORA_DIST_DIR}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

install(FILES
  "${PROJECT_SOURCE_DIR}/docs/man/velmora.1"
  "${PROJECT_SOURCE_DIR}/docs/man/velmora-tool.1"
  "${PROJECT_SOURCE_DIR}/docs/man/lyricsd.1"
  DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The Debian package. Its dependencies are the Debian packages of the libraries the programs
# link (found by dpkg-shlibdeps), and of those the engine opens when a song first needs them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <maintainers@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinned music player with synchronized lyrics")
set(CPACK_PACKAGE_DESCRIPTION "Velmora plays local files and internet radio and shows time-tagged lyrics line by line in
 step with the music. It comes with skins, an equalizer, a media library, a lyric editor and
 velmora-tool, its command-line companion, and lyricsd, a lyrics service of your own.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.invalid/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${VELMORA_DIST_DIR}")
# The engine's on-demand libraries are opened by name, so dpkg-shlibdeps cannot see them: their
# packages are asked of dpkg here. Qt's platform plug-ins are loaded by Qt the same way.
set(velmora_depends "qt6-qpa-plugins")
get_property(velmora_on_demand GLOBAL PROPERTY VELMORA_ON_DEMAND_LIBRARY_FILES)
find_program(VELMORA_DPKG_QUERY dpkg-query)
foreach(library_file IN LISTS velmora_on_demand)
  if(NOT VELMORA_DPKG_QUERY)
    break()
  endif()
  execute_process(COMMAND "${VELMORA_DPKG_QUERY}" -S "${library_file}"
    OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^([^:]+):.*" "\\1" package "${owner}")
  if(NOT failed AND package AND NOT velmora_depends MATCHES "(^|, )${package}(,|$)")
    string(APPEND velmora_depends ", ${package}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${velmora_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum, desktop-file-utils")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
