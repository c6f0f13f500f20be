// What a GoogleTest test needs that a machine may lack, as tests/support/requirements.py
// says for the Python tests: a lack that no command fixes (too few processors, say) skips
// the test, in CI too, and says why.
#pragma once

#include <gtest/gtest.h>

// Returns from the running test, skipped.
#define ZELKRIN_NOT_HERE(why) GTEST_SKIP() << "skipped: " << why
