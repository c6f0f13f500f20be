// Prints the cap colour of the first COUNT toadstools that a seed gives, one "r g b" line
// each, so the real-window tests know which colour to look for.
#include <cstdio>
#include <cstdlib>

#include "model/toadstool.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED COUNT\n", argv[0]);
        return 2;
    }
    zelkrin::internal::Random random{
        static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10))};
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        const zelkrin::internal::Rgb color = zelkrin::internal::growToadstool(random).capColor;
        std::printf("%.9g %.9g %.9g\n", color.red, color.green, color.blue);
    }
    return 0;
}
