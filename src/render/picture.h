// The picture of a call: one toadstool in the viewer's first frame, or a labelled contact
// sheet of consecutive seeds rendered in worker processes, as PNG bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/toadstool.h"

namespace zelkrin::internal {

struct PictureRequest {
    std::uint32_t seed;  // the first cell's, for a sheet
    int generation;
    int width;  // of the picture, or of each cell of a sheet
    int height;
    int count;             // 1 for one toadstool, more for a sheet of that many seeds
    int jobs;              // worker processes that render a sheet's cells, at least 1
    std::string software;  // the program, named in the file
    bool transparent;      // RGBA with a transparent background, not RGB on black
    Traits traits = {};    // set on every cell's toadstool; named in the file
};

// "seed S, generation N", as every line and picture names a toadstool.
std::string toadstoolText(std::uint32_t seed, int generation);

// "WxH".
std::string sizeText(int width, int height);

// The seed of a sheet's cell: the seeds run on from the first, wrapping at 2^32.
std::uint32_t cellSeed(const PictureRequest& request, int cell);

// "16 seeds from 100 to 115, generation 1, 4 x 4 cells of 128x96, row by row", and where
// the seeds wrap, "... from 4294967294 to 1 (wrapping from 4294967295 to 0), ...".
std::string sheetDescription(const PictureRequest& request);

// A cell's seed as its label and the lines of the output give it: "0 (wrapped)" where it
// has wrapped.
std::string cellSeedText(const PictureRequest& request, int cell);

// The PNG, `first` being the toadstool of the request's seed and generation; a sheet calls
// `cellDone` for each cell, in order, on the calling thread. Throws Failure, saying what is
// missing, without EGL.
std::string pictureFile(const PictureRequest& request, const GrownToadstool& first,
                        const std::function<void(int cell)>& cellDone = {});

}  // namespace zelkrin::internal
