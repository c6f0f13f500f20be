// A toadstool as a value: its profiles, its cap colour and its spots, grown from a random
// stream that the caller owns.
#pragma once

#include <cstdint>

#include "model/color.h"
#include "model/profile.h"
#include "model/random.h"
#include "model/spots.h"
#include "model/traits.h"

namespace zelkrin::internal {

// The profiles of one toadstool and their segment normals.
struct Outline {
    Profile cap;
    Profile stem;
    SegmentNormals capNormals;
    SegmentNormals stemNormals;
};

// A toadstool as its random stream grows it: all that its geometry and colours come from.
// The outline is the viewer's sampling of the controls, and the spots sit on it.
struct GrownToadstool {
    ShapeControls controls;
    Outline outline;
    Rgb capColor;
    Spots spots;
    Rgb spotColor = white;
    Rgb stemColor = white;
};

// The values of the stream's next toadstool: ten shape draws, three colour draws, then each
// spot's segment tries and size draw. Its spots past the five of its own are drawn by the
// same rule from a copy of the stream, which moves on by the five alone.
TraitValues drawTraits(Random& random);

// The toadstool that the values make.
GrownToadstool grownFrom(const TraitValues& values);

// The next toadstool of the stream: grownFrom(drawTraits(random)).
GrownToadstool growToadstool(Random& random);

// Takes the same draws from the stream as growToadstool, computing only what decides
// them: the cap's radius samples, which say where a spot may sit.
void skipToadstool(Random& random);

// The stream of a viewer started in second `seed` after N - 1 toadstools: the next one
// it grows is generation N, what the viewer shows after N - 1 presses of r.
Random skipToGeneration(std::uint32_t seed, int generation);

// Generation N of the seed, and its values.
GrownToadstool toadstoolOf(std::uint32_t seed, int generation);
TraitValues traitValuesOf(std::uint32_t seed, int generation);

// Generation N of the seed with the traits that are set in place of the seed's; throws as
// withTraits does.
GrownToadstool toadstoolOf(std::uint32_t seed, int generation, const Traits& set);

}  // namespace zelkrin::internal
