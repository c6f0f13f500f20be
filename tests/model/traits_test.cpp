/*
 * Checks that traits laid over a seed's own values grow the expected toadstool, and that traits
 * survive a trip through JSON. The path under test is traitValuesOf for the seed, withTraits to
 * lay a set over it, and grownFrom to build the result; traitsFrom goes the other way, from values
 * to a set, and traitsJson and traitsFromJson carry a set through text. Growth is compared by raw
 * bytes, not within a tolerance. The refusal tests expect std::invalid_argument and pin its
 * wording, so a reworded message has to change here too. The tests share no state and can run in
 * any order.
 */
#include "model/traits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "model/presets.h"
#include "model/toadstool.h"
#include "model/traits_json.h"
#include "random_traits.h"

namespace {

using namespace zelkrin::internal;

// Two toadstools grow the same bits: controls, outline, colours and spots.
bool sameBits(const GrownToadstool& a, const GrownToadstool& b) {
    // Comparing the objects' bytes is stricter than ==: 0.0 and -0.0 differ, while two NaNs of the
    // same bits match. Padding inside a compared type would count as well.
    const auto same = [](const auto& x, const auto& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    // The spot counts are compared here so that the loop below can index b.spots by a's count.
    if (!same(a.controls, b.controls) || !same(a.outline, b.outline) ||
        !same(a.capColor, b.capColor) || !same(a.spotColor, b.spotColor) ||
        !same(a.stemColor, b.stemColor) || a.spots.size() != b.spots.size()) {
        return false;
    }
    for (size_t n = 0; n < a.spots.size(); ++n) {
        if (!same(a.spots[n], b.spots[n])) return false;
    }
    return true;
}

// Traits left unset in the set keep the seed's value, so an empty set grows the seed's own
// toadstool. A set that withTraits refuses throws out of here before anything is grown.
GrownToadstool grownWith(std::uint32_t seed, int generation, const Traits& set) {
    return grownFrom(withTraits(traitValuesOf(seed, generation), set));
}

TEST(Traits, UnsetOrSetToTheSeedsOwnGrowTheSeedsToadstoolBitForBit) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        // The product wraps modulo 2^32, and the odd factor keeps the 300 seeds distinct while
        // spreading them over the range: 0 stays 0, 1 gives 2654435761 and 2 gives 1013904226.
        const std::uint32_t s = seed * 2654435761u;
        // Generations cycle from 1 to 4: seed 3 gives 4, and seed 4 gives 1 again.
        const int generation = 1 + int(seed % 4);
        const GrownToadstool own = toadstoolOf(s, generation);
        const Traits seeds = traitsFrom(traitValuesOf(s, generation));
        SCOPED_TRACE(s);
        // Four routes must end in the same bits: nothing set, the seed's values set directly, and
        // those values read back from both forms of JSON that traitsJson writes. A number written
        // with too few digits would show up in the last two.
        EXPECT_TRUE(sameBits(grownWith(s, generation, {}), own));
        EXPECT_TRUE(sameBits(grownWith(s, generation, seeds), own));
        EXPECT_TRUE(sameBits(grownWith(s, generation, traitsFromJson(traitsJson(seeds))), own));
        EXPECT_TRUE(
            sameBits(grownWith(s, generation, traitsFromJson(traitsJson(seeds, true))), own));
    }
}

TEST(Traits, RandomTraitsWrittenAndReadBackGrowTheSameBits) {
    // A fixed seed gives the same engine sequence on each run, so a failing round can be repeated.
    // The set is drawn before the toadstool's seed; swapping the two draws would change the cases.
    std::mt19937 rng(20261226);
    for (int round = 0; round < 500; ++round) {
        const Traits set = randomTraits(rng);
        const std::uint32_t seed = rng();
        const GrownToadstool grown = grownWith(seed, 1, set);
        const std::string json = traitsJson(set);
        SCOPED_TRACE(json);
        EXPECT_TRUE(sameBits(grownWith(seed, 1, traitsFromJson(json)), grown));
        // Every trait of the grown toadstool, set on another seed, grows it again.
        const Traits all = traitsFrom(withTraits(traitValuesOf(seed, 1), set));
        // The neighbouring seed has its own values underneath, so a trait that traitsFrom or the
        // JSON left out would be filled from the wrong seed and could change the bits.
        EXPECT_TRUE(sameBits(grownWith(seed + 1, 1, traitsFromJson(traitsJson(all))), grown));
    }
}

