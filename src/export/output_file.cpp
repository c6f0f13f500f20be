#include "export/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace zelkrin::internal {

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Failure failure(const std::string& what, const std::string& path, int error) {
    return Failure(what + " " + path + ": " + std::strerror(error));
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// What the new file's mode and group are: an existing target's own, or a new file's.
struct Ownership {
    mode_t mode;
    bool keepGroup;
    gid_t group;
};

Ownership ownershipFor(const std::string& target) {
    struct stat info;
    if (stat(target.c_str(), &info) == 0) return {mode_t(info.st_mode & 07777), true, info.st_gid};
    return {mode_t(0666 & ~currentUmask()), false, 0};
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += size_t(n);
    }
    return 0;
}

// Writes the bytes to a new hidden file in the target's directory and returns its name.
// The name is short, so that a target with the longest name the system allows still has
// a temporary, and it shows under no format's extension.
std::string writeTemporary(const OutputFile& file, const std::string& target) {
    const Ownership ownership = ownershipFor(target);
    std::string name = directoryOf(target) + "/.zelkrin-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) throw failure("cannot write", file.path, errno);
    int error = writeAll(fd, file.bytes);
    // The group first: changing it may clear set-id bits that the mode then restores.
    if (error == 0 && ownership.keepGroup && fchown(fd, uid_t(-1), ownership.group) != 0 &&
        errno != EPERM) {
        error = errno;
    }
    // A full disk may only show when the data reaches it.
    if (error == 0 && (fchmod(fd, ownership.mode) != 0 || fsync(fd) != 0)) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(name.c_str());
        throw failure("cannot write", file.path, error);
    }
    return name;
}

// The renames are on disk once their directory is.
void syncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw failure("cannot write into directory", dir, errno);
    // Some file systems cannot sync a directory at all; they say so with EINVAL.
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    close(fd);
    if (!synced) throw failure("cannot write into directory", dir, error);
}

}  // namespace

std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolvedTarget(const std::string& path) {
    std::string current = path;
    // The system's own limit on a chain of links, as the kernel's ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string link(size_t(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0) throw failure("cannot write", path, errno);
        link.resize(size_t(length));
        current = link[0] == '/' ? link : directoryOf(current) + "/" + link;
    }
    throw failure("cannot write", path, ELOOP);
}

std::string fileIdentity(const std::string& path) {
    const std::string target = resolvedTarget(path);
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    char* dir = realpath(directoryOf(target).c_str(), nullptr);
    if (!dir) return target;
    const std::string identity = std::string(dir) + "/" + fileName(target);
    std::free(dir);
    return identity;
}

void checkWritable(const std::string& path) {
    const std::string target = resolvedTarget(path);
    const std::string dir = directoryOf(target);
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) throw failure("cannot write", path, errno);
    if (!S_ISDIR(info.st_mode)) throw failure("cannot write", path, ENOTDIR);
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        throw failure("cannot write into directory", dir, errno);
    }
    if (stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw failure("cannot write", path, errno);
    }
    if (S_ISDIR(info.st_mode)) throw Failure("output is a directory: " + path);
    // A file this user could not open for writing is not replaced behind its back.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        throw failure("cannot write", path, errno);
    }
}

// Ctrl-C, a TERM or a hang-up waits while the files are written and renamed, so that no
// temporary is left behind; it takes effect as soon as they are done.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

void writeFiles(const std::vector<OutputFile>& files) {
    const SignalsHeld held;
    std::vector<std::string> targets;
    for (const OutputFile& file : files) {
        checkWritable(file.path);
        targets.push_back(resolvedTarget(file.path));
    }
    std::vector<std::string> temporaries;
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            temporaries.push_back(writeTemporary(files[i], targets[i]));
        }
        std::set<std::string> directories;
        for (size_t i = 0; i < files.size(); ++i) {
            if (std::rename(temporaries[i].c_str(), targets[i].c_str()) != 0) {
                throw failure("cannot write", files[i].path, errno);
            }
            temporaries[i].clear();
            directories.insert(directoryOf(targets[i]));
        }
        for (const std::string& dir : directories) syncDirectory(dir);
    } catch (...) {
        for (const std::string& name : temporaries) {
            if (!name.empty()) unlink(name.c_str());
        }
        throw;
    }
}

}  // namespace zelkrin::internal
