// The shell's state as start-up leaves it, with the names the recording GLUT and GL hand out.
#pragma once

#include "app/viewer_state.h"
#include "recorder.h"

namespace shell {

constexpr int windowId = 3;
constexpr GLuint object1List = 7;
constexpr GLuint object2List = 8;

// The redisplay request every command but quit ends with.
inline const std::vector<recorder::Call>& redisplay() {
    static const std::vector<recorder::Call> calls = {{"glutSetWindow", {windowId}},
                                                      {"glutPostRedisplay", {}}};
    return calls;
}

inline void startFresh() {
    recorder::reset();
    recorder::glut().windowWidth = 640;
    recorder::glut().windowHeight = 480;
    recorder::glut().nextListName = object1List;
    zelkrin::internal::createViewerLists();
    zelkrin::internal::setViewerWindow(windowId);
    zelkrin::internal::resetViewState();
    recorder::reset();
}

}  // namespace shell
