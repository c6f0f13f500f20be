/*
 * Logs every recorded call in order, and files a second copy of those made while a display list is
 * being compiled under that list's name. Both go through record, and the state is shared by the
 * whole process, so calls pile up until reset.
 */
#include "recorder.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace recorder {

namespace {
std::vector<Call> allCalls;
std::map<GLuint, std::vector<Call>> lists;
// 0 means that no list is open, as OpenGL never uses it to name a list.
GLuint compiling = 0;
GlutState glutState;
}  // namespace

std::ostream& operator<<(std::ostream& out, const Call& call) {
    out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << call.args[i];
    return out << ")";
}

const std::vector<Call>& calls() {
    return allCalls;
}

const std::vector<Call>& listContents(GLuint list) {
    // A name not compiled yet gets an empty entry.
    return lists[list];
}

std::vector<Call> callsNamed(const std::string& name) {
    std::vector<Call> named;
    for (const Call& call : allCalls) {
        if (call.name == name) named.push_back(call);
    }
    return named;
}

void reset() {
    allCalls.clear();
    lists.clear();
    compiling = 0;
}

GlutState& glut() {
    return glutState;
}

void dumpCallsToStderr() {
    for (const Call& call : allCalls) {
        std::ostringstream line;
        line << call << "\n";
        std::fputs(line.str().c_str(), stderr);
    }
}

void record(const std::string& name, std::vector<double> args) {
    // Closing before the copy and opening after it keeps glEndList and glNewList out of the list's
    // own contents.
    if (name == "glEndList") compiling = 0;
    if (compiling != 0) lists[compiling].push_back(Call{name, args});
    if (name == "glNewList") {
        compiling = static_cast<GLuint>(args[0]);
        lists[compiling].clear();
    }
    allCalls.push_back(Call{name, std::move(args)});
}

}  // namespace recorder
