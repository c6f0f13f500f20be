// The few functions of the C library whose roundings reach the library's floats: sin and
// cos (as sincos, which GCC makes of the pair), pow and hypot. MinGW-w64 takes them from
// msvcrt.dll or from its own x87 code, which round otherwise than glibc, so a Windows mesh
// would come out a float step or so apart from the Linux one. Here they are worked out in
// quadruple precision and rounded once to double: the nearest double, which glibc gives
// too, but for rare arguments where it is a step off and the meshes' floats hardly ever
// show it. Defined in the DLL, they take the place of the C library's; they are not
// exported.
#include <quadmath.h>

extern "C" {

double sin(double x) {
    return double(sinq(x));
}
double cos(double x) {
    return double(cosq(x));
}

void sincos(double x, double* sine, double* cosine) {
    __float128 s, c;
    sincosq(x, &s, &c);
    *sine = double(s);
    *cosine = double(c);
}

double pow(double x, double y) {
    return double(powq(x, y));
}
double hypot(double x, double y) {
    return double(hypotq(x, y));
}
}