// A hue of a full turn is red, as no turn is, and so is one that float rounds to a full
// turn. The draw at 1 gives the viewer's hue 6, which its conversion makes magenta: such a
// seed reports a hue that grows its toadstool again, bit for bit.
TEST(Traits, AFullTurnOfHueIsRedAndTheSeedsHueSixGrowsAgain) {
    // Only the hue is set, so saturation and value come from seed 42 in each call and the colours
    // can differ through the hue alone.
    const auto withHue = [](double degrees) {
        Traits t;
        t.capHue = degrees;
        return grownWith(42, 1, t).capColor;
    };
    const Rgb red = withHue(0);
    EXPECT_GT(red.red, red.green);
    EXPECT_EQ(red.green, red.blue);
    // Floats near 360 are about 0.00003 apart, so 359.999999999 becomes exactly 360 once it is
    // stored as a float.
    for (double turn : {360.0, 359.999999999}) {
        SCOPED_TRACE(turn);
        const Rgb colour = withHue(turn);
        EXPECT_EQ(std::memcmp(&colour, &red, sizeof red), 0);
    }
    // A hue draw of 1 comes once in 1024 draws: the search is bounded, so that a fault in
    // the draws fails here rather than hanging.
    std::uint32_t seed = 0;
    while (seed < 1000000 && traitValuesOf(seed, 1).capHsv.hue != 6.0f) ++seed;
    // Stops the test when the search runs out, since the checks below hold only for a seed whose
    // hue is exactly 6.
    ASSERT_LT(seed, 1000000u) << "no seed of hue 6";
    const GrownToadstool own = toadstoolOf(seed, 1);
    EXPECT_EQ(own.capColor.red, own.capColor.blue);
    EXPECT_LT(own.capColor.green, own.capColor.red);
    const Traits reported = traitsFrom(traitValuesOf(seed, 1));
    // Six sixths of a turn would be 360 degrees, which as a trait means red. Magenta lies at 300,
    // so that is the hue to report if another seed is to grow this cap.
    EXPECT_EQ(reported.capHue, 300.0);
    EXPECT_TRUE(sameBits(grownWith(seed + 1, 1, traitsFromJson(traitsJson(reported))), own));
}

// Spots past the seed's five stand between the earlier ones: on one ring, no two share an
// angle, and the nearest two are a good part of the five's step apart.
TEST(Traits, SpotsPastTheFifthStandBetweenTheEarlierOnes) {
    Traits set;
    set.spotCount = zelkrin::largestSpotCount;
    // One shared place puts all the spots on the same ring, so only their angles tell them apart.
    // The size is left unset.
    set.spots.assign(size_t(zelkrin::largestSpotCount), SpotTraits{0.5, std::nullopt});
    const GrownToadstool grown = grownWith(42, 1, set);
    std::vector<double> angles;
    for (const Spot& spot : grown.spots) angles.push_back(std::atan2(spot.z, spot.x));
    double nearest = HUGE_VAL;
    for (size_t a = 0; a < angles.size(); ++a) {
        for (size_t b = a + 1; b < angles.size(); ++b) {
            // Angles from atan2 jump at half a turn, so the shorter way round is taken: 3.0 and
            // -3.0 differ by 6.0, but the spots are only about 0.28 apart.
            const double apart = std::fmod(std::abs(angles[a] - angles[b]), 2 * M_PI);
            nearest = std::min(nearest, std::min(apart, 2 * M_PI - apart));
        }
    }
    // 0.4 pi is the step between five even spots, 72 degrees, so the nearest pair must be more
    // than 14.4 degrees apart. Twelve even spots would stand 30 degrees apart.
    EXPECT_GT(nearest, 0.2 * (0.4 * M_PI));
}

