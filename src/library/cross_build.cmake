# The library's sources as a build for another platform takes them (the web package's and
# the Windows library's): the model's, the mesh's and zelkrin.cpp, without meshoptimizer
# and zlib, which Debian builds for neither, so that such a build writes no compressed glTF
# and no PNG. nlohmann_json is header-only, and their compilers take no system include
# folder, so it gets a folder of its own that holds only that library.
set(json_include ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${json_include})
file(CREATE_LINK /usr/include/nlohmann ${json_include}/nlohmann SYMBOLIC)

file(GLOB model_sources CONFIGURE_DEPENDS ${ZELKRIN_SOURCE_DIR}/src/model/*.cpp)
file(GLOB mesh_sources CONFIGURE_DEPENDS ${ZELKRIN_SOURCE_DIR}/src/mesh/*.cpp)
list(REMOVE_ITEM mesh_sources ${ZELKRIN_SOURCE_DIR}/src/mesh/meshopt_encoding.cpp
  ${ZELKRIN_SOURCE_DIR}/src/mesh/png.cpp)
include(${ZELKRIN_SOURCE_DIR}/src/model/presets.cmake)
zelkrin_presets_source(${CMAKE_BINARY_DIR}/presets.cpp)
set(library_sources ${model_sources} ${CMAKE_BINARY_DIR}/presets.cpp ${mesh_sources}
  ${ZELKRIN_SOURCE_DIR}/src/library/zelkrin.cpp)
set(library_include_dirs ${ZELKRIN_SOURCE_DIR}/src ${ZELKRIN_SOURCE_DIR}/include ${json_include})
