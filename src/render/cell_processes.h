// Cells rendered in worker processes: each worker is a child of this process with its own
// EGL display and context, so that nothing of Mesa is shared between them, and each hands
// its cells back over a socket. The caller takes the cells in order; the workers render at
// most `window` cells ahead of the one it takes.
#pragma once

#include <sys/types.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "mesh/png.h"

namespace zelkrin::internal {

// Renders one cell; made in the worker process and used only there.
using CellRenderer = std::function<Image(int cell)>;

// The size every cell has: a cell of another size from a worker is a failure.
struct CellShape {
    int width;
    int height;
    int channels;
};

class CellProcesses {
public:
    // Starts `workers` processes, each of which calls `newRenderer` once. The calling
    // process must have no other thread yet: a fork copies only the one that calls it.
    // Where one cannot be started, those started before it are ended and waited for.
    CellProcesses(int count, int workers, int window, CellShape shape,
                  const std::function<CellRenderer()>& newRenderer);
    // Ends every worker that is still running and waits for it.
    ~CellProcesses();
    CellProcesses(const CellProcesses&) = delete;
    CellProcesses& operator=(const CellProcesses&) = delete;

    // Cell `cell`, once rendered; the cells are taken in order. Throws Failure, saying
    // what happened, when a worker fails or ends before its cell is done.
    Image take(int cell);

private:
    // A started worker, owned: ended and waited for when it goes.
    struct Worker {
        Worker(pid_t pid, int socket) : pid(pid), socket(socket) {}
        Worker(Worker&& other) noexcept;
        Worker& operator=(Worker&&) = delete;
        ~Worker();
        // Tells it that no more cells come, killing it first where it is busy with one;
        // it then ends of itself.
        void stop();
        // Tells it that no more cells come; it then ends of itself.
        void release();

        pid_t pid;              // -1 once waited for
        int socket;             // -1 once released
        std::deque<int> cells;  // handed to it and not yet back, in the order it renders them
        bool stopped = false;   // it took no more cells: what it sent is read, then its end
    };
    // Each worker holds this many cells, so that it has the next one while this process
    // is busy with the last.
    static constexpr size_t cellsEach = 2;
    // Hands out cells, and ends the workers once none is left to hand out.
    void handOut();
    void sendCells();
    void receiveFrom(Worker& worker);
    [[noreturn]] static void failWith(pid_t pid, const std::string& why);
    // Reaps a worker that has ended and says how, and which cell it left undone.
    [[noreturn]] void endedBefore(Worker& worker, int cell);

    int count_;
    int window_;
    CellShape shape_;
    int next_ = 0;
    int taken_ = 0;
    std::vector<Worker> workers_;
    std::map<int, Image> done_;
};

}  // namespace zelkrin::internal
