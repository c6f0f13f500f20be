// The version of the library this header belongs to; version() gives that of the library a
// program runs with. The build reads the project's version from here.
#pragma once

#define ZELKRIN_VERSION_MAJOR 3
#define ZELKRIN_VERSION_MINOR 2
#define ZELKRIN_VERSION_PATCH 0
