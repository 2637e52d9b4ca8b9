# `cmake --install` and `cpack`: the twelve programs in bin/, a manual page
# for each in share/man/man1 made from its --help text, and a Debian package
# of the same files. On Windows: a zip with the twelve .exe files, the README
# and the licences side by side.
include(GNUInstallDirs)
get_property(program_names GLOBAL PROPERTY PROGRAM_NAMES)
if(WIN32)
  install(TARGETS ${program_names} RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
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
  install(TARGETS ${loaded_modules} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME})
endif()

# The manual pages run the programs, so a cross build makes them only when
# it can run what it builds.
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  # make_man.sh splits EMULATOR at blanks: the emulator's words as one line.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator_line)
  set(man_pages)
  foreach(name ${program_names})
    set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env "EMULATOR=${emulator_line}"
              ${PROJECT_SOURCE_DIR}/tools/make_man.sh $<TARGET_FILE:${name}> ${page} ${PROJECT_VERSION}
      DEPENDS ${name} ${PROJECT_SOURCE_DIR}/tools/make_man.sh
      COMMENT "Manual page ${name}.1"
      VERBATIM)
    list(APPEND man_pages ${page})
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/display/core/font8x16.LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/fractal-screens)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fractal-screens)
set(CPACK_PACKAGE_VENDOR "fractal screens")
set(CPACK_PACKAGE_CONTACT "fractal screens developers <fractal-screens@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The run-time libraries' packages, as dpkg-shlibdeps finds them (dpkg-dev);
# without it, the ones a build with the window needs on Debian 12.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libpng16-16, libsdl2-2.0-0")
endif()
include(CPack)
