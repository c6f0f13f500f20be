// The trait reader as JSON (RFC 8259) reads: its numbers, strings, escapes and encodings,
// and messages that show what they quote safely and briefly.
#include "model/traits_json.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "model/shown_text.h"

namespace {

using namespace zelkrin::internal;
using namespace std::string_literals;

// Hands back the reader's complaint as a plain string so that the tables below can compare it word
// for word. A text that is read gives "taken", which matches none of the expected messages. Only
// std::invalid_argument is caught: another kind of exception leaves this function and fails the
// test that called it.
std::string refusal(const std::string& json) {
    try {
        traitsFromJson(json);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "taken";
}

// A message that a terminal shows as it is: no control character, no byte past ASCII but
// those of the ellipsis.
bool isPlain(const std::string& message) {
    std::string rest = message;
    // The ellipsis is one character but three bytes in UTF-8, E2 80 A6, hence the 3. Left in
    // place, those bytes would fail the range check below.
    for (size_t at; (at = rest.find("…")) != std::string::npos;) rest.erase(at, 3);
    for (char c : rest) {
        // Holds whether char is signed or not: a byte past 0x7f is either negative, and so below
        // 0x20, or above 0x7e. DEL, 0x7f, is turned down too.
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

TEST(TraitsJson, ReadsJsonsNumbersAndEscapesAndNothingElse) {
    const Traits read = traitsFromJson(
        "{\t\"capWidth\":\r\n9.5e0, \"capRim\": -1.25, \"stemSwell\": 0,"
        " \"capColor\": \"\\u0023C8102e\", \"cap\\u0048eight\": 1E0, \"spots\": [{}]}");
    // Exact comparison is sound here, since 9.5 and -1.25 have exact binary forms.
    EXPECT_EQ(read.capWidth, 9.5);
    EXPECT_EQ(read.capRim, -1.25);
    EXPECT_EQ(read.stemSwell, 0.0);
    EXPECT_EQ(read.capHeight, 1.0);
    EXPECT_EQ(read.capColor, colorFromHex("#c8102e"));
    ASSERT_EQ(read.spots.size(), 1u);

    const struct {
        std::string json;
        std::string message;
    } refused[] = {
        {R"({"capWidth": 0x9})", "capWidth must be a number, not 0x9"},
        {R"({"capWidth": 0x1.2p3})", "capWidth must be a number, not 0x1.2p3"},
        {R"({"capWidth": 09})", "capWidth must be a number, not 09"},
        {R"({"capWidth": 9.})", "capWidth must be a number, not 9."},
        {R"({"capWidth": .5})", "capWidth must be a number, not .5"},
        {R"({"capWidth": +9})", "capWidth must be a number, not +9"},
        {R"({"capWidth": 1e})", "capWidth must be a number, not 1e"},
        {R"({"capWidth": 9x})", "capWidth must be a number, not 9x"},
        {R"({"capWidth": -nan})", "capWidth must be a number, not -nan"},
        {R"({"capWidth": -inf})", "capWidth must be a number, not -inf"},
        {R"({"capWidth": NaN})", "capWidth must be a number, not NaN"},
        {R"({"capWidth": null})", "capWidth must be a number, not null"},
        {R"({"capWidth": [9]})", "capWidth must be a number, not an array"},
        {R"({"capWidth": )", "capWidth must be a number, not the end of the text"},
        {"{\"capWidth\":\v9}", "capWidth must be a number, not '\\u000b9'"},
        {R"({"spots": [null]})",
         "spots[0] must be an object of place and size ({} for the seed's), not null"},
        {R"({"spots": [{}, 2]})",
         "spots[1] must be an object of place and size ({} for the seed's), not 2"},
        {R"({"spots": {}})", "spots must be an array of spots, not an object"},
        {R"({"capColor": null})",
         "capColor must be a colour as \"#rrggbb\" or [r, g, b], not null"},
        {R"({"capWidth": 9, "cap\u0057idth": 8})", "capWidth is given more than once"},
        {"{\"cap\nWidth\": 9}",
         "a string holds the control character U+000A, which JSON writes as an escape "
         "(\\u000a)"},
        {R"({"a\qb": 1})", "a string holds a backslash before 'q', which is no JSON escape"},
        {R"({"\u12": 1})", "a string holds \\u without four hex digits after it"},
        {R"({"\udc00": 1})",
         "a string holds \\udc00, half of a surrogate pair without its other half"},
        {R"({"\ud83c": 1})",
         "a string holds \\ud83c, half of a surrogate pair without its other half"},
        {R"({"\ud83c\u0041": 1})",
         "a string holds \\ud83c, half of a surrogate pair without its other half"},
        {R"({"capWidth)", "the traits end inside a string"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(refusal(c.json), c.message) << c.json;
    }
}

TEST(TraitsJson, DecodedStringsAreShownEscapedAndCut) {
    const struct {
        std::string json;
        std::string message;
    } refused[] = {
        {R"({"cap\u000aWidth": 9})", R"(unknown trait "cap\nWidth")"},
        {R"({"\u00efcapWidth": 9})", R"(unknown trait "\u00efcapWidth")"},
        {"{\"\xc3\xaf"
         "capWidth\": 9}",
         R"(unknown trait "\u00efcapWidth")"},
        {R"({"\ud83c\udf44": 1})", R"(unknown trait "\ud83c\udf44")"},
        {"{\"\xf0\x9f\x8d\x84\": 1}", R"(unknown trait "\ud83c\udf44")"},
        {R"({"cap width": 1})", R"(unknown trait "cap width")"},
        {R"({"spots": [{"a\"b": 1}]})",
         R"(unknown trait spots[0]."a\"b" (a spot has place and size))"},
        {R"({"capColor": "\u001b[31mred"})",
         R"(capColor must be a colour as "#rrggbb" or [r, g, b], not "\u001b[31mred")"},
        {"{\"" + std::string(10000000, 'x') + "\": 1}",
         "unknown trait \"" + std::string(shownCharacters, 'x') + "\"…"},
        {"{\"capWidth\": 1" + std::string(100000, '0') + "x}",
         "capWidth must be a number, not '1" + std::string(shownCharacters - 1, '0') + "'…"},
    };
    for (const auto& c : refused) {
        // Cut to 80 bytes, or a failure would print a name ten million characters long.
        EXPECT_EQ(refusal(c.json), c.message) << c.json.substr(0, 80);
    }
}

TEST(TraitsJson, TextOtherThanUtf8SaysWhatItIs) {
    // The s suffix keeps the NUL bytes: a plain literal would end at the first one. The UTF-32
    // little-endian mark FF FE 00 00 begins with UTF-16's FF FE, so the longer mark has to be told
    // apart from the shorter. Bytes are counted from 1, and the one named is where the bad
    // character starts, even if a later byte spoils it: in {"a\xff it is byte 4.
    const struct {
        std::string json;
        std::string message;
    } refused[] = {
        {"\xef\xbb\xbf{}",
         "the traits start with a byte-order mark (EF BB BF), which JSON text may not: save "
         "them as UTF-8 without one"},
        {"\xff\xfe{\0}\0"s,
         "the traits are UTF-16 (little-endian) text, and JSON text must be UTF-8"},
        {"{\0}\0"s, "the traits are UTF-16 (little-endian) text, and JSON text must be UTF-8"},
        {"\xfe\xff\0{\0}"s, "the traits are UTF-16 (big-endian) text, and JSON text must be UTF-8"},
        {"\0{\0}"s, "the traits are UTF-16 (big-endian) text, and JSON text must be UTF-8"},
        {"\xff\xfe\0\0{\0\0\0"s,
         "the traits are UTF-32 (little-endian) text, and JSON text must be UTF-8"},
        {"\0\0\0{\0\0\0}"s, "the traits are UTF-32 (big-endian) text, and JSON text must be UTF-8"},
        {"{\"a\xff\": 1}",
         "the traits must be UTF-8 text, and byte 4 (0xff) starts no UTF-8 character"},
        {"{\"\xc0\xaf\": 1}",  // an overlong '/'
         "the traits must be UTF-8 text, and byte 3 (0xc0) starts no UTF-8 character"},
        {"{\"\xed\xa0\x80\": 1}",  // a surrogate, encoded
         "the traits must be UTF-8 text, and byte 3 (0xed) starts no UTF-8 character"},
        {"{\"\xe2\x80\": 1}",  // cut short
         "the traits must be UTF-8 text, and byte 3 (0xe2) starts no UTF-8 character"},
        {"{\"\xf4\x90\x80\x80\": 1}",  // past U+10FFFF
         "the traits must be UTF-8 text, and byte 3 (0xf4) starts no UTF-8 character"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(refusal(c.json), c.message) << c.json;
    }
}

// Whatever the text, the reader reads it or refuses it with a message a terminal can show,
// of a bounded length.
TEST(TraitsJson, AnyTextIsReadOrRefusedWithAShortPlainMessage) {
    // Reading and writing back once gives a starting text in the writer's own form. This runs
    // outside refusal(), so a failure here ends the test.
    const std::string valid = traitsJson(traitsFromJson(
        R"({"capWidth": 9.5, "capColor": "#c8102e", "spotCount": 3,
            "spots": [{"place": 0.25}, {}, {"size": 2}]})"));
    // The standard fixes mt19937's output for a given seed, and the draws are reduced with %
    // instead of a library distribution, so a failing round can be repeated.
    std::mt19937 random(7);
    const std::string pieces[] = {"\xff", "\xc3", "\x1b", "\\u", "\\ud800", "\"", "\\",
                                  "\n",   "{",    "[",    "0x",  "-",       "é",  "\xf0\x9f"};
    for (int round = 0; round < 20000; ++round) {
        std::string text = valid;
        // The bound is drawn anew before each pass: the first edit always happens, a second
        // follows with chance 2/3 and a third after that with 1/3, so a text gets one to three
        // edits.
        for (int edit = 0; edit < 1 + int(random() % 3); ++edit) {
            // The end of the text is a valid place to insert but holds no byte to overwrite, so an
            // overwrite drawn there changes nothing.
            const size_t at = random() % (text.size() + 1);
            if (random() % 2) {
                text.insert(at, pieces[random() % std::size(pieces)]);
            } else if (at < text.size()) {
                text[at] = char(random() % 256);
            }
        }
        const std::string message = refusal(text);
        EXPECT_TRUE(isPlain(message)) << message;
        // The size is in bytes, so an ellipsis counts as three. A text that was read passes both
        // checks as "taken".
        EXPECT_LE(message.size(), 200u) << message;
    }
}

TEST(ShownText, EscapesWhatATerminalWouldActOnAndCutsLongText) {
    const struct {
        std::string text;
        char quote;
        std::string shown;
    } cases[] = {
        {"wide", '"', R"("wide")"},
        {"it's", '\'', R"('it\'s')"},
        {"a\"b\\c", '"', R"("a\"b\\c")"},
        {"\x1b[2J\r\t\x7f", '\'', R"('\u001b[2J\r\t\u007f')"},
        {"\xc3\xaf\xf0\x9f\x8d\x84", '"', R"("\u00ef\ud83c\udf44")"},
        {"a\xff\xc3", '"', R"("a\xff\xc3")"},
        {std::string(shownCharacters, 'x'), '"', '"' + std::string(shownCharacters, 'x') + '"'},
        {std::string(shownCharacters + 1, 'x'), '"',
         '"' + std::string(shownCharacters, 'x') + "\"…"},
        // An escape is never cut in two.
        {std::string(shownCharacters - 3, 'x') + "\n", '"',
         '"' + std::string(shownCharacters - 3, 'x') + "\\n\""},
        {std::string(shownCharacters - 1, 'x') + "\n", '"',
         '"' + std::string(shownCharacters - 1, 'x') + "\"…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedText(c.text, c.quote), c.shown) << c.text;
    }
    // Plain words and numbers stand without quotes. A space brings them in, and so does an empty
    // word, which would otherwise leave nothing to see in the message.
    EXPECT_EQ(shownWord("capWidht", '"'), "capWidht");
    EXPECT_EQ(shownWord("-1.5e+3", '\''), "-1.5e+3");
    EXPECT_EQ(shownWord("cap width", '\''), "'cap width'");
    EXPECT_EQ(shownWord("", '"'), "\"\"");
}

}  // namespace
