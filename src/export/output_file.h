// Files that appear whole or not at all: written to a hidden temporary in the target's
// directory, then renamed over it. A symbolic link is followed, not replaced; a new file
// gets 0666 less the umask, an existing one keeps its mode and, where allowed, its group.
#pragma once

#include <string>
#include <vector>

#include "render/failure.h"

namespace zelkrin::internal {

struct OutputFile {
    std::string path;
    std::string bytes;
};

// The last component of a path: the file's own name.
std::string fileName(const std::string& path);

// The file that writing `path` replaces: the end of its chain of symbolic links.
std::string resolvedTarget(const std::string& path);

// One string for every name of the same file: its device and inode where it exists,
// otherwise its directory's real path and its name.
std::string fileIdentity(const std::string& path);

// Throws Failure, with the system's reason, unless `path` can be written: its
// directory can be searched and written, and the target is no directory and, where it
// exists, writable by this user.
void checkWritable(const std::string& path);

// Writes every file to a temporary beside its target, then renames them all once all are
// complete. On a failure before the renames no target is touched and the temporaries are
// removed.
void writeFiles(const std::vector<OutputFile>& files);

}  // namespace zelkrin::internal
