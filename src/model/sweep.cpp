/*
 * Turns sampled profiles and sector angles into the flat tables that the sweeps read: cap corners
 * with their spot values, and texture coordinates for cap and stem. A Sweep ties the inputs
 * together but only borrows them, so the profiles and angles behind it have to stay alive while it
 * is used. The cap tables share one layout, sector boundary first and profile sample second, with
 * one boundary more than there are sectors. The texture functions take the shares that
 * arcFractions computes, so it runs before them on the same profile.
 */
#include "model/sweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelkrin::internal {

namespace {

// Boundary b's cosine and sine: sector b's first angle, or the last sector's second.
void boundaryAngle(const Sweep& sweep, int boundary, double& cosine, double& sine) {
    // With n sectors there are n + 1 boundaries, and the last has no sector of its own to start.
    // Of 64 sectors, boundary 64 reads angles[63].cos1 and sin1, whose sine is about -2.4e-16 and
    // not the 0 of angles[0]. Wrapping to sector 0 would give other bits than sweptFacet takes for
    // that corner.
    if (boundary < sweep.sectors) {
        cosine = sweep.angles[boundary].cos0;
        sine = sweep.angles[boundary].sin0;
    } else {
        cosine = sweep.angles[sweep.sectors - 1].cos1;
        sine = sweep.angles[sweep.sectors - 1].sin1;
    }
}

// The viewer's angles as this machine's C library gives them (the tests check that it still
// does), written out so that every C library, WebAssembly's among them, sweeps the viewer's
// detail through the same bits: their sine and cosine differ in the last bit for some
// arguments.
// One sector a line.
// clang-format off
const std::array<SectorAngles, sectorCount> viewerAngles = {{
    {0x1p+0, 0x0p+0, 0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-4, 0x1.ff621e3796d7ep-1, 0x1.91f65f10dd814p-5},
    {0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-4, 0x1.f6297cff75cbp-1, 0x1.8f8b83c69a60ap-3, 0x1.fa7557f08a517p-1, 0x1.2c8106e8e613ap-3},
    {0x1.f6297cff75cbp-1, 0x1.8f8b83c69a60ap-3, 0x1.e9f4156c62ddap-1, 0x1.294062ed59f05p-2, 0x1.f0a7efb9230d7p-1, 0x1.f19f97b215f1ap-3},
    {0x1.e9f4156c62ddap-1, 0x1.294062ed59f05p-2, 0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2, 0x1.e212104f686e5p-1, 0x1.58f9a75ab1fddp-2},
    {0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2, 0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-2, 0x1.ced7af43cc773p-1, 0x1.b5d1009e15ccp-2},
    {0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-2, 0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1, 0x1.b728345196e3ep-1, 0x1.073879922ffedp-1},
    {0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1, 0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1, 0x1.9b3e047f38741p-1, 0x1.30ff7fce17035p-1},
    {0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1, 0x1.7b5df226aafafp-1, 0x1.57d69348cec9fp-1},
    {0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1, 0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-1, 0x1.57d69348cec9fp-1, 0x1.7b5df226aafafp-1},
    {0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-1, 0x1.1c73b39ae68c9p-1, 0x1.a9b66290ea1a3p-1, 0x1.30ff7fce17036p-1, 0x1.9b3e047f3874p-1},
    {0x1.1c73b39ae68c9p-1, 0x1.a9b66290ea1a3p-1, 0x1.e2b5d3806f63ep-2, 0x1.c38b2f180bdbp-1, 0x1.073879922ffedp-1, 0x1.b728345196e3ep-1},
    {0x1.e2b5d3806f63ep-2, 0x1.c38b2f180bdbp-1, 0x1.87de2a6aea964p-2, 0x1.d906bcf328d46p-1, 0x1.b5d1009e15cc2p-2, 0x1.ced7af43cc773p-1},
    {0x1.87de2a6aea964p-2, 0x1.d906bcf328d46p-1, 0x1.294062ed59f05p-2, 0x1.e9f4156c62ddbp-1, 0x1.58f9a75ab1fddp-2, 0x1.e212104f686e5p-1},
    {0x1.294062ed59f05p-2, 0x1.e9f4156c62ddbp-1, 0x1.8f8b83c69a60dp-3, 0x1.f6297cff75cbp-1, 0x1.f19f97b215f17p-3, 0x1.f0a7efb9230d7p-1},
    {0x1.8f8b83c69a60dp-3, 0x1.f6297cff75cbp-1, 0x1.917a6bc29b438p-4, 0x1.fd88da3d12525p-1, 0x1.2c8106e8e613ap-3, 0x1.fa7557f08a517p-1},
    {0x1.917a6bc29b438p-4, 0x1.fd88da3d12525p-1, 0x1.1a62633145c07p-54, 0x1p+0, 0x1.91f65f10dd824p-5, 0x1.ff621e3796d7ep-1},
    {0x1.1a62633145c07p-54, 0x1p+0, -0x1.917a6bc29b42fp-4, 0x1.fd88da3d12526p-1, -0x1.91f65f10dd813p-5, 0x1.ff621e3796d7ep-1},
    {-0x1.917a6bc29b42fp-4, 0x1.fd88da3d12526p-1, -0x1.8f8b83c69a608p-3, 0x1.f6297cff75cbp-1, -0x1.2c8106e8e613ep-3, 0x1.fa7557f08a516p-1},
    {-0x1.8f8b83c69a608p-3, 0x1.f6297cff75cbp-1, -0x1.294062ed59f02p-2, 0x1.e9f4156c62ddbp-1, -0x1.f19f97b215f1ap-3, 0x1.f0a7efb9230d7p-1},
    {-0x1.294062ed59f02p-2, 0x1.e9f4156c62ddbp-1, -0x1.87de2a6aea962p-2, 0x1.d906bcf328d46p-1, -0x1.58f9a75ab1fdbp-2, 0x1.e212104f686e5p-1},
    {-0x1.87de2a6aea962p-2, 0x1.d906bcf328d46p-1, -0x1.e2b5d3806f63cp-2, 0x1.c38b2f180bdb1p-1, -0x1.b5d1009e15cbcp-2, 0x1.ced7af43cc774p-1},
    {-0x1.e2b5d3806f63cp-2, 0x1.c38b2f180bdb1p-1, -0x1.1c73b39ae68c6p-1, 0x1.a9b66290ea1a5p-1, -0x1.073879922ffedp-1, 0x1.b728345196e3ep-1},
    {-0x1.1c73b39ae68c6p-1, 0x1.a9b66290ea1a5p-1, -0x1.44cf325091dd5p-1, 0x1.8bc806b151742p-1, -0x1.30ff7fce17031p-1, 0x1.9b3e047f38743p-1},
    {-0x1.44cf325091dd5p-1, 0x1.8bc806b151742p-1, -0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1, -0x1.57d69348cec9dp-1, 0x1.7b5df226aafb1p-1},
    {-0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1, -0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1, -0x1.7b5df226aafadp-1, 0x1.57d69348ceca1p-1},
    {-0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1, -0x1.a9b66290ea1a4p-1, 0x1.1c73b39ae68c8p-1, -0x1.9b3e047f3874p-1, 0x1.30ff7fce17036p-1},
    {-0x1.a9b66290ea1a4p-1, 0x1.1c73b39ae68c8p-1, -0x1.c38b2f180bdbp-1, 0x1.e2b5d3806f63fp-2, -0x1.b728345196e3dp-1, 0x1.073879922ffeep-1},
    {-0x1.c38b2f180bdbp-1, 0x1.e2b5d3806f63fp-2, -0x1.d906bcf328d46p-1, 0x1.87de2a6aea965p-2, -0x1.ced7af43cc771p-1, 0x1.b5d1009e15cc6p-2},
    {-0x1.d906bcf328d46p-1, 0x1.87de2a6aea965p-2, -0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-2, -0x1.e212104f686e4p-1, 0x1.58f9a75ab1fe2p-2},
    {-0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-2, -0x1.f6297cff75cbp-1, 0x1.8f8b83c69a617p-3, -0x1.f0a7efb9230d7p-1, 0x1.f19f97b215f21p-3},
    {-0x1.f6297cff75cbp-1, 0x1.8f8b83c69a617p-3, -0x1.fd88da3d12525p-1, 0x1.917a6bc29b43cp-4, -0x1.fa7557f08a516p-1, 0x1.2c8106e8e614cp-3},
    {-0x1.fd88da3d12525p-1, 0x1.917a6bc29b43cp-4, -0x1p+0, 0x1.1a62633145c07p-53, -0x1.ff621e3796d7ep-1, 0x1.91f65f10dd84dp-5},
    {-0x1p+0, 0x1.1a62633145c07p-53, -0x1.fd88da3d12526p-1, -0x1.917a6bc29b42bp-4, -0x1.ff621e3796d7ep-1, -0x1.91f65f10dd7eap-5},
    {-0x1.fd88da3d12526p-1, -0x1.917a6bc29b42bp-4, -0x1.f6297cff75cbp-1, -0x1.8f8b83c69a60ep-3, -0x1.fa7557f08a517p-1, -0x1.2c8106e8e6134p-3},
    {-0x1.f6297cff75cbp-1, -0x1.8f8b83c69a60ep-3, -0x1.e9f4156c62ddbp-1, -0x1.294062ed59f01p-2, -0x1.f0a7efb9230d7p-1, -0x1.f19f97b215f18p-3},
    {-0x1.e9f4156c62ddbp-1, -0x1.294062ed59f01p-2, -0x1.d906bcf328d47p-1, -0x1.87de2a6aea961p-2, -0x1.e212104f686e6p-1, -0x1.58f9a75ab1fd6p-2},
    {-0x1.d906bcf328d47p-1, -0x1.87de2a6aea961p-2, -0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-2, -0x1.ced7af43cc774p-1, -0x1.b5d1009e15cbbp-2},
    {-0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-2, -0x1.a9b66290ea1a5p-1, -0x1.1c73b39ae68c6p-1, -0x1.b728345196e3ep-1, -0x1.073879922ffecp-1},
    {-0x1.a9b66290ea1a5p-1, -0x1.1c73b39ae68c6p-1, -0x1.8bc806b151742p-1, -0x1.44cf325091dd4p-1, -0x1.9b3e047f38744p-1, -0x1.30ff7fce17031p-1},
    {-0x1.8bc806b151742p-1, -0x1.44cf325091dd4p-1, -0x1.6a09e667f3bcep-1, -0x1.6a09e667f3bccp-1, -0x1.7b5df226aafb1p-1, -0x1.57d69348cec9dp-1},
    {-0x1.6a09e667f3bcep-1, -0x1.6a09e667f3bccp-1, -0x1.44cf325091ddap-1, -0x1.8bc806b15173ep-1, -0x1.57d69348ceca2p-1, -0x1.7b5df226aafadp-1},
    {-0x1.44cf325091ddap-1, -0x1.8bc806b15173ep-1, -0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1, -0x1.30ff7fce1703ap-1, -0x1.9b3e047f3873dp-1},
    {-0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1, -0x1.e2b5d3806f63fp-2, -0x1.c38b2f180bdbp-1, -0x1.073879922ffeep-1, -0x1.b728345196e3dp-1},
    {-0x1.e2b5d3806f63fp-2, -0x1.c38b2f180bdbp-1, -0x1.87de2a6aea96dp-2, -0x1.d906bcf328d44p-1, -0x1.b5d1009e15cc7p-2, -0x1.ced7af43cc771p-1},
    {-0x1.87de2a6aea96dp-2, -0x1.d906bcf328d44p-1, -0x1.294062ed59f07p-2, -0x1.e9f4156c62ddap-1, -0x1.58f9a75ab1feap-2, -0x1.e212104f686e2p-1},
    {-0x1.294062ed59f07p-2, -0x1.e9f4156c62ddap-1, -0x1.8f8b83c69a619p-3, -0x1.f6297cff75cafp-1, -0x1.f19f97b215f23p-3, -0x1.f0a7efb9230d7p-1},
    {-0x1.8f8b83c69a619p-3, -0x1.f6297cff75cafp-1, -0x1.917a6bc29b421p-4, -0x1.fd88da3d12526p-1, -0x1.2c8106e8e614ep-3, -0x1.fa7557f08a516p-1},
    {-0x1.917a6bc29b421p-4, -0x1.fd88da3d12526p-1, -0x1.a79394c9e8a0ap-53, -0x1p+0, -0x1.91f65f10dd816p-5, -0x1.ff621e3796d7ep-1},
    {-0x1.a79394c9e8a0ap-53, -0x1p+0, 0x1.917a6bc29b407p-4, -0x1.fd88da3d12526p-1, 0x1.91f65f10dd7e1p-5, -0x1.ff621e3796d7ep-1},
    {0x1.917a6bc29b407p-4, -0x1.fd88da3d12526p-1, 0x1.8f8b83c69a60cp-3, -0x1.f6297cff75cbp-1, 0x1.2c8106e8e6122p-3, -0x1.fa7557f08a518p-1},
    {0x1.8f8b83c69a60cp-3, -0x1.f6297cff75cbp-1, 0x1.294062ed59fp-2, -0x1.e9f4156c62ddbp-1, 0x1.f19f97b215f16p-3, -0x1.f0a7efb9230d7p-1},
    {0x1.294062ed59fp-2, -0x1.e9f4156c62ddbp-1, 0x1.87de2a6aea967p-2, -0x1.d906bcf328d45p-1, 0x1.58f9a75ab1fd5p-2, -0x1.e212104f686e6p-1},
    {0x1.87de2a6aea967p-2, -0x1.d906bcf328d45p-1, 0x1.e2b5d3806f63ap-2, -0x1.c38b2f180bdb1p-1, 0x1.b5d1009e15cc1p-2, -0x1.ced7af43cc773p-1},
    {0x1.e2b5d3806f63ap-2, -0x1.c38b2f180bdb1p-1, 0x1.1c73b39ae68c5p-1, -0x1.a9b66290ea1a5p-1, 0x1.073879922ffecp-1, -0x1.b728345196e3fp-1},
    {0x1.1c73b39ae68c5p-1, -0x1.a9b66290ea1a5p-1, 0x1.44cf325091dd7p-1, -0x1.8bc806b15174p-1, 0x1.30ff7fce17031p-1, -0x1.9b3e047f38744p-1},
    {0x1.44cf325091dd7p-1, -0x1.8bc806b15174p-1, 0x1.6a09e667f3bcbp-1, -0x1.6a09e667f3bcep-1, 0x1.57d69348cec9fp-1, -0x1.7b5df226aafafp-1},
    {0x1.6a09e667f3bcbp-1, -0x1.6a09e667f3bcep-1, 0x1.8bc806b15173ep-1, -0x1.44cf325091ddap-1, 0x1.7b5df226aafadp-1, -0x1.57d69348ceca2p-1},
    {0x1.8bc806b15173ep-1, -0x1.44cf325091ddap-1, 0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1, 0x1.9b3e047f3873dp-1, -0x1.30ff7fce1703ap-1},
    {0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1, 0x1.c38b2f180bdafp-1, -0x1.e2b5d3806f64p-2, 0x1.b728345196e3dp-1, -0x1.073879922ffefp-1},
    {0x1.c38b2f180bdafp-1, -0x1.e2b5d3806f64p-2, 0x1.d906bcf328d44p-1, -0x1.87de2a6aea96ep-2, 0x1.ced7af43cc771p-1, -0x1.b5d1009e15cc8p-2},
    {0x1.d906bcf328d44p-1, -0x1.87de2a6aea96ep-2, 0x1.e9f4156c62ddap-1, -0x1.294062ed59f08p-2, 0x1.e212104f686e2p-1, -0x1.58f9a75ab1febp-2},
    {0x1.e9f4156c62ddap-1, -0x1.294062ed59f08p-2, 0x1.f6297cff75cafp-1, -0x1.8f8b83c69a61bp-3, 0x1.f0a7efb9230d7p-1, -0x1.f19f97b215f25p-3},
    {0x1.f6297cff75cafp-1, -0x1.8f8b83c69a61bp-3, 0x1.fd88da3d12526p-1, -0x1.917a6bc29b425p-4, 0x1.fa7557f08a516p-1, -0x1.2c8106e8e6151p-3},
    {0x1.fd88da3d12526p-1, -0x1.917a6bc29b425p-4, 0x1p+0, -0x1.1a62633145c07p-52, 0x1.ff621e3796d7ep-1, -0x1.91f65f10dd81fp-5},
}};
// clang-format on

}  // namespace

