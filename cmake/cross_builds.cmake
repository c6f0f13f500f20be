# The libraries built for other platforms: the web package and the Windows library, from the
# model's, the mesh's and the library's sources.

# A library built for another platform in a sub-build of its own, outside `all`: the target
# `name`, made with `compiler` (found) through `configure` (the command that runs CMake,
# with its definitions), or a target that says what is missing where it is not found.
include(ExternalProject)
function(zelkrin_cross_build name source binary compiler missing)
  cmake_parse_arguments(PARSE_ARGV 5 cross "" "" "CONFIGURE;BUILD_PREFIX")
  if(NOT compiler)
    add_custom_target(${name} COMMAND ${CMAKE_COMMAND} -E echo "${missing}" COMMAND false
      VERBATIM)
    return()
  endif()
  ExternalProject_Add(${name}_build
    SOURCE_DIR ${source}
    BINARY_DIR ${binary}
    CONFIGURE_COMMAND ${cross_CONFIGURE} -S <SOURCE_DIR> -B <BINARY_DIR>
      -DZELKRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DZELKRIN_VERSION=${PROJECT_VERSION}
    BUILD_COMMAND ${cross_BUILD_PREFIX} ${CMAKE_COMMAND} --build <BINARY_DIR>
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL ON)
  add_custom_target(${name} DEPENDS ${name}_build)
endfunction()

# The WebAssembly package in build/web/ (`--target web`), by Emscripten's own CMake. Debian's
# Emscripten finds its Node modules through NODE_PATH.
find_program(EMCMAKE emcmake)
set(web_package ${PROJECT_BINARY_DIR}/web)
set(with_node_path ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
zelkrin_cross_build(web ${PROJECT_SOURCE_DIR}/src/web ${PROJECT_BINARY_DIR}/web-build
  "${EMCMAKE}" "the web package needs Emscripten (Debian's emscripten)"
  CONFIGURE ${with_node_path} ${EMCMAKE} ${CMAKE_COMMAND} -DCMAKE_BUILD_TYPE=Release
    -DZELKRIN_PACKAGE_DIR=${web_package}
  BUILD_PREFIX ${with_node_path})

# The library for 64-bit Windows in build/windows/ (`--target windows`), cross-built by
# MinGW-w64, with the C program of the tests.
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
set(windows_dir ${PROJECT_BINARY_DIR}/windows)
zelkrin_cross_build(windows ${PROJECT_SOURCE_DIR}/src/windows ${windows_dir} "${MINGW_CXX}"
  "the Windows library needs MinGW-w64 (Debian's g++-mingw-w64-x86-64)"
  CONFIGURE ${CMAKE_COMMAND} -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
    -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=${MINGW_CXX}
    -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres -DCMAKE_BUILD_TYPE=Release)
