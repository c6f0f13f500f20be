// The sheet's layout, its cells composed in order on any number of worker processes, and
// a worker that fails or dies.
#include "render/contact_sheet.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "render/failure.h"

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
    if (processors < 2) GTEST_SKIP() << "needs two processors or more; this has " << processors;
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

}  // namespace