// A running sum of the straight distances between neighbouring samples, then a division by the
// total. Steps of length 3 and 1 give 0, 3, 4 and so 0, 0.75, 1. The profile needs at least one
// sample, since back() is read, and a length above zero, since it is the divisor.
std::vector<double> arcFractions(const SampledProfile& profile) {
    std::vector<double> arc(profile.samples, 0.0);
    for (int i = 1; i < profile.samples; ++i) {
        // Widening the radius and height before the subtraction keeps the difference of two close
        // floats in double.
        arc[i] = arc[i - 1] + std::hypot(double(profile.radius[i]) - profile.radius[i - 1],
                                         double(profile.height[i]) - profile.height[i - 1]);
    }
    // Copied out before the loop, because the loop also divides the last element, which becomes
    // exactly 1.
    const double length = arc.back();
    for (double& a : arc) a /= length;
    return arc;
}

// The caller provides room for `sectors` entries and a count above zero. A count of 64 takes the
// written-out table, any other the C library's cosine and sine, so only the former is free of
// last-bit differences between libraries.
void fillSectorAngles(int sectors, SectorAngles angles[]) {
    if (sectors == sectorCount) {
        std::copy(viewerAngles.begin(), viewerAngles.end(), angles);
        return;
    }
    // Divided as a double so that odd counts close the circle as well: 5 sectors give 2.5, and the
    // last one ends at 5 pi / 2.5, a full turn. Integer division would give 2 and overshoot.
    const double halfTurn = sectors / 2.0;
    for (int sector = 0; sector < sectors; ++sector) {
        // A sector's second angle is worked out by the same expression, in the same order, as the
        // next sector's first. Both come out in the same bits, so neighbouring facets meet without
        // a crack; keep the two lines in step.
        const double angle0 = sector * M_PI / halfTurn;
        const double angle1 = (sector + 1) * M_PI / halfTurn;
        // A sector is 2 pi / sectors wide, so pi / sectors is half of it. With 8 sectors the width
        // is pi / 4 and sector 0's middle is pi / 8.
        const double midAngle = angle0 + M_PI / sectors;
        angles[sector] = {std::cos(angle0), std::sin(angle0),   std::cos(angle1),
                          std::sin(angle1), std::cos(midAngle), std::sin(midAngle)};
    }
}