TEST(Traits, SpotsSitOnUpwardSegmentsAndAddedOnesKeepTheFirstInPlace) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::uint32_t seed = rng();
        const Traits set = randomTraits(rng);
        const GrownToadstool grown = grownWith(seed, 1, set);
        // A set without a spotCount falls back to the constant of the same name, the number a seed
        // grows by itself.
        ASSERT_EQ(int(grown.spots.size()), set.spotCount.value_or(spotCount));
        for (const Spot& spot : grown.spots) {
            // Looks for the cap sample that the spot sits on. The height must match exactly, while
            // the distance from the axis may exceed the sample's radius by up to 1e-4; a spot
            // nearer the axis also matches.
            int segment = 0;
            while (segment < sampleCount &&
                   (grown.outline.cap.height[segment] != spot.y ||
                    std::hypot(spot.x, spot.z) - grown.outline.cap.radius[segment] > 1e-4)) {
                ++segment;
            }
            // The index found is used as a segment in facesUpward, so the round stops here if it
            // is not a valid one.
            ASSERT_LT(segment, segmentCount);
            EXPECT_TRUE(facesUpward(grown.outline.capNormals, segment));
        }
        Traits more = set, fewer = set;
        more.spotCount = zelkrin::largestSpotCount;
        fewer.spotCount = 0;
        // Spot entries beyond spotCount are refused, so the list has to be emptied along with the
        // count.
        fewer.spots.clear();
        const GrownToadstool most = grownWith(seed, 1, more);
        // Raising the count to the largest may only append: the spots grown before must keep their
        // index and their bytes.
        for (size_t n = 0; n < grown.spots.size(); ++n) {
            EXPECT_EQ(std::memcmp(&most.spots[n], &grown.spots[n], sizeof(Spot)), 0) << n;
        }
        EXPECT_TRUE(grownWith(seed, 1, fewer).spots.empty());
    }
}

// Rows are matched to numberTraits() by position, so a trait added, removed or moved there needs
// the same change in this table. Both ends of a range belong to it.
TEST(Traits, EachRangeIsTheOneTheHeaderStates) {
    // The ranges as <zelkrin/traits.h> gives them in words.
    const struct {
        const char* name;
        double low;
        double high;
    } stated[] = {
        {"capCrown", 1, 3.5},         {"capWidth", 7, 10.5},  {"capHeight", 0.7, 3},
        {"capTuck", 2.5, 7},          {"capRim", -3.3, -0.7}, {"stemSwell", 0, 1.3},
        {"stemShoulder", -1.9, -0.7}, {"stemBulge", 0, 1},    {"stemBulgeHeight", -5, -3.8},
        {"stemFoot", 1.2, 1.7},       {"capHue", 0, 360},     {"capSaturation", 0.2, 0.6},
        {"capValue", 0.4, 1},
    };
    ASSERT_EQ(numberTraits().size(), std::size(stated));
    const TraitValues seeds = traitValuesOf(42, 1);
    for (size_t k = 0; k < std::size(stated); ++k) {
        const NumberTrait<Traits>& trait = numberTraits()[k];
        SCOPED_TRACE(trait.name);
        EXPECT_STREQ(trait.name, stated[k].name);
        for (double inside : {stated[k].low, stated[k].high}) {
            Traits t;
            t.*trait.member = inside;
            EXPECT_NO_THROW(withTraits(seeds, t));
        }
        const double span = stated[k].high - stated[k].low;
        // Steps past each end by a thousandth of the range: capWidth, from 7 to 10.5, is tried at
        // 6.9965 and 10.5035.
        for (double outside : {stated[k].low - span * 1e-3, stated[k].high + span * 1e-3}) {
            Traits t;
            t.*trait.member = outside;
            try {
                withTraits(seeds, t);
                ADD_FAILURE() << outside << " was taken";
            } catch (const std::invalid_argument& e) {
                // A find result of 0 means that the message begins with the trait's name, not
                // merely that it contains it.
                EXPECT_EQ(std::string(e.what()).find(std::string(trait.name) + " must be from "),
                          0u)
                    << e.what();
            }
        }
    }
}

