# The Debian packages (`cpack -G DEB`), one for each component that the folders install into:
#   programs     zelkrin          the viewer, the exporter and what belongs to them
#   library      libzelkrin4      the shared library, named for its soname's version
#   development  libzelkrin-dev   the headers, the CMake and pkg-config files
#   python       python3-zelkrin  the Python package, over the library package's library
# A build without the programs packages the other three.
set(CPACK_COMPONENTS_ALL library development python)
if(ZELKRIN_PROGRAMS)
  list(PREPEND CPACK_COMPONENTS_ALL programs)
endif()
# An incompatible change of the library's ABI raises the major version, and with it the
# soname and the library package's name.
set(library_package libzelkrin${PROJECT_VERSION_MAJOR})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME zelkrin)
set(CPACK_PACKAGE_VENDOR "The Zelkrin developers")
set(CPACK_PACKAGE_CONTACT "The Zelkrin developers <zelkrin@example.org>")
# Each package's description: its summary line first (CPack adds no summary of its own
# while CPACK_PACKAGE_DESCRIPTION_SUMMARY keeps its default), then lines of at most 80
# characters.
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "random toadstool viewer and exporter
Zelkrin grows a random toadstool in an OpenGL window: a domed cap in a random
colour with five white spots cut into it, on a white stem, swept from random
Bezier profiles. The mouse turns and zooms it; a key grows a new one.
zelkrin-export writes the toadstool of any seed as glTF, OBJ, STL for printers
or a PNG picture, without a display.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME zelkrin)
# The contact sheet's labels; the libraries come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "toadstools of the Zelkrin viewer as meshes (library)
libzelkrin grows the toadstool of any seed and generation that the Zelkrin
viewer shows, and gives it as a triangle mesh in three parts, or as glTF and
OBJ files, to any C++ program. This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzelkrin-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${library_package} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "toadstools of the Zelkrin viewer as meshes (development files)
libzelkrin grows the toadstool of any seed and generation that the Zelkrin
viewer shows, and gives it as a triangle mesh in three parts, or as glTF and
OBJ files, to any C++ program. This package holds the header
<zelkrin/zelkrin.h>, the CMake package Zelkrin and the pkg-config file
zelkrin.pc.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zelkrin)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, ${library_package} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "toadstools of the Zelkrin viewer as meshes (Python 3)
The Python package zelkrin grows the toadstool of any seed and generation that
the Zelkrin viewer shows, and gives it as a triangle mesh in three parts, with
NumPy arrays where NumPy is installed, or as glTF, OBJ and STL files. It calls
libzelkrin's C interface through ctypes.")
set(CPACK_STRIP_FILES ON)
# CPack gives a package with a shared library maintainer scripts that call ldconfig, which
# the package's ldconfig trigger does instead: they are taken out of the built package.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/data/debian/without_ldconfig_scripts.cmake)
include(CPack)
