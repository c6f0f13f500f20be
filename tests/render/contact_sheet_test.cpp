// The sheet's layout, its cells composed in order on any number of worker processes, and
// a worker that fails or dies.
#include "render/contact_sheet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <set>
#include <stdexcept>
#include <vector>

#include "render/failure.h"
#include "requirements.h"

namespace {

using namespace zelkrin::internal;

TEST(ContactSheet, NearSquareGridFilledRowByRow) {
    const struct {
        int count, columns, rows;
    } cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {5, 3, 2}, {10, 4, 3}, {16, 4, 4}};
    for (const auto& c : cases) {
        const SheetLayout layout = sheetLayout(c.count, 10, 20);
        EXPECT_EQ(layout.columns, c.columns) << c.count;
        EXPECT_EQ(layout.rows, c.rows) << c.count;
    }
}

// A sheet whose cell i is filled with the value i + 1, on `jobs` workers; its rows.
std::vector<std::uint8_t> sheetRows(const SheetLayout& layout, int count, int jobs,
                                    std::vector<int>* finished) {
    std::vector<std::uint8_t> rows;
    SheetWork work;
    work.count = count;
    work.jobs = jobs;
    work.channels = 3;
    work.newRenderer = [&]() -> CellRenderer {
        return [&](int cell) {
            const size_t bytes = size_t(layout.cellWidth) * layout.cellHeight * 3;
            return Image{layout.cellWidth, layout.cellHeight,
                         std::vector<std::uint8_t>(bytes, std::uint8_t(cell + 1))};
        };
    };
    work.cellDone = [&](int cell) { finished->push_back(cell); };
    work.takeBand = [&](Image band) {
        EXPECT_EQ(band.height, layout.cellHeight);
        rows.insert(rows.end(), band.pixels.begin(), band.pixels.end());
    };
    composeSheet(layout, work);
    return rows;
}

TEST(ContactSheet, CellsLandRowByRowInCellOrderForEveryNumberOfWorkers) {
    const SheetLayout small = sheetLayout(3, 2, 1);
    std::vector<int> finished;
    const std::vector<std::uint8_t> expected = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
                                                3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(sheetRows(small, 3, 1, &finished), expected);
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2}));

    const SheetLayout large = sheetLayout(200, 3, 2);
    std::vector<int> one, many;
    const std::vector<std::uint8_t> byOne = sheetRows(large, 200, 1, &one);
    EXPECT_EQ(sheetRows(large, 200, 7, &many), byOne);
    EXPECT_EQ(many, one);
    EXPECT_EQ(byOne.size(), size_t(large.width() * large.height() * 3));
}

int allowedProcessors() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

// Each worker starts its renderer on one processor, its own while there are enough, and
// then renders on every processor the caller may use.
TEST(ContactSheet, WorkersStartOnAProcessorEachAndRenderOnAll) {
    const int processors = allowedProcessors();
    if (processors < 2) ZELKRIN_NOT_HERE("needs two processors or more; this has " << processors);
    const int jobs = std::min(4, processors);
    std::set<int> startedOn;
    SheetWork work;
    work.count = 40;
    work.jobs = jobs;
    work.channels = 3;
    // In the worker: where it started, and on how many processors it may start and render.
    work.newRenderer = []() -> CellRenderer {
        const int startProcessors = allowedProcessors();
        const int startedOn = sched_getcpu();
        return [=](int) {
            return Image{1,
                         1,
                         {std::uint8_t(startProcessors), std::uint8_t(startedOn),
                          std::uint8_t(std::min(allowedProcessors(), 255))}};
        };
    };
    work.cellDone = [](int) {};
    work.takeBand = [&](Image band) {
        for (size_t i = 0; i < band.pixels.size(); i += 3) {
            if (band.pixels[i + 2] == 0) continue;  // the last row's cells left empty
            EXPECT_EQ(band.pixels[i], 1);
            EXPECT_EQ(band.pixels[i + 2], std::min(processors, 255));
            startedOn.insert(band.pixels[i + 1]);
        }
    };
    composeSheet(sheetLayout(40, 1, 1), work);
    EXPECT_EQ(int(startedOn.size()), jobs);
}

// What composing a sheet of 50 one-pixel cells on four workers throws, where `render`
// renders a cell in the worker.
std::string failureOf(std::function<Image(int)> render) {
    SheetWork work;
    work.count = 50;
    work.jobs = 4;
    work.channels = 3;
    work.newRenderer = [&]() -> CellRenderer { return render; };
    work.cellDone = [](int) {};
    work.takeBand = [](Image) {};
    try {
        composeSheet(sheetLayout(50, 1, 1), work);
    } catch (const Failure& e) {
        return e.what();
    }
    return "no failure";
}

