// Primitives read back from the calls of the recording OpenGL.
#pragma once

#include <string>
#include <vector>

#include "primitives.h"
#include "recorder.h"

namespace primitives {

// The model's name of a glBegin mode; an error for a mode the model never draws.
zelkrin::internal::Primitive modeOf(double glMode, std::string* error);

// Every glBegin ... glEnd in the calls; any other call between them is an error.
std::vector<Primitive> parse(const std::vector<recorder::Call>& calls, std::string* error);

}  // namespace primitives