// Returns a reference to a constant of static storage, which is why viewerSweep may keep a bare
// pointer to its data.
const std::array<SectorAngles, sectorCount>& sectorAngles() {
    return viewerAngles;
}

// Takes pointers and copies no samples, so the arrays of both arguments must outlive the result.
// Profile and normals have to belong together, as a sweep pairs segment L's normal with samples L
// and L + 1.
SampledProfile sampledProfile(const Profile& profile, const SegmentNormals& normals) {
    return {sampleCount, profile.radius, profile.height, normals.radial, normals.vertical};
}

// The sweep points into `outline`, so it must not be used after the outline is gone; passing it a
// temporary is fine only within the same full expression.
Sweep viewerSweep(const Outline& outline) {
    return {sectorCount, sectorAngles().data(), sampledProfile(outline.cap, outline.capNormals),
            sampledProfile(outline.stem, outline.stemNormals)};
}

void fillCapGrid(const Sweep& sweep, const Spots& spots, float points[], float values[]) {
    const int samples = sweep.cap.samples;
    // Runs to `sectors` inclusive, so the starting column is stored again at the end and sweepCap
    // can read sector + 1 without wrapping. At 64 sectors and 32 samples this makes 65 * 32 = 2080
    // field values, where 64 * 31 facets of four corners would need 7936.
    for (int boundary = 0; boundary <= sweep.sectors; ++boundary) {
        double c, s;
        boundaryAngle(sweep, boundary, c, s);
        for (int i = 0; i < samples; ++i) {
            // With 32 samples, sample 5 of boundary 2 is at 2 * 32 + 5 = 69, and its x y z at 207
            // to 209.
            const int at = boundary * samples + i;
            // The point must be written first: spotValue reads it back from the table, so the
            // value belongs to the rounded float position that the facets use, not to a double one
            // beside it.
            ringPoint(sweep.cap, i, c, s, &points[3 * at]);
            values[at] = spotValue(&points[3 * at], spots);
        }
    }
}