// Two traits are equal when every trait is: each set on one side alone, or to another value,
// makes them unequal.
TEST(Traits, EqualityComparesEveryTrait) {
    std::vector<std::pair<std::string, std::function<void(Traits&)>>> edits;
    for (const NumberTrait<Traits>& trait : numberTraits()) {
        // The lambda keeps a reference to the table's entry and runs after this loop has ended, so
        // the entry must outlive the loop.
        edits.push_back({trait.name, [&trait](Traits& t) { t.*trait.member = trait.low; }});
    }
    for (const ColorTrait& trait : colorTraits()) {
        edits.push_back({trait.name, [&trait](Traits& t) { t.*trait.member = Color{0, 0, 1}; }});
    }
    edits.push_back({"spotCount", [](Traits& t) { t.spotCount = 3; }});
    for (const NumberTrait<SpotTraits>& trait : spotTraits()) {
        edits.push_back({std::string("spots[0].") + trait.name, [&trait](Traits& t) {
                             t.spots.resize(1);
                             t.spots[0].*trait.member = trait.low;
                         }});
    }
    // A spot with nothing set still counts: a list of one such spot differs from an empty list.
    edits.push_back({"an unset spot", [](Traits& t) { t.spots.resize(1); }});
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        Traits set, other;
        edit(set);
        // Inequality is checked in both orders, so a comparison that looks only at what its left
        // side sets would be caught.
        EXPECT_NE(set, other);
        EXPECT_NE(other, set);
        other = set;
        EXPECT_EQ(set, other);
        edit(other);  // the same value again
        EXPECT_EQ(set, other);
    }
}

// A cap colour laid over a hue, a saturation and a value takes the place of all three, and
// any of them laid over a colour takes its place; what else is beneath stays, and the
// result grows.
TEST(Traits, ACapColourLaidOverTheHsvTakesItsPlaceAndItOfTheColour) {
    Traits hsv, red, hue;
    hsv.capHue = 120;
    hsv.capSaturation = 0.3;
    hsv.capValue = 0.5;
    hsv.capWidth = 9;
    red.capColor = Color{1, 0, 0};
    hue.capHue = 200;
    const Traits colourOverHsv = overlaid(hsv, red);
    EXPECT_EQ(colourOverHsv.capColor, red.capColor);
    // This tests whether the optionals are set, not their values, so a hue of 0 left behind would
    // count too.
    EXPECT_FALSE(colourOverHsv.capHue || colourOverHsv.capSaturation || colourOverHsv.capValue);
    EXPECT_EQ(colourOverHsv.capWidth, 9.0);
    // withTraits refuses a colour together with a hue, so growing without a throw confirms that
    // the overlay left no such pair.
    EXPECT_NO_THROW(withTraits(traitValuesOf(1, 1), colourOverHsv));
    const Traits hueOverColour = overlaid(red, hue);
    EXPECT_FALSE(hueOverColour.capColor);
    EXPECT_EQ(hueOverColour.capHue, 200.0);
    EXPECT_NO_THROW(withTraits(traitValuesOf(1, 1), hueOverColour));
}

