/*
 * Checks how command-line text becomes option values and how a finished set of options is judged.
 * The parsers return a typed value or throw UsageError, while decimalNumber and wholeNumber report
 * a refusal as an empty optional. The later tests fill an Options by hand, without parsing, and
 * give it to checkCombination and unusedOptions, which look at values that may each be acceptable
 * alone but clash or go unused together. The tests share no state, so they can run in any order.
 */
#include "export/options.h"

#include <gtest/gtest.h>
#include <zelkrin/limits.h>

#include <functional>

namespace {

using namespace zelkrin::internal;

TEST(Options, GoodValuesParse) {
    EXPECT_EQ(parseSeed("0"), 0u);
    // This is 2^32 - 1, the most a 32-bit seed can hold. The table of bad values takes the next
    // number up, so the two together fix the limit exactly.
    EXPECT_EQ(parseSeed("4294967295"), 4294967295u);
    EXPECT_EQ(parseGeneration("1000000"), 1000000);
    int w = 0, h = 0;
    parseSize("16384x1", w, h);
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(parseScale("0.01"), 0.01);
    EXPECT_EQ(formatOf("out/cap.glb"), Format::glb);
    EXPECT_EQ(formatOf("cap.gltf"), Format::gltf);
    // The dot in the directory name a.b must not be taken for the start of the extension.
    EXPECT_EQ(formatOf("./a.b/cap.obj"), Format::obj);
    EXPECT_EQ(formatOf("shot.png"), Format::png);
}

// What users type: spaces around any number, an upper-case X or extension.
TEST(Options, SpacesAroundNumbersAndUpperCaseAreAccepted) {
    EXPECT_EQ(parseSeed(" 5"), 5u);
    EXPECT_EQ(parseGeneration("7 "), 7);
    EXPECT_EQ(parseCount("\t3"), 3);
    EXPECT_EQ(parseScale(" 2 "), 2.0);
    int w = 0, h = 0;
    parseSize(" 640X480 ", w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(formatOf("A.PNG"), Format::png);
    EXPECT_EQ(formatOf("dir/Cap.Glb"), Format::glb);
    // Compared with the library's own constants, so that the option's limits and the library's
    // cannot drift apart unnoticed.
    EXPECT_EQ(parseScale("1e-6"), zelkrin::smallestScale);
    EXPECT_EQ(parseScale("1e6"), zelkrin::largestScale);
    EXPECT_EQ(parseDetail(" 8"), zelkrin::smallestDetail);
    EXPECT_EQ(parseDetail("512"), zelkrin::largestDetail);
    EXPECT_EQ(formatOf("Print.STL"), Format::stl);
    // Both ends of the range, 512 and 8, are allowed in a list, and spaces may stand around each
    // number. lodsText writes a list without them.
    EXPECT_EQ(parseLods("512, 64 ,8"), (std::vector<int>{512, 64, 8}));
    EXPECT_EQ(lodsText({256, 64, 16}), "256,64,16");
}

// Every bad value is refused with a message that names the option and repeats the value.
TEST(Options, BadValuesNameTheOptionAndTheValue) {
    int w, h;
    // Messages are matched as substrings: the first case of an option spells out its rule and
    // range, and later ones check only the end that repeats the value.
    const struct {
        std::function<void()> parse;
        const char* message;
    } cases[] = {
        {[] { parseSeed("abc"); }, "--seed must be a whole number from 0 to 4294967295, not 'abc'"},
        {[] { parseSeed("4294967296"); }, "not '4294967296'"},
        {[] { parseSeed("-1"); }, "not '-1'"},
        {[] { parseSeed(""); }, "not ''"},
        {[] { parseSeed("  "); }, "not '  '"},
        {[] { parseSeed("5 5"); }, "not '5 5'"},
        {[] { parseGeneration("0"); },
         "--generation must be a whole number from 1 to 1000000, not '0'"},
        {[] { parseGeneration("1000001"); }, "not '1000001'"},
        {[&] { parseSize("0x480", w, h); },
         "--size must be WIDTHxHEIGHT with each side from 1 to 16384, not '0x480'"},
        {[&] { parseSize("640x16385", w, h); }, "not '640x16385'"},
        {[&] { parseSize("640", w, h); }, "not '640'"},
        {[] { parseCount("0"); }, "--count must be a whole number from 1 to 4096, not '0'"},
        {[] { parseCount("4097"); }, "not '4097'"},
        {[] { parseScale("0"); }, "--scale must be a number from 0.000001 to 1000000, not '0'"},
        {[] { parseScale("1e-300"); }, "not '1e-300'"},
        {[] { parseScale("1e300"); }, "not '1e300'"},
        {[] { parseScale("-1"); }, "not '-1'"},
        {[] { parseScale("nan"); }, "not 'nan'"},
        {[] { parseScale("2x"); }, "not '2x'"},
        {[] { parseDetail("7"); }, "--detail must be a whole number from 8 to 512, not '7'"},
        {[] { parseDetail("513"); }, "not '513'"},
        {[] { parseLods("64"); },
         "--lods must be two to 8 details from 8 to 512, each coarser than the one before "
         "(as 256,64,16), not '64'"},
        {[] { parseLods("512,256,128,64,32,24,16,12,8"); }, "not '512,256,128,64,32,24,16,12,8'"},
        {[] { parseLods("16,64"); }, "not '16,64'"},
        {[] { parseLods("64,64"); }, "not '64,64'"},
        {[] { parseLods("64,,16"); }, "not '64,,16'"},
        {[] { parseLods("64,16,"); }, "not '64,16,'"},
        {[] { parseLods("1024,64"); }, "not '1024,64'"},
        {[] { parseLods("64,4"); }, "not '64,4'"},
        {[] { formatOf("cap.fbx"); },
         "unknown output format '.fbx' of 'cap.fbx': the known ones are .glb, .gltf, .obj, .stl "
         "and "
         ".png"},
        {[] { formatOf("dir.glb/cap"); }, "unknown output format 'dir.glb/cap'"},
    };
    // The long --lods list keeps to the range and falls at each step, so only its ninth entry
    // breaks the limit of 8. "64,64" shows that an equal detail does not count as coarser.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.parse();
            // Records a failure without leaving the loop, so one value wrongly accepted does not
            // hide the cases after it.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Numbers on the command line are decimal, as a user types them; what strtod takes besides
// (hexadecimal, inf, nan) is refused, as is a value past double's range.
TEST(Options, NumbersAreDecimal) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2", 2.0},
        {"-0.5", -0.5},
        {"+1E3", 1000.0},
        {".5", 0.5},
        {"5.", 5.0},
        {" 1e-3\t", 1e-3},
        {"0x1p3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {".", std::nullopt},
        {"--1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {"5 5", std::nullopt},
    };
    for (const auto& c : cases) {
        // An empty optional stands for a refusal, so one comparison covers both outcomes. strtod
        // would read "0x1p3" as 8.
        EXPECT_EQ(decimalNumber(c.text), c.value) << c.text;
    }
    // The upper bound is inclusive: 12 passes and 13 does not. A leading plus is refused here,
    // though decimalNumber takes "+1E3".
    EXPECT_EQ(wholeNumber(" 12 ", 0, 12), 12);
    EXPECT_EQ(wholeNumber("+12", 0, 12), std::nullopt);
    EXPECT_EQ(wholeNumber("13", 0, 12), std::nullopt);
}

TEST(Options, CombinationsThatCannotWork) {
    Options none;
    EXPECT_THROW(checkCombination(none), UsageError);
    Options tooLarge;
    tooLarge.count = 5;  // 3 x 2 cells
    // Three cells across make a sheet 3 x 6000 = 18000 wide, though 6000 is a valid side for one
    // picture. At 5000 the sheet is 15000 wide and passes.
    tooLarge.width = 6000;
    tooLarge.outputs = {{"a.png", Format::png}};
    EXPECT_THROW(checkCombination(tooLarge), UsageError);
    tooLarge.width = 5000;
    EXPECT_NO_THROW(checkCombination(tooLarge));
}

// Each option that no output uses is named once; one that some output uses is not.
TEST(Options, UnusedOptionsAreTheOnesNoOutputTakes) {
    Options models;
    models.outputs = {{"a.glb", Format::glb}, {"b.obj", Format::obj}};
    const std::vector<std::string> all = {"--scale", "--size", "--count", "--jobs"};
    std::vector<std::string> named;
    for (const std::string& notice : unusedOptions(models, all)) {
        // A notice starts with the option's name, so the text before the first space is enough and
        // the rest of the wording may change.
        named.push_back(notice.substr(0, notice.find(' ')));
    }
    // The notices follow the order of the options passed in, and --scale is missing because the
    // models use it.
    EXPECT_EQ(named, (std::vector<std::string>{"--size", "--count", "--jobs"}));
    Options sheet = models;
    sheet.count = 4;
    sheet.outputs.push_back({"s.png", Format::png});
    EXPECT_TRUE(unusedOptions(sheet, all).empty());
    // With a count of 1 there is no sheet to share out among jobs, while --size still applies to
    // the picture.
    sheet.count = 1;
    EXPECT_EQ(unusedOptions(sheet, all).size(), 1u) << "--jobs without a sheet";
    EXPECT_TRUE(unusedOptions(models, {"--scale"}).empty());
}

// An mtllib line cannot name a file with a space for the common readers; a directory's
// space does not reach that line.
TEST(Options, AnObjWhoseMaterialFileNameHoldsASpaceIsRefused) {
    Options spaced;
    spaced.outputs = {{"my cap.obj", Format::obj}};
    try {
        checkCombination(spaced);
        ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
        // The message must name the material file derived from the output, my cap.mtl, and not
        // only the .obj the user typed.
        EXPECT_NE(std::string(e.what()).find("'my cap.mtl'"), std::string::npos) << e.what();
    }
    Options inSpacedDirectory;
    inSpacedDirectory.outputs = {{"my dir/cap.obj", Format::obj}, {"my shot.png", Format::png}};
    EXPECT_NO_THROW(checkCombination(inSpacedDirectory));
}

}  // namespace
