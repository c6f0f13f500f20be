#include "export/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelkrin {

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

ExportFailure failure(const std::string& what, const std::string& path, int error) {
    return ExportFailure(what + " " + path + ": " + std::strerror(error));
}

// Writes the bytes to a new temporary file beside `path` and returns its name.
std::string writeTemporary(const std::string& path, const std::string& bytes) {
    std::string name = path + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) throw failure("cannot write", path, errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            close(fd);
            unlink(name.c_str());
            throw failure("cannot write", path, error);
        }
        done += size_t(n);
    }
    // A full disk may only show when the data reaches it.
    if (fsync(fd) != 0 || fchmod(fd, 0644) != 0) {
        const int error = errno;
        close(fd);
        unlink(name.c_str());
        throw failure("cannot write", path, error);
    }
    if (close(fd) != 0) {
        const int error = errno;
        unlink(name.c_str());
        throw failure("cannot write", path, error);
    }
    return name;
}

}  // namespace

void checkWritable(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw ExportFailure("output is a directory: " + path);
    }
    const std::string dir = directoryOf(path);
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw ExportFailure("directory does not exist: " + dir + " (for " + path + ")");
    }
    if (access(dir.c_str(), W_OK) != 0) {
        throw failure("cannot write into directory", dir, errno);
    }
}

void writeFiles(const std::vector<std::pair<std::string, std::string>>& pathAndBytes) {
    std::vector<std::string> temporaries;
    try {
        for (const auto& [path, bytes] : pathAndBytes) {
            temporaries.push_back(writeTemporary(path, bytes));
        }
        for (size_t i = 0; i < temporaries.size(); ++i) {
            const std::string& path = pathAndBytes[i].first;
            if (std::rename(temporaries[i].c_str(), path.c_str()) != 0) {
                throw failure("cannot write", path, errno);
            }
            temporaries[i].clear();
        }
    } catch (...) {
        for (const std::string& name : temporaries) {
            if (!name.empty()) unlink(name.c_str());
        }
        throw;
    }
}

}  // namespace zelkrin
