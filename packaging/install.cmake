# `cmake --install` and `cpack`: the twelve programs in bin/, a manual page
# for each in share/man/man1 made from its --help text (compressed), a
# desktop entry and icons for each (the desktop's menu), the README with its
# pictures, and a Debian package of the same files. On Windows: a zip with
# the twelve .exe files, a README of its own and the licences side by side.
include(GNUInstallDirs)
get_property(program_names GLOBAL PROPERTY PROGRAM_NAMES)
if(WIN32)
  install(TARGETS ${program_names} RUNTIME DESTINATION .)
  # Plain text with CR LF line ends, for Notepad: the README.md's links and
  # pictures lead into docs/, which the zip does not hold.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${PROJECT_BINARY_DIR}/installed/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/installed/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
                ${PROJECT_SOURCE_DIR}/display/core/font8x16.LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME fractal-screens)
  set(CPACK_PACKAGE_VENDOR "fractal screens")
  set(CPACK_PACKAGE_FILE_NAME fractal-screens-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  include(CPack)
  return()
endif()
install(TARGETS ${program_names} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Libraries the programs load at run time (if the build makes any) go where
# the usual layout puts them.
get_property(loaded_modules GLOBAL PROPERTY INSTALLED_MODULES)
if(loaded_modules)
  install(TARGETS ${loaded_modules} LIBRARY DESTINATION ${WINDOW_MODULE_DIR})
endif()

# The manual pages run the programs, so a cross build makes them only when
# it can run what it builds.
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  # make_man.sh splits EMULATOR at blanks: the emulator's words as one line.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator_line)
  # build/man/NAME.1 as made, build/installed/NAME.1.gz as installed
  # (gzip -n: no name or time in it, the same bytes at every build).
  set(man_pages)
  set(desktop_entries)
  foreach(name ${program_names})
    set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
    set(packed ${PROJECT_BINARY_DIR}/installed/${name}.1.gz)
    set(entry ${PROJECT_BINARY_DIR}/installed/${name}.desktop)
    add_custom_command(
      OUTPUT ${page} ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man ${PROJECT_BINARY_DIR}/installed
      COMMAND ${CMAKE_COMMAND} -E env "EMULATOR=${emulator_line}"
              ${PROJECT_SOURCE_DIR}/tools/make_man.sh $<TARGET_FILE:${name}> ${page} ${PROJECT_VERSION}
              ${PROJECT_BINARY_DIR}/programs.txt
      COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${page} ${packed}
      DEPENDS ${name} ${PROJECT_SOURCE_DIR}/tools/make_man.sh ${PROJECT_BINARY_DIR}/programs.txt
      COMMENT "Manual page ${name}.1"
      VERBATIM)
    add_custom_command(
      OUTPUT ${entry}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/installed
      COMMAND ${CMAKE_COMMAND} -E env "EMULATOR=${emulator_line}"
              ${PROJECT_SOURCE_DIR}/tools/make_desktop.sh $<TARGET_FILE:${name}> ${entry}
      DEPENDS ${name} ${PROJECT_SOURCE_DIR}/tools/make_desktop.sh
      COMMENT "Desktop entry ${name}.desktop"
      VERBATIM)
    list(APPEND man_pages ${packed})
    list(APPEND desktop_entries ${entry})
    foreach(size 48 128 256)
      install(FILES ${PROJECT_SOURCE_DIR}/programs/${name}/icons/${size}.png
              DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME ${name}.png)
    endforeach()
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${man_pages} ${desktop_entries})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${desktop_entries} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
endif()

# The documentation: the README with the pictures it shows (at the same
# relative places, so that it reads the same installed), the pages in docs/
# it links to, the machine-readable copyright file (the code's licence and
# the glyphs') and the changelog.
# Who answers for the package: set PACKAGE_MAINTAINER to a real address
# when the package is published.
set(PACKAGE_MAINTAINER "fractal screens developers <fractal-screens@example.org>"
    CACHE STRING "The Debian package's maintainer: name <address>")
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/fractal-screens)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REGEX MATCHALL "docs/gallery/[A-Za-z0-9_.-]+\\.(png|gif)" readme_pictures "${readme}")
list(REMOVE_DUPLICATES readme_pictures)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
foreach(picture ${readme_pictures})
  install(FILES ${PROJECT_SOURCE_DIR}/${picture} DESTINATION ${doc_dir}/docs/gallery)
endforeach()
# Each program's page on what it computes, with the pictures it shows, at
# the same relative place (programs/NAME/README.md, its pictures/ beside it).
file(GLOB program_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/programs/*/README.md)
foreach(page ${program_pages})
  get_filename_component(page_dir ${page} DIRECTORY)
  get_filename_component(page_program ${page_dir} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  file(READ ${page} page_text)
  string(REGEX MATCHALL "pictures/[A-Za-z0-9_.-]+\\.(png|gif)" page_pictures "${page_text}")
  list(REMOVE_DUPLICATES page_pictures)
  install(FILES ${page} DESTINATION ${doc_dir}/programs/${page_program})
  foreach(picture ${page_pictures})
    install(FILES ${page_dir}/${picture} DESTINATION ${doc_dir}/programs/${page_program}/pictures)
  endforeach()
endforeach()
file(GLOB doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${doc_pages} DESTINATION ${doc_dir}/docs)
# The changelog is made when the build is configured, so that an install
# of only some targets has it too.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/installed/changelog @ONLY)
execute_process(COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/installed/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/installed/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/installed/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fractal-screens)
set(CPACK_PACKAGE_VENDOR "fractal screens")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Twelve small programs that draw fractals and other iterated systems on an
emulated 640 x 480, 16-colour screen with an 80 x 30 text overlay: the
Mandelbrot set in several renderings and an interactive explorer of it with a
zoom frame, Julia sets, the parameter planes of two other maps, orbit
pictures of a two-dimensional recurrence, and Conway's Game of Life. Every
picture is computed pixel for pixel with 80-bit extended precision.
.
Each program runs in a window (its own keys: pause, pace, fullscreen, save
the screen) or headless, from a script of keys, writing screenshots, text
dumps and animations. The programs are in the desktop's menu under Graphics
and Education.")
# Stripped, as Debian ships programs (the window module keeps the dynamic
# symbols it is linked by).
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# A cross build packs the target's machine, not the build machine's (which
# is what CPack asks dpkg for).
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()
# The run-time libraries' packages, as dpkg-shlibdeps finds them (dpkg-dev);
# without it, the ones a build with the window needs on Debian 12.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libpng16-16, libsdl2-2.0-0")
endif()
include(CPack)
