// The clock as start-up reads it: time() is recorded in order with the GL and GLUT calls,
// so a test sees whether the seed is taken before the window opens, and it returns the
// value a test sets, or the real clock.
#include <ctime>

#include "recorder.h"

extern "C" time_t time(time_t* out) __THROW {
    recorder::record("time", {});
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long fixed = recorder::glut().clockSeconds;
    const time_t seconds = fixed >= 0 ? time_t(fixed) : now.tv_sec;
    if (out) *out = seconds;
    return seconds;
}