TEST(ContactSheet, AWorkersFailureOrDeathReachesTheCallerAsOneFailure) {
    const auto cell = [](int) { return Image{1, 1, {0, 0, 0}}; };
    EXPECT_EQ(failureOf([&](int c) {
                  if (c == 17) throw std::runtime_error("cell 17 failed");
                  return cell(c);
              }),
              "cell 17 failed");
    const std::string killed = failureOf([&](int c) {
        if (c == 17) raise(SIGKILL);
        return cell(c);
    });
    EXPECT_NE(killed.find("a worker rendering the sheet was killed by signal 9"), std::string::npos)
        << killed;
    EXPECT_NE(killed.find("before cell 17 was done"), std::string::npos) << killed;
}

// A worker that sends a cell of another size than the sheet's, or pixels that are not its
// size, ends the sheet with one failure before anything of the cell is copied.
TEST(ContactSheet, AWorkerThatSendsABrokenCellIsAFailure) {
    const struct {
        const char* name;
        Image cell;
    } cases[] = {
        {"a larger cell", Image{2, 2, std::vector<std::uint8_t>(12, 1)}},
        {"pixels past the cell's size", Image{1, 1, std::vector<std::uint8_t>(300, 1)}},
        {"a size past any sheet", Image{50000, 50000, {1, 2, 3}}},
        {"another number of channels", Image{1, 1, {1, 2, 3, 4}, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string failure = failureOf([&](int cell) {
            return cell == 17 ? c.cell : Image{1, 1, {0, 0, 0}};
        });
        EXPECT_NE(failure.find("a worker rendering the sheet sent a broken cell"),
                  std::string::npos)
            << failure;
    }
}

TEST(PlaceImage, RefusesAPictureThatDoesNotFit) {
    Image sheet{4, 2, std::vector<std::uint8_t>(24, 0)};
    placeImage(sheet, Image{2, 2, std::vector<std::uint8_t>(12, 7)}, 2, 0);
    EXPECT_EQ(sheet.pixels[23], 7);
    const struct {
        Image cell;
        int left, top;
    } cases[] = {
        {Image{2, 2, std::vector<std::uint8_t>(12, 7)}, 3, 0},
        {Image{2, 2, std::vector<std::uint8_t>(12, 7)}, 0, 1},
        {Image{1, 1, std::vector<std::uint8_t>(2, 7)}, 0, 0},
        {Image{1, 1, std::vector<std::uint8_t>(4, 7), 4}, 0, 0},
        {Image{1, 1, std::vector<std::uint8_t>(3, 7)}, -1, 0},
        {Image{2147483647, 1, {}}, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(placeImage(sheet, c.cell, c.left, c.top), std::logic_error);
    }
}

// The lowest limit on open files under which the calling process can open `free` more.
rlim_t limitLeaving(int free) {
    int fd = 0;
    for (int found = 0; found < free; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) ++found;
    }
    return rlim_t(fd);
}

int openDescriptors() {
    int open = 0;
    for (int fd = 0; fd < 1024; ++fd) open += fcntl(fd, F_GETFD) != -1;
    return open;
}

// A start that fails after some workers are running (here socketpair, once the open files
// run out) ends and waits for those workers and closes their sockets.
TEST(CellProcesses, AStartThatFailsPartWayEndsTheWorkersStartedBeforeIt) {
    const auto renderer = []() -> CellRenderer {
        return [](int) { return Image{1, 1, {0, 0, 0}}; };
    };
    for (int started : {0, 1, 3, 5}) {
        SCOPED_TRACE(started);
        const int before = openDescriptors();
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        // Each started worker keeps one socket; a start needs two at once.
        rlimit limited = saved;
        limited.rlim_cur = limitLeaving(started + 1);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limited), 0);
        // Nothing of the exception is read until the limit is lifted: the sanitizers' checks
        // of a call open files of their own.
        std::exception_ptr thrown;
        try {
            CellProcesses workers(20, 8, 20, CellShape{1, 1, 3}, renderer);
        } catch (...) {
            thrown = std::current_exception();
        }
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
        std::string failure = "no failure";
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const Failure& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, "cannot start a worker: Too many open files");
        EXPECT_EQ(openDescriptors(), before);
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a worker is left running";
        EXPECT_EQ(errno, ECHILD);
    }
}

}  // namespace
