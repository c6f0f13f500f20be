// Traits as JSON: an object with a member for each trait that is set, by the names of
// <zelkrin/traits.h>; colours as "#rrggbb" (or [r, g, b] where they are no such colour),
// spots as an array of objects with "place" and "size".
#pragma once

#include <string>

#include "model/traits.h"

namespace zelkrin::internal {

// The traits that are set, with numbers in as few digits as read back as the same values:
// on one line, or one trait a line.
std::string traitsJson(const Traits& traits, bool oneTraitALine = false);

// Reads traits. Throws std::invalid_argument for text that is no JSON object as RFC 8259
// has it (in UTF-8, its numbers and escapes alone, no null), saying why, for an unknown or
// repeated name and for a value of the wrong kind, naming the trait, with what it quotes
// escaped and cut (quotedText); ranges are checked where the traits are used.
Traits traitsFromJson(const std::string& text);

// Each trait's range, for the doors that offer them one by one (sliders, properties):
// {"capCrown": [1, 3.5], …, "spotCount": [0, 12], "spots": {"place": [0, 1], "size": [0.5, 3]}}.
std::string traitRangesJson();

// The presets as one JSON object of their traits by name, for the same doors.
std::string presetsJson();

// "#rrggbb" as a colour, or nothing for any other text.
std::optional<Color> colorFromHex(const std::string& text);

}  // namespace zelkrin::internal
