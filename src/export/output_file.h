// Files that appear whole or not at all: written beside the target, then renamed.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zelkrin {

// A failure at run time, reported once at the program's edge (exit status 1).
struct ExportFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws ExportFailure unless `path` can be written: its directory exists and is writable,
// and the path itself is no directory.
void checkWritable(const std::string& path);

// Writes every file to a temporary beside it, and renames them all once all are complete.
// On any failure no target is touched and the temporaries are removed.
void writeFiles(const std::vector<std::pair<std::string, std::string>>& pathAndBytes);

}  // namespace zelkrin
