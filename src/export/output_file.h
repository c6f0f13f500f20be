// Files that appear whole or not at all: written to a hidden temporary in the target's
// directory, then renamed over it. A symbolic link is followed, not replaced; only a
// regular file or a new name is written, never a directory, a device, a FIFO or a socket;
// a new file gets 0666 less the umask, an existing one keeps its mode and, where allowed,
// its group.
//
// The temporaries are named .zelkrin-XXXXXX, and each is held under an flock(2) lock by its
// writer for as long as it exists, so that a later call writing into the same directory
// can tell the temporaries whose writer died (killed, or the machine stopped) and remove
// them. The directory itself is locked while a call renames its files into it (and while
// it creates a temporary, or looks for dead ones), so that the files of one call, an .obj
// and its .mtl, are renamed together, never between another call's.
#pragma once

#include <sys/types.h>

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

// What kind of file a mode is, as a message names it: "a regular file", "a directory",
// "a FIFO", "a character device" …
std::string fileKindText(mode_t mode);

// Throws Failure, with the system's reason, unless `path` can be written: its
// directory can be read, searched and written, and the target is a regular file writable by
// this user, or does not exist.
void checkWritable(const std::string& path);

// Writes every file to a temporary beside its target, then renames them all, in their
// order, once all are complete; removes first the temporaries of dead writers in those
// directories. On a failure before the renames no target is touched and the temporaries
// are removed.
void writeFiles(const std::vector<OutputFile>& files);

}  // namespace zelkrin::internal