TEST(Traits, BadTraitsAreRefusedNamingTheTrait) {
    const TraitValues seeds = traitValuesOf(42, 1);
    Traits nan, hueAndColor, tooMany, negative, badSpot, colorOut, bigSpot;
    // NaN is neither below the low end nor above the high end, so a check that only looks for
    // those two would let it through.
    nan.capWidth = std::nan("");
    hueAndColor.capHue = 10;
    hueAndColor.capColor = Color{1, 0, 0};
    tooMany.spotCount = zelkrin::largestSpotCount + 1;
    negative.spotCount = -1;
    badSpot.spotCount = 2;
    badSpot.spots.resize(3);
    colorOut.stemColor = Color{0, 1.5f, 0};
    // The first spot is left unset so that the message has to name index 1, the spot at fault.
    bigSpot.spots = {{}, {0.5, 3.5}};
    const struct {
        const Traits& traits;
        const char* message;
    } cases[] = {
        {nan, "capWidth must be from 7 to 10.5, not nan"},
        {hueAndColor, "capColor and capHue both set the cap's colour: give one of them"},
        {tooMany, "spotCount must be from 0 to 12, not 13"},
        {negative, "spotCount must be from 0 to 12, not -1"},
        {badSpot, "spots sets 3 spots, more than the 2 of spotCount"},
        {colorOut, "stemColor must hold red, green and blue from 0 to 1, not 1.5"},
        {bigSpot, "spots[1].size must be from 0.5 to 3, not 3.5"},
    };
    for (const auto& c : cases) {
        try {
            withTraits(seeds, c.traits);
            ADD_FAILURE() << c.message << ": taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TraitsJson, ReadsWhatItWritesAndRefusesWhatIsNoTraits) {
    const Traits read = traitsFromJson(
        R"( { "capWidth": 9.5, "capColor": "#C8102e", "spotCount": 3,
              "spots": [ {"place": 0.25}, {}, {"size": 2} ] } )");
    EXPECT_EQ(read.capWidth, 9.5);
    // The hex pairs C8, 10 and 2e are 200, 16 and 46. Equality is exact, so the reader's division
    // by 255 must round to the same floats as this one.
    EXPECT_EQ(read.capColor, (Color{float(200 / 255.0), float(16 / 255.0), float(46 / 255.0)}));
    EXPECT_EQ(read.spotCount, 3);
    ASSERT_EQ(read.spots.size(), 3u);
    EXPECT_EQ(read.spots[0].place, 0.25);
    EXPECT_FALSE(read.spots[1].place || read.spots[1].size);
    EXPECT_EQ(read.spots[2].size, 2.0);
    // Output is normalised: single spaces and lower-case hex whatever the input used. The empty
    // spot is kept as {}, since dropping it would move the third spot's size to the second.
    EXPECT_EQ(traitsJson(read), R"({"capWidth": 9.5, "capColor": "#c8102e", "spotCount": 3, )"
                                R"("spots": [{"place": 0.25}, {}, {"size": 2}]})");
    EXPECT_EQ(traitsJson({}), "{}");

    const struct {
        const char* json;
        const char* message;
    } refused[] = {
        {"[1, 2]", "the traits must be a JSON object"},
        {"", "the traits must be a JSON object"},
        {R"({"capWidht": 9})", "unknown trait capWidht"},
        {R"({"capWidth": 9, "capWidth": 8})", "capWidth is given more than once"},
        {R"({"capWidth": "wide"})", "capWidth must be a number, not \"wide\""},
        {R"({"capColor": "red"})",
         "capColor must be a colour as \"#rrggbb\" or [r, g, b], not \"red\""},
        {R"({"capColor": "#12345g"})",
         "capColor must be a colour as \"#rrggbb\" or [r, g, b], not \"#12345g\""},
        {R"({"spotCount": 2.5})", "spotCount must be a whole number, not 2.5"},
        {R"({"spots": [{"colour": 1}]})",
         "unknown trait spots[0].colour (a spot has place and size)"},
        {R"({"capWidth": 9} x)", "the traits must be one JSON object, with nothing after it"},
        {R"({"capWidth": 9)", "the traits must end with '}' after its last member"},
    };
    // Messages are compared whole, and the JSON is printed with a mismatch because several cases
    // name the same trait.
    for (const auto& c : refused) {
        try {
            traitsFromJson(c.json);
            ADD_FAILURE() << c.json << ": taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
    }
}

}  // namespace

namespace {

TEST(Presets, EachIsATraitFileThatGrowsAndAnUnknownNameListsThem) {
    ASSERT_GE(presets().size(), 3u);
    for (const Preset& preset : presets()) {
        SCOPED_TRACE(preset.name);
        const Traits traits = traitsFromJson(preset.json);
        // A preset that sets nothing would parse and grow without complaint, so it is ruled out
        // here.
        EXPECT_NE(traits, Traits{});
        EXPECT_NO_THROW(toadstoolOf(1, 1, traits));
        // Comparing addresses requires the lookup to return the list's own entry, not a copy, and
        // fails if an earlier preset has the same name.
        EXPECT_EQ(&presetNamed(preset.name), &preset);
    }
    try {
        presetNamed("toad");
        ADD_FAILURE() << "toad was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()),
                  "there is no preset toad; the presets are " + presetNamesText());
    }
}

}  // namespace