// The nested arrays of CapGrid lie row after row without gaps, so pointers to their first elements
// serve as the flat tables that fillCapGrid indexes. The grid owns its numbers, and a view() of it
// is valid only as long as the grid itself.
CapGrid capGrid(const GrownToadstool& toadstool) {
    CapGrid grid;
    fillCapGrid(viewerSweep(toadstool.outline), toadstool.spots, &grid.points[0][0][0],
                &grid.values[0][0]);
    return grid;
}

// Uses the grid's layout and the same boundary angles, so index n here belongs to point n of
// fillCapGrid. `arc` holds one share for each cap sample, and `uvs` needs 2 * (sectors + 1) *
// samples floats.
void fillCapUvs(const Sweep& sweep, const double arc[], float uvs[]) {
    const int samples = sweep.cap.samples;
    for (int boundary = 0; boundary <= sweep.sectors; ++boundary) {
        double c, s;
        boundaryAngle(sweep, boundary, c, s);
        for (int i = 0; i < samples; ++i) {
            // Halving the share fits the disc into the unit square. A share of 0 lands on (0.5,
            // 0.5) whatever the boundary; a share of 1 at angle 0 gives (1, 0.5), and a share of
            // 0.5 at a quarter turn gives (0.5, 0.75).
            const double distance = 0.5 * arc[i];
            float* uv = &uvs[2 * (boundary * samples + i)];
            uv[0] = static_cast<float>(0.5 + distance * c);
            uv[1] = static_cast<float>(0.5 + distance * s);
        }
    }
}

// On a cylinder u depends on the boundary alone and v on the sample alone, so two short lists
// replace a full grid: sectors + 1 floats in `us` and one for each stem sample in `vs`. sweepStem
// pairs them up corner by corner.
void fillStemUvs(const Sweep& sweep, const double arc[], float us[], float vs[]) {
    for (int boundary = 0; boundary <= sweep.sectors; ++boundary) {
        // Boundary 16 of 64 gives 0.75; the cast prevents an integer division, which would give 0
        // before the last boundary. That last one gets its own 0, since reusing the 1 of boundary
        // 0 would squeeze the whole picture backwards into the last sector.
        us[boundary] = static_cast<float>(1.0 - double(boundary) / sweep.sectors);
    }
    for (int i = 0; i < sweep.stem.samples; ++i) vs[i] = static_cast<float>(arc[i]);
}

}  // namespace zelkrin::internal
