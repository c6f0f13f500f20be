#include "render/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zelkrin::internal {

namespace {

// Hands out cell numbers to the workers, no further ahead of the band being written than
// the window, and collects the rendered cells for the calling thread.
class CellQueue {
public:
    CellQueue(int count, int window) : count_(count), window_(window) {}

    // The next cell to render, or -1 when there is none left or the work has failed.
    int nextCell() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || next_ >= count_ || next_ < taken_ + window_; });
        if (failed_ || next_ >= count_) return -1;
        return next_++;
    }

    void put(int cell, Image image) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.emplace(cell, std::move(image));
        changed_.notify_all();
    }

    void fail(std::exception_ptr error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = error;
        failed_ = true;
        changed_.notify_all();
    }

    // Cell `cell`, once rendered; the cells are taken in order.
    Image take(int cell) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || done_.count(cell) != 0; });
        if (failed_) std::rethrow_exception(error_);
        Image image = std::move(done_.at(cell));
        done_.erase(cell);
        taken_ = cell + 1;
        changed_.notify_all();
        return image;
    }

    // Lets the workers go when the calling thread stops early.
    void stop() { fail(nullptr); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const int count_;
    const int window_;
    int next_ = 0;
    int taken_ = 0;
    bool failed_ = false;
    std::exception_ptr error_;
    std::map<int, Image> done_;
};

void work(CellQueue& queue, const SheetWork& sheet) {
    try {
        const CellRenderer render = sheet.newRenderer();
        for (int cell = queue.nextCell(); cell >= 0; cell = queue.nextCell()) {
            queue.put(cell, render(cell));
        }
    } catch (...) {
        queue.fail(std::current_exception());
    }
}

void writeBands(const SheetLayout& layout, const SheetWork& sheet, CellQueue& queue) {
    Image band{int(layout.width()), layout.cellHeight, {}, sheet.channels};
    for (int row = 0; row < layout.rows; ++row) {
        band.pixels.assign(band.rowBytes() * band.height, 0);
        for (int column = 0; column < layout.columns; ++column) {
            const int cell = row * layout.columns + column;
            if (cell >= sheet.count) break;
            Image image = queue.take(cell);
            sheet.finishCell(cell, image);
            placeImage(band, image, column * layout.cellWidth, 0);
        }
        for (int y = 0; y < band.height; ++y) sheet.takeRow(&band.pixels[y * band.rowBytes()]);
    }
}

}  // namespace

SheetLayout sheetLayout(int count, int cellWidth, int cellHeight) {
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    return {columns, rows, cellWidth, cellHeight};
}

void composeSheet(const SheetLayout& layout, const SheetWork& sheet) {
    const int jobs = std::max(1, std::min(sheet.jobs, sheet.count));
    CellQueue queue(sheet.count, std::max(2 * layout.columns, jobs));
    std::vector<std::thread> workers;
    for (int i = 0; i < jobs; ++i) workers.emplace_back(work, std::ref(queue), std::cref(sheet));
    try {
        writeBands(layout, sheet, queue);
    } catch (...) {
        queue.stop();
        for (std::thread& worker : workers) worker.join();
        throw;
    }
    for (std::thread& worker : workers) worker.join();
}

}  // namespace zelkrin::internal
