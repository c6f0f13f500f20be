// Named looks: a few trait files that ship with the program, as data.
#pragma once

#include <string>
#include <vector>

namespace zelkrin::internal {

struct Preset {
    const char* name;
    const char* json;  // a trait file
};

// Every preset, by name in alphabetical order.
const std::vector<Preset>& presets();

// "fly-agaric, pale, ...", as messages and help texts list them.
std::string presetNamesText();

// The preset's trait file; throws std::invalid_argument naming the presets for an unknown name.
const Preset& presetNamed(const std::string& name);

}  // namespace zelkrin::internal
