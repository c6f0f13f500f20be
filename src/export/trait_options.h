// The exporter's traits: a preset, a trait file and an option for each trait that users
// reach for first, each laid over the one before, in that order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/traits.h"

namespace zelkrin::internal {

// An option that sets one trait: a number, a colour as #rrggbb, or the number of spots.
struct TraitOption {
    const char* option;  // "--cap-width"
    const char* trait;   // "capWidth"
    const char* meaning;
};

const std::vector<TraitOption>& traitOptions();

// What a call gave for its traits: each nothing where it was not given, and an empty text
// where it was given empty.
struct TraitSources {
    std::optional<std::string> preset;
    std::optional<std::string> traitsFile;
    std::vector<std::optional<std::string>> optionTexts;  // one for each of traitOptions()
};

// The traits set. Throws UsageError naming the option, and the trait where it is one that
// is out of range, for a bad or empty value, an unknown preset and a trait file that is too
// large, and Failure for a trait file that cannot be read or is no regular file.
Traits traitsSetBy(const TraitSources& sources);

// The help text of a trait option: its meaning and its range.
std::string traitOptionHelp(const TraitOption& option);

}  // namespace zelkrin::internal
