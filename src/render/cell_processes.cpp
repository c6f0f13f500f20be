#include "render/cell_processes.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "render/failure.h"

namespace zelkrin::internal {

namespace {

// What a worker sends back: the cell, its size and channels, then the pixels; a negative
// cell carries an error's text in place of the pixels.
struct ResultHeader {
    std::int32_t cell;
    std::int32_t width;
    std::int32_t height;
    std::int32_t channels;
    std::uint64_t bytes;
};
constexpr std::int32_t failedCell = -1;
constexpr std::int32_t noMoreCells = -1;

// False when the other end has closed.
bool sendAll(int socket, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= size_t(sent);
    }
    return true;
}

bool receiveAll(int socket, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(socket, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

void sendResult(int socket, std::int32_t cell, const Image& image) {
    const ResultHeader header{cell, image.width, image.height, image.channels,
                              std::uint64_t(image.pixels.size())};
    if (!sendAll(socket, &header, sizeof header) ||
        !sendAll(socket, image.pixels.data(), image.pixels.size())) {
        _exit(1);
    }
}

void sendError(int socket, const std::string& what) {
    const ResultHeader header{failedCell, 0, 0, 0, std::uint64_t(what.size())};
    if (sendAll(socket, &header, sizeof header)) sendAll(socket, what.data(), what.size());
}

// Keeps the calling process on one of the processors it may use, the `worker`-th of them
// counted round, while it lives. Mesa's driver learns the processors' caches when it starts
// by moving its thread onto each of them in turn; with every worker starting at once those
// moves queue behind one another and the starts took more than twice as long.
class StartingOnOneProcessor {
public:
    explicit StartingOnOneProcessor(int worker) {
        if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
        const int count = CPU_COUNT(&allowed_);
        if (count == 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed_) && seen++ == worker % count) CPU_SET(cpu, &one);
        }
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~StartingOnOneProcessor() {
        if (pinned_) sched_setaffinity(0, sizeof allowed_, &allowed_);
    }
    StartingOnOneProcessor(const StartingOnOneProcessor&) = delete;
    StartingOnOneProcessor& operator=(const StartingOnOneProcessor&) = delete;

private:
    cpu_set_t allowed_;
    bool pinned_ = false;
};

CellRenderer startedRenderer(int worker, const std::function<CellRenderer()>& newRenderer) {
    const StartingOnOneProcessor pinned(worker);
    return newRenderer();
}

// The worker's whole life: render each cell it is sent until told to stop. It ends with
// _exit, so that nothing of the parent's state is torn down twice.
[[noreturn]] void work(int worker, int socket, const std::function<CellRenderer()>& newRenderer) {
    // Each worker rasterizes on its own thread: with a worker for every core, llvmpipe's
    // threads of its own would only contend with the other workers. A setting of the
    // user's is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    try {
        const CellRenderer render = startedRenderer(worker, newRenderer);
        for (std::int32_t cell; receiveAll(socket, &cell, sizeof cell) && cell != noMoreCells;) {
            sendResult(socket, cell, render(cell));
        }
        _exit(0);
    } catch (const std::exception& e) {
        sendError(socket, e.what());
    } catch (...) {
        sendError(socket, "a worker failed");
    }
    _exit(1);
}

std::string howItEnded(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return "ended";
    if (WIFSIGNALED(status)) {
        return std::string("was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

CellProcesses::CellProcesses(int count, int workers, int window, CellShape shape,
                             const std::function<CellRenderer()>& newRenderer)
    : count_(count), window_(window), shape_(shape) {
    const pid_t parent = getpid();
    workers_.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) {
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            throw Failure(std::string("cannot start a worker: ") + std::strerror(errno));
        }
        const pid_t pid = fork();
        if (pid < 0) {
            const int error = errno;
            close(sockets[0]);
            close(sockets[1]);
            throw Failure(std::string("cannot start a worker: ") + std::strerror(error));
        }
        if (pid == 0) {
            // A worker ends with the process that started it, however that one ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            close(sockets[0]);
            for (const Worker& earlier : workers_) close(earlier.socket);
            work(i, sockets[1], newRenderer);
        }
        close(sockets[1]);
        workers_.emplace_back(pid, sockets[0]);
    }
    handOut();
}

// Every worker is told to end before any is waited for: a process takes a few milliseconds
// to end, and they end side by side as the workers are destroyed.
CellProcesses::~CellProcesses() {
    for (Worker& worker : workers_) worker.stop();
}

CellProcesses::Worker::Worker(Worker&& other) noexcept
    : pid(other.pid), socket(other.socket), cells(std::move(other.cells)), stopped(other.stopped) {
    other.pid = -1;
    other.socket = -1;
}

CellProcesses::Worker::~Worker() {
    stop();
    if (pid > 0) waitpid(pid, nullptr, 0);
}

void CellProcesses::Worker::stop() {
    if (pid <= 0) return;
    // A worker still busy with a cell is not waited for.
    if (!cells.empty()) kill(pid, SIGKILL);
    release();
}

void CellProcesses::Worker::release() {
    if (socket < 0) return;
    sendAll(socket, &noMoreCells, sizeof noMoreCells);
    close(socket);
    socket = -1;
}

void CellProcesses::handOut() {
    sendCells();
    // Once every cell is handed out, a worker with nothing left to render ends while the
    // others finish theirs.
    if (next_ < count_) return;
    for (Worker& worker : workers_) {
        if (worker.cells.empty() && worker.pid > 0) worker.release();
    }
}

void CellProcesses::sendCells() {
    for (size_t round = 0; round < cellsEach; ++round) {
        for (Worker& worker : workers_) {
            if (next_ >= count_ || next_ >= taken_ + window_) return;
            if (worker.stopped || worker.cells.size() > round) continue;
            const std::int32_t cell = next_;
            if (!sendAll(worker.socket, &cell, sizeof cell)) {
                // What it sent before it ended, an error's text among it, is read first.
                if (worker.cells.empty()) endedBefore(worker, cell);
                worker.stopped = true;
                continue;
            }
            worker.cells.push_back(next_++);
        }
    }
}

void CellProcesses::failWith(pid_t pid, const std::string& why) {
    throw Failure("a worker rendering the sheet " + why + " (pid " + std::to_string(pid) + ")");
}

void CellProcesses::endedBefore(Worker& worker, int cell) {
    const pid_t pid = worker.pid;
    worker.pid = -1;
    close(worker.socket);
    worker.socket = -1;
    failWith(pid, howItEnded(pid) + " before cell " + std::to_string(cell) + " was done");
}

void CellProcesses::receiveFrom(Worker& worker) {
    ResultHeader header;
    if (!receiveAll(worker.socket, &header, sizeof header)) {
        endedBefore(worker, worker.cells.front());
    }
    if (header.cell == failedCell) {
        std::string what(header.bytes, '\0');
        receiveAll(worker.socket, what.data(), what.size());
        throw Failure(what);
    }
    // A cell of another size is refused before anything is taken of it: the sheet's rows
    // are copied by the size it was asked for.
    const std::uint64_t bytes = std::uint64_t(shape_.width) * shape_.height * shape_.channels;
    if (header.cell != worker.cells.front() || header.width != shape_.width ||
        header.height != shape_.height || header.channels != shape_.channels ||
        header.bytes != bytes) {
        failWith(worker.pid, "sent a broken cell");
    }
    Image image{header.width, header.height, std::vector<std::uint8_t>(bytes), header.channels};
    if (!receiveAll(worker.socket, image.pixels.data(), bytes)) {
        failWith(worker.pid, "sent a broken cell");
    }
    done_.emplace(header.cell, std::move(image));
    worker.cells.pop_front();
}

Image CellProcesses::take(int cell) {
    while (done_.count(cell) == 0) {
        std::vector<pollfd> busy;
        for (const Worker& worker : workers_) {
            if (!worker.cells.empty()) busy.push_back({worker.socket, POLLIN, 0});
        }
        if (busy.empty()) throw std::logic_error("no worker renders the cell taken");
        if (poll(busy.data(), busy.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw Failure(std::string("cannot wait for the workers: ") + std::strerror(errno));
        }
        for (size_t i = 0; i < busy.size(); ++i) {
            if (busy[i].revents == 0) continue;
            for (Worker& worker : workers_) {
                if (worker.socket == busy[i].fd) receiveFrom(worker);
            }
        }
        handOut();
    }
    Image image = std::move(done_.at(cell));
    done_.erase(cell);
    taken_ = cell + 1;
    handOut();
    return image;
}

}  // namespace zelkrin::internal
