// What a file says of how it was made: the program, and the traits that were set, so that
// the file tells how to make it again.
#pragma once

#include <string>

namespace zelkrin::internal {

struct Provenance {
    // Implicit: a program's name alone is a file's whole provenance where no trait was set.
    Provenance(std::string software, std::string traits = {})
        : software(std::move(software)), traits(std::move(traits)) {}
    Provenance(const char* software) : Provenance(std::string(software)) {}

    std::string software;
    std::string traits;  // the JSON object of the traits set, or empty for none
};

}  // namespace zelkrin::internal
