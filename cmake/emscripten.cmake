# The WebAssembly builds: emscripten's own platform file, from wherever
# emscripten is installed (em-config, beside emcc on PATH, names its
# folder), and the node modules its JavaScript tools load. Debian's
# emscripten has no modules of its own: acorn is a package of node's, kept
# in a folder that node itself need not search.

if(NOT EMSCRIPTEN_ROOT_PATH)
  find_program(EM_CONFIG_PROGRAM em-config)
  if(NOT EM_CONFIG_PROGRAM)
    message(FATAL_ERROR "No emscripten: em-config is not on PATH (Debian package emscripten)")
  endif()
  execute_process(COMMAND "${EM_CONFIG_PROGRAM}" EMSCRIPTEN_ROOT OUTPUT_VARIABLE root
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT EXISTS "${root}/cmake/Modules/Platform/Emscripten.cmake")
    message(FATAL_ERROR "em-config names \"${root}\" as emscripten's folder, which has no CMake platform file")
  endif()
  set(EMSCRIPTEN_ROOT_PATH "${root}" CACHE PATH "emscripten's folder")
endif()

# acorn's folder, where emscripten's tools would load it from (their own
# folder, or NODE_PATH), else among the module folders of the node on PATH
# (its prefix's share/nodejs, lib/nodejs, lib/node_modules). Every link is
# given it as NODE_PATH, before the NODE_PATH of the configure step.
if(NOT DEFINED EMSCRIPTEN_NODE_PATH)
  find_program(EMSCRIPTEN_NODE NAMES node nodejs)
  if(NOT EMSCRIPTEN_NODE)
    message(FATAL_ERROR "No node on PATH: emscripten's tools and the programs' tests run in it")
  endif()
  execute_process(COMMAND "${EMSCRIPTEN_NODE}" -p "require.resolve('acorn/package.json', {paths: [process.argv[1]]})"
                          "${EMSCRIPTEN_ROOT_PATH}/tools"
                  OUTPUT_VARIABLE acorn OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE not_found ERROR_QUIET)
  if(not_found)
    file(REAL_PATH "${EMSCRIPTEN_NODE}" node)
    get_filename_component(prefix "${node}" DIRECTORY)
    get_filename_component(prefix "${prefix}" DIRECTORY)
    set(folders "${prefix}/share/nodejs" "${prefix}/lib/nodejs" "${prefix}/lib/node_modules")
    find_path(EMSCRIPTEN_ACORN_FOLDER acorn/package.json PATHS ${folders} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT EMSCRIPTEN_ACORN_FOLDER)
      list(JOIN folders ", " folders)
      message(FATAL_ERROR "emscripten's tools need node's module acorn (Debian package node-acorn), found neither "
                          "beside them, nor through NODE_PATH, nor in ${folders}")
    endif()
    set(modules "${EMSCRIPTEN_ACORN_FOLDER}")
  else()
    get_filename_component(modules "${acorn}" DIRECTORY)
    get_filename_component(modules "${modules}" DIRECTORY)
  endif()
  if(NOT "$ENV{NODE_PATH}" STREQUAL "")
    string(APPEND modules ":$ENV{NODE_PATH}")
  endif()
  set(EMSCRIPTEN_NODE_PATH "${modules}" CACHE STRING "NODE_PATH of emscripten's links")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env "NODE_PATH=${EMSCRIPTEN_NODE_PATH}")
# The checks' own projects (try_compile) read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES EMSCRIPTEN_ROOT_PATH EMSCRIPTEN_NODE_PATH)

include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")
