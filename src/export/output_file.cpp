#include "export/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <tuple>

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

// Throws unless the existing target is a regular file: a directory, a device, a FIFO or a
// socket is never replaced by a file.
void checkRegularTarget(const std::string& path, const std::string& target,
                        const struct stat& info) {
    if (S_ISREG(info.st_mode)) return;
    std::string message = "output is " + fileKindText(info.st_mode) + ": " + path;
    if (target != path) message += " (a link to " + target + ")";
    throw Failure(message + "; only a regular file is replaced");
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

// How long a call waits for another to let go of a directory's lock before it fails; the
// calls that hold it hold it for a few renames, or for one look through the directory.
constexpr auto lockPatience = std::chrono::seconds(60);

// Ctrl-C, a TERM or a hang-up that waits while the files are written (SignalsHeld).
bool signalWaiting() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

// A directory that files are written into, opened once for its lock and its sync; one
// object for each directory, however many paths name it, since two of one directory's
// locks would wait for each other.
class Directory {
public:
    explicit Directory(const std::string& path) : path_(path) {
        fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        if (fd_ < 0 || fstat(fd_, &info) != 0) {
            const int error = errno;
            if (fd_ >= 0) close(fd_);
            throw failure("cannot write into directory", path, error);
        }
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    ~Directory() { close(fd_); }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    bool operator<(const Directory& other) const {
        return std::tie(device_, inode_) < std::tie(other.device_, other.inode_);
    }
    bool isSame(const Directory& other) const {
        return device_ == other.device_ && inode_ == other.inode_;
    }

    // Takes the directory's lock, LOCK_SH or LOCK_EX, once another call lets it go;
    // false where the file system has no flock. Throws Failure where a signal waits, or
    // where another holds the lock past lockPatience.
    bool lock(int operation) {
        const auto deadline = std::chrono::steady_clock::now() + lockPatience;
        while (lockable_ && flock(fd_, operation | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                lockable_ = false;
                break;
            }
            if (signalWaiting()) throw Failure("interrupted while waiting to write into " + path_);
            if (std::chrono::steady_clock::now() > deadline) {
                throw Failure("cannot write into directory " + path_ +
                              ": another process has held its lock (flock) for " +
                              std::to_string(lockPatience.count()) + " seconds");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return lockable_;
    }
    void unlock() { flock(fd_, LOCK_UN); }

    // The renames are on disk once their directory is.
    void sync() const {
        // Some file systems cannot sync a directory at all; they say so with EINVAL.
        if (fsync(fd_) != 0 && errno != EINVAL) {
            throw failure("cannot write into directory", path_, errno);
        }
    }

private:
    std::string path_;
    int fd_;
    dev_t device_;
    ino_t inode_;
    bool lockable_ = true;
};

// The directories of the targets, each once, in one order for every call (by device and
// inode), the order in which a call takes their locks, so that two calls never wait for
// each other's.
class Directories {
public:
    Directory& of(const std::string& path) {
        auto opened = std::make_unique<Directory>(path);
        for (const auto& directory : list_) {
            if (directory->isSame(*opened)) return *directory;
        }
        Directory& added = *opened;
        list_.push_back(std::move(opened));
        std::sort(list_.begin(), list_.end(), [](const auto& a, const auto& b) { return *a < *b; });
        return added;
    }
    const std::vector<std::unique_ptr<Directory>>& all() const { return list_; }

private:
    std::vector<std::unique_ptr<Directory>> list_;
};

// mkstemp's names in a directory: ".zelkrin-" and six letters and digits.
const std::string temporaryPrefix = ".zelkrin-";

bool isTemporaryName(const std::string& name) {
    if (name.size() != temporaryPrefix.size() + 6 || name.compare(0, 9, temporaryPrefix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + 9, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary `name` where it is this user's regular file and no one holds its
// lock: its writer, which holds it while the temporary exists, is dead.
void removeIfDead(const Directory& directory, const std::string& name) {
    const int fd = openat(directory.fd(), name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
        unlinkat(directory.fd(), name.c_str(), 0);
    }
    close(fd);
}

// Removes the temporaries of dead writers, under the directory's lock: a writer takes it
// (shared) while it makes a temporary and locks it, so none is seen unlocked but a dead
// one. Where the file system has no flock, nothing shows a writer dead, and none is removed.
void removeDeadTemporaries(Directory& directory) {
    if (!directory.lock(LOCK_EX)) return;
    std::vector<std::string> names;
    if (DIR* listing = opendir(directory.path().c_str())) {
        while (const dirent* entry = readdir(listing)) {
            if (isTemporaryName(entry->d_name)) names.push_back(entry->d_name);
        }
        closedir(listing);
    }
    for (const std::string& name : names) removeIfDead(directory, name);
    directory.unlock();
}

// A temporary: its name, until it is renamed, and its open file, which holds its lock.
struct Temporary {
    std::string name;
    int fd = -1;
};

// The temporaries of one call. Each is removed unless it was renamed, and closed after
// that, so that it is never without its lock while it has its name.
class Temporaries {
public:
    Temporaries() = default;
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;
    ~Temporaries() {
        for (Temporary& temporary : list) {
            if (!temporary.name.empty()) unlink(temporary.name.c_str());
            if (temporary.fd >= 0) close(temporary.fd);
        }
    }
    std::vector<Temporary> list;
};

// Writes the bytes to a new hidden file in the target's directory, kept open and locked,
// and adds it to `temporaries`. The name is short, so that a target with the longest name
// the system allows still has a temporary, and it shows under no format's extension.
void writeTemporary(const OutputFile& file, const std::string& target, Directory& directory,
                    Temporaries& temporaries) {
    const Ownership ownership = ownershipFor(target);
    Temporary temporary{directory.path() + "/" + temporaryPrefix + "XXXXXX"};
    const bool shared = directory.lock(LOCK_SH);
    temporary.fd = mkstemp(temporary.name.data());
    int error = temporary.fd < 0 ? errno : 0;
    // A new file that no one else has opened: the lock is had at once.
    if (temporary.fd >= 0) flock(temporary.fd, LOCK_EX | LOCK_NB);
    if (shared) directory.unlock();
    if (temporary.fd < 0) throw failure("cannot write", file.path, error);
    temporaries.list.push_back(temporary);
    error = writeAll(temporary.fd, file.bytes);
    // The group first: changing it may clear set-id bits that the mode then restores.
    if (error == 0 && ownership.keepGroup &&
        fchown(temporary.fd, uid_t(-1), ownership.group) != 0 && errno != EPERM) {
        error = errno;
    }
    // A full disk may only show when the data reaches it.
    if (error == 0 && (fchmod(temporary.fd, ownership.mode) != 0 || fsync(temporary.fd) != 0)) {
        error = errno;
    }
    if (error != 0) throw failure("cannot write", file.path, error);
}

// What the target is now, just before the rename: still no directory, device, FIFO or
// socket. (A symbolic link put in its place since it was resolved is replaced itself.)
void checkStillReplaceable(const std::string& path, const std::string& target) {
    struct stat info;
    if (lstat(target.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        checkRegularTarget(path, target, info);
    }
}

}  // namespace

std::string fileKindText(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a special file";
}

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
    // Read too, for the look for dead writers' temporaries and the sync of the renames.
    if (access(dir.c_str(), R_OK | W_OK | X_OK) != 0) {
        throw failure("cannot write into directory", dir, errno);
    }
    if (stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw failure("cannot write", path, errno);
    }
    checkRegularTarget(path, target, info);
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
    Directories directories;
    std::vector<Directory*> into;
    for (const std::string& target : targets) into.push_back(&directories.of(directoryOf(target)));
    for (const auto& directory : directories.all()) removeDeadTemporaries(*directory);
    Temporaries temporaries;
    for (size_t i = 0; i < files.size(); ++i) {
        writeTemporary(files[i], targets[i], *into[i], temporaries);
    }
    for (const auto& directory : directories.all()) directory->lock(LOCK_EX);
    for (size_t i = 0; i < files.size(); ++i) {
        checkStillReplaceable(files[i].path, targets[i]);
        std::string& name = temporaries.list[i].name;
        if (std::rename(name.c_str(), targets[i].c_str()) != 0) {
            throw failure("cannot write", files[i].path, errno);
        }
        name.clear();
    }
    for (const auto& directory : directories.all()) directory->unlock();
    for (const auto& directory : directories.all()) directory->sync();
}

}  // namespace zelkrin::internal
