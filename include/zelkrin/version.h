// The version of the library this header belongs to; version() gives that of the library a
// program runs with. The build reads the project's version from here.
#pragma once

#define ZELKRIN_VERSION_MAJOR 4
#define ZELKRIN_VERSION_MINOR 0
#define ZELKRIN_VERSION_PATCH 0
