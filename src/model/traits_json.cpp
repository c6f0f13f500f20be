/*
 * Converts traits to JSON text and back. On the way in, traitsFromJson first checks the bytes,
 * then a Reader moves forward through the text while readObject takes each name and hands it to
 * readTrait or spotValue, which must consume the value that follows. The trait tables behind
 * numberTraits, colorTraits and spotTraits drive both directions, so reading and writing agree on
 * names. Input that breaks a rule ends in refuse, whose exception carries the message up through
 * the nested calls.
 */
#include "model/traits_json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "model/presets.h"
#include "model/shown_text.h"

namespace zelkrin::internal {

namespace {

// Callers go straight on to use what they have just tested, as colorValue dereferences its
// optional after this call, so it must not return.
[[noreturn]] void refuse(const std::string& message) {
    throw std::invalid_argument(message);
}

// A colour whose channels are each k / 255 as float, written as "#rrggbb"; any other as an
// array of its three floats.
std::string colorJson(const Color& color) {
    // Room for '#', six digits and the terminator. Each pass below writes two digits and a
    // terminator, which the next pass overwrites.
    char hex[8] = "#";
    for (int c = 0; c < 3; ++c) {
        const long k = std::lround(color[c] * 255.0);
        // The hex form is used only if reading it back gives the very same float. 0.2f rounds to
        // 51, and 51 / 255 as float is 0.2f again, so it is written 33; 0.5f rounds to 128, which
        // reads back as about 0.502, so the whole colour becomes an array.
        if (k < 0 || k > 255 || static_cast<float>(k / 255.0) != color[c]) {
            return "[" + numberText(color[0], keptAsFloat) + ", " +
                   numberText(color[1], keptAsFloat) + ", " + numberText(color[2], keptAsFloat) +
                   "]";
        }
        std::snprintf(hex + 1 + 2 * c, 3, "%02x", int(k));
    }
    return std::string("\"") + hex + "\"";
}

// A member that is not set is left out. A spot with neither becomes {}, which still holds its
// position in the array, so later spots keep their index.
std::string spotJson(const SpotTraits& spot) {
    std::string members;
    if (spot.place) members += "\"place\": " + numberText(*spot.place);
    if (spot.size)
        members += std::string(members.empty() ? "" : ", ") +
                   "\"size\": " + numberText(*spot.size, keptAsFloat);
    return "{" + members + "}";
}

// The traits' text as JSON (RFC 8259) has it: whitespace as JSON's, numbers in its
// grammar alone, strings with every escape decoded into UTF-8. The text is checked to be
// UTF-8 before it is read.
class Reader {
public:
    // Keeps a reference, not a copy, so the text must outlive the reader.
    explicit Reader(const std::string& text) : text_(text) {}

    // Here `what` is the whole message, while string() and number() take just a name and build the
    // message around it.
    void expect(char c, const std::string& what) {
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != c) refuse(what);
        ++at_;
    }
    // Steps past the character only when it matches; otherwise just whitespace is consumed and the
    // caller can try something else.
    bool next(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipSpace();
        return at_ == text_.size();
    }
    // Looks without consuming. The zero returned at the end matches none of the punctuation
    // callers compare it with.
    char peek() {
        skipSpace();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    std::string string(const std::string& name) {
        if (peek() != '"') refuse(name + " must be a string, not " + valueText());
        ++at_;
        std::string s;
        for (;;) {
            if (at_ >= text_.size()) refuse("the traits end inside a string");
            // Unsigned, because a byte of 0x80 or more could be negative as a plain char and would
            // then pass for a control character below.
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return s;
            if (c < 0x20) {
                refuse("a string holds the control character " + codePointText(c) +
                       ", which JSON writes as an escape (" + unitEscape(c) + ")");
            }
            if (c == '\\') {
                appendUtf8(s, escaped());
            } else {
                // Bytes of a longer UTF-8 character are copied one by one. None of them can equal
                // a quote or a backslash, so the tests above never split a character.
                s += char(c);
            }
        }
    }
    double number(const std::string& name) {
        skipSpace();
        const size_t end = numberEnd(at_);
        // The grammar is checked before strtod sees the text, since strtod would also take forms
        // such as "inf", "0x10" or "+1". For "01" numberEnd stops after the 0, and endsValue then
        // refuses the 1 that follows.
        if (end == std::string::npos || !endsValue(end)) {
            refuse(name + " must be a number, not " + valueText());
        }
        const std::string digits = text_.substr(at_, end - at_);
        at_ = end;
        // A number too large for a double, such as 1e999, comes back as infinity and is not
        // refused here.
        return std::strtod(digits.c_str(), nullptr);
    }
    // The next value as a message shows it: a string as JSON writes it, an object or an
    // array by its kind, anything else as its text up to where a value would end.
    std::string valueText() {
        skipSpace();
        if (at_ >= text_.size()) return "the end of the text";
        const char c = text_[at_];
        // This calls the reader's own string(), so it moves past the string, and a malformed one
        // is refused with its own message instead of the caller's.
        if (c == '"') return quotedText(string(""), '"');
        if (c == '{') return "an object";
        if (c == '[') return "an array";
        size_t end = at_;
        while (end < text_.size() && !isSpace(text_[end]) &&
               std::string(",:[]{}\"").find(text_[end]) == std::string::npos) {
            ++end;
        }
        // The value starts with punctuation such as ',' or ']', so that one character is shown.
        if (end == at_) return quotedText(std::string(1, c), '\'');
        return shownWord(text_.substr(at_, end - at_), '\'');
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    }
    // Where a number in JSON's grammar that starts at `at` ends, or npos where none does:
    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    size_t numberEnd(size_t at) const {
        const auto digitsFrom = [&](size_t k) {
            while (k < text_.size() && isDigit(text_[k])) ++k;
            return k;
        };
        // Past the end this gives a zero, which fails each test below, so a number cut short needs
        // no bounds checks of its own.
        const auto charAt = [&](size_t k) { return k < text_.size() ? text_[k] : '\0'; };
        size_t k = at;
        if (charAt(k) == '-') ++k;
        if (charAt(k) == '0') {
            ++k;
        } else if (isDigit(charAt(k))) {
            k = digitsFrom(k);
        } else {
            return std::string::npos;
        }
        if (charAt(k) == '.') {
            if (!isDigit(charAt(k + 1))) return std::string::npos;
            k = digitsFrom(k + 1);
        }
        if (charAt(k) == 'e' || charAt(k) == 'E') {
            ++k;
            if (charAt(k) == '+' || charAt(k) == '-') ++k;
            if (!isDigit(charAt(k))) return std::string::npos;
            k = digitsFrom(k);
        }
        return k;
    }
    // A value ends at the text's end, at whitespace, or where its array or object goes on.
    bool endsValue(size_t at) const {
        return at == text_.size() || isSpace(text_[at]) || text_[at] == ',' || text_[at] == ']' ||
               text_[at] == '}';
    }
    static std::string codePointText(unsigned code) {
        char text[12];
        std::snprintf(text, sizeof text, "U+%04X", code);
        return text;
    }
    static std::string unitEscape(unsigned unit) {
        char text[8];
        std::snprintf(text, sizeof text, "\\u%04x", unit);
        return text;
    }
    // The four hex digits of a \u escape, its backslash and u already read.
    unsigned codeUnit() {
        // The length is tested first so that the iterators stay inside the text; at_ is never past
        // the end, so the subtraction cannot wrap.
        if (text_.size() - at_ < 4 ||
            !std::all_of(text_.begin() + long(at_), text_.begin() + long(at_ + 4),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            refuse("a string holds \\u without four hex digits after it");
        }
        // Four hex digits are certain by now, so stoul meets no sign, space or "0x" prefix that it
        // would otherwise accept.
        const unsigned unit = unsigned(std::stoul(text_.substr(at_, 4), nullptr, 16));
        at_ += 4;
        return unit;
    }
    // The character of the escape after a backslash: one of JSON's, a \uXXXX or a pair of
    // them for a character past U+FFFF.
    char32_t escaped() {
        if (at_ >= text_.size()) refuse("the traits end inside a string");
        const char c = text_[at_++];
        switch (c) {
            case '"':
                return '"';
            case '\\':
                return '\\';
            case '/':
                return '/';
            case 'b':
                return '\b';
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            case 'u':
                break;
            default:
                refuse("a string holds a backslash before " + quotedText(std::string(1, c), '\'') +
                       ", which is no JSON escape");
        }
        const unsigned unit = codeUnit();
        const bool high = unit >= 0xd800 && unit <= 0xdbff;
        const bool low = unit >= 0xdc00 && unit <= 0xdfff;
        // Outside the surrogate range one unit is the whole character.
        if (!high && !low) return char32_t(unit);
        // Near the end compare() looks at what little text is left and finds it unequal. A low
        // half coming first is never paired, and so is refused below.
        const bool paired = high && text_.compare(at_, 2, "\\u") == 0;
        unsigned second = 0;
        if (paired) {
            at_ += 2;
            second = codeUnit();
        }
        if (!paired || second < 0xdc00 || second > 0xdfff) {
            refuse("a string holds " + unitEscape(unit) +
                   ", half of a surrogate pair without its other half");
        }
        return char32_t(0x10000 + ((unit - 0xd800) << 10) + (second - 0xdc00));
    }
    // The first byte tells the length and each later one carries six bits: 0xe9 becomes c3 a9, and
    // 0x1f600 becomes f0 9f 98 80. Surrogate halves do not get here, as escaped() refuses them.
    static void appendUtf8(std::string& s, char32_t code) {
        if (code < 0x80) {
            s += char(code);
        } else if (code < 0x800) {
            s += char(0xc0 | (code >> 6));
            s += char(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            s += char(0xe0 | (code >> 12));
            s += char(0x80 | ((code >> 6) & 0x3f));
            s += char(0x80 | (code & 0x3f));
        } else {
            s += char(0xf0 | (code >> 18));
            s += char(0x80 | ((code >> 12) & 0x3f));
            s += char(0x80 | ((code >> 6) & 0x3f));
            s += char(0x80 | (code & 0x3f));
        }
    }

    const std::string& text_;
    // A byte offset, not a count of characters.
    size_t at_ = 0;
};

// JSON text must be UTF-8: one in UTF-16 or UTF-32 (told by its byte-order mark, or by the
// zero bytes around its first character, which is ASCII in JSON) or with UTF-8's
// byte-order mark is refused, saying so, as is a byte that is no UTF-8.
void checkEncoding(const std::string& text) {
    // The length is passed because some of the marks contain zero bytes, which would end a C
    // string early.
    const auto startsWith = [&](const char* bytes, size_t n) {
        return text.compare(0, n, bytes, n) == 0;
    };
    // Both tests are false past the end, so a text of one byte or none matches no pattern. '{' is
    // 7b 00 00 00 in little-endian UTF-32 and 7b 00 in UTF-16; the shorter pattern fits both, so
    // the longer is tried first.
    const auto zeroAt = [&](size_t k) { return k < text.size() && text[k] == '\0'; };
    const auto byteAt = [&](size_t k) { return k < text.size() && text[k] != '\0'; };
    const auto other = [](const char* encoding) {
        refuse(std::string("the traits are ") + encoding + " text, and JSON text must be UTF-8");
    };
    if (startsWith("\xef\xbb\xbf", 3)) {
        refuse(
            "the traits start with a byte-order mark (EF BB BF), which JSON text may not: "
            "save them as UTF-8 without one");
    }
    // UTF-32's before UTF-16's: FF FE 00 00 starts with UTF-16's FF FE.
    if (startsWith("\xff\xfe\0\0", 4) || (byteAt(0) && zeroAt(1) && zeroAt(2) && zeroAt(3))) {
        other("UTF-32 (little-endian)");
    }
    if (startsWith("\0\0\xfe\xff", 4) || (zeroAt(0) && zeroAt(1) && zeroAt(2) && byteAt(3))) {
        other("UTF-32 (big-endian)");
    }
    if (startsWith("\xff\xfe", 2) || (byteAt(0) && zeroAt(1))) other("UTF-16 (little-endian)");
    if (startsWith("\xfe\xff", 2) || (zeroAt(0) && byteAt(1))) other("UTF-16 (big-endian)");
    char32_t code;
    for (size_t at = 0; at < text.size();) {
        // Only the length matters here; zero means that no character starts at this byte. The
        // message counts bytes from one.
        const size_t length = utf8Character(text, at, code);
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(text[at]));
            refuse("the traits must be UTF-8 text, and byte " + std::to_string(at + 1) + " (" +
                   byte + ") starts no UTF-8 character");
        }
        at += length;
    }
}

Color colorValue(Reader& in, const std::string& name) {
    const std::string wanted = name + " must be a colour as \"#rrggbb\" or [r, g, b]";
    if (in.peek() == '"') {
        const std::string text = in.string(name);
        const std::optional<Color> color = colorFromHex(text);
        if (!color) refuse(wanted + ", not " + quotedText(text, '"'));
        return *color;
    }
    if (in.peek() != '[') refuse(wanted + ", not " + in.valueText());
    in.expect('[', wanted);
    Color color;
    // Exactly three channels: a shorter array fails at the expected comma and a longer one at the
    // closing bracket. Their range is not checked here.
    for (int c = 0; c < 3; ++c) {
        if (c > 0) in.expect(',', wanted);
        color[c] = static_cast<float>(in.number(name));
    }
    in.expect(']', wanted);
    return color;
}

int countValue(Reader& in, const std::string& name) {
    const double value = in.number(name);
    // The limits keep the conversion to int defined and also catch an infinity from an overflowing
    // number. 3.0 and 3e0 pass as 3, while 2.5 is refused.
    if (!(value >= -1e9 && value <= 1e9) || value != std::floor(value)) {
        refuse(name + " must be a whole number, not " + numberText(value));
    }
    return int(value);
}

// Reads the members of an object, each name once, through `member`.
template <typename Member>
void readObject(Reader& in, const std::string& what, Member member) {
    in.expect('{', what + " must be a JSON object");
    std::set<std::string> seen;
    if (in.next('}')) return;
    // A comma must be followed by another name, so a trailing comma before '}' is refused by
    // string().
    do {
        const std::string name = in.string("a trait's name");
        if (!seen.insert(name).second) refuse(shownWord(name, '"') + " is given more than once");
        in.expect(':', "a ':' must follow " + shownWord(name, '"'));
        member(name);
    } while (in.next(','));
    in.expect('}', what + " must end with '}' after its last member");
}

SpotTraits spotValue(Reader& in, const std::string& name) {
    SpotTraits spot;
    if (in.peek() != '{') {
        refuse(name + " must be an object of place and size ({} for the seed's), not " +
               in.valueText());
    }
    readObject(in, name, [&](const std::string& member) {
        for (const NumberTrait<SpotTraits>& trait : spotTraits()) {
            if (member == trait.name) {
                // The full path goes into the message, as in "spots[2].size must be a number".
                spot.*trait.member = in.number(name + "." + member);
                return;
            }
        }
        // Reached only when no name in the table matched, since a match returns from the lambda.
        refuse("unknown trait " + name + "." + shownWord(member, '"') +
               " (a spot has place and size)");
    });
    return spot;
}

void readTrait(Reader& in, const std::string& name, Traits& traits) {
    if (const NumberTrait<Traits>* trait = numberTraitNamed(name)) {
        traits.*trait->member = in.number(name);
        return;
    }
    for (const ColorTrait& trait : colorTraits()) {
        if (name == trait.name) {
            traits.*trait.member = colorValue(in, name);
            return;
        }
    }
    if (name == "spotCount") {
        traits.spotCount = countValue(in, name);
    } else if (name == "spots") {
        if (in.peek() != '[') refuse("spots must be an array of spots, not " + in.valueText());
        in.expect('[', "");
        // An empty array leaves the traits as if spots had not been given, and traitsJson then
        // writes no spots member.
        if (in.next(']')) return;
        do {
            // The size before the push is the index of the spot being read, so messages count from
            // spots[0].
            traits.spots.push_back(
                spotValue(in, "spots[" + std::to_string(traits.spots.size()) + "]"));
        } while (in.next(','));
        in.expect(']', "spots must end with ']'");
    } else {
        refuse("unknown trait " + shownWord(name, '"'));
    }
}

}  // namespace

std::optional<Color> colorFromHex(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    Color color;
    for (int c = 0; c < 3; ++c) {
        const std::string pair = text.substr(1 + 2 * c, 2);
        // strtol would also accept a sign or a space, as in "+f", so both characters must be hex
        // digits first.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
            return std::nullopt;
        }
        // The same division and rounding as the test in colorJson, which is why a colour read from
        // hex is written as the same hex again.
        color[c] = static_cast<float>(std::strtol(pair.c_str(), nullptr, 16) / 255.0);
    }
    return color;
}

std::string traitsJson(const Traits& traits, bool oneTraitALine) {
    std::vector<std::string> members;
    for (const NumberTrait<Traits>& trait : numberTraits()) {
        const std::optional<double>& value = traits.*trait.member;
        if (!value) continue;
        // The number is shortened by the way this trait is kept, so its digits need only read back
        // as the same kept value.
        members.push_back("\"" + std::string(trait.name) + "\": " + numberText(*value, trait.kept));
    }
    for (const ColorTrait& trait : colorTraits()) {
        const std::optional<Color>& color = traits.*trait.member;
        if (color) members.push_back("\"" + std::string(trait.name) + "\": " + colorJson(*color));
    }
    if (traits.spotCount) members.push_back("\"spotCount\": " + std::to_string(*traits.spotCount));
    if (!traits.spots.empty()) {
        std::string spots;
        for (const SpotTraits& spot : traits.spots) {
            // spotJson gives at least "{}", so `spots` is empty only before the first one, which
            // takes no separator.
            spots += (spots.empty() ? "" : oneTraitALine ? ",\n    " : ", ") + spotJson(spot);
        }
        members.push_back(oneTraitALine ? "\"spots\": [\n    " + spots + "\n  ]"
                                        : "\"spots\": [" + spots + "]");
    }
    std::string json = "{";
    for (size_t k = 0; k < members.size(); ++k) {
        // The comma depends on the position and the gap on the layout: a new line with two spaces
        // before each member, or one space before all but the first.
        json += (k ? "," : "") + std::string(oneTraitALine ? "\n  " : k ? " " : "") + members[k];
    }
    // With no members both layouts give "{}".
    return json + (oneTraitALine && !members.empty() ? "\n}" : "}");
}

std::string traitRangesJson() {
    const auto range = [](const auto& trait) {
        return "\"" + std::string(trait.name) + "\": [" + numberText(trait.low, trait.kept) + ", " +
               numberText(trait.high, trait.kept) + "]";
    };
    std::string json = "{";
    // Each range can end in a comma because spotCount follows them in any case.
    for (const NumberTrait<Traits>& trait : numberTraits()) json += range(trait) + ", ";
    json += "\"spotCount\": [0, " + std::to_string(largestSpotCount) + "], \"spots\": {";
    for (const NumberTrait<SpotTraits>& trait : spotTraits()) {
        // The first spot trait is told by its address, which needs spotTraits() to return the same
        // vector on each call.
        json += (&trait == &spotTraits().front() ? "" : ", ") + range(trait);
    }
    return json + "}}";
}

std::string presetsJson() {
    std::string json = "{";
    for (const Preset& preset : presets()) {
        // The opening brace is already there, so a size above one means a preset came before. Each
        // preset is read and written again, which gives it the one-line form; one that the reader
        // refuses makes this function throw.
        json += std::string(json.size() > 1 ? ", " : "") + "\"" + preset.name +
                "\": " + traitsJson(traitsFromJson(preset.json));
    }
    return json + "}";
}

Traits traitsFromJson(const std::string& text) {
    // Must come before the reader, which copies string bytes without checking them.
    checkEncoding(text);
    Reader in(text);
    Traits traits;
    readObject(in, "the traits", [&](const std::string& name) { readTrait(in, name, traits); });
    // Whitespace after the object is allowed, as atEnd() skips it first. A failure anywhere leaves
    // the caller with the exception and no half-filled traits, since they are local until
    // returned.
    if (!in.atEnd()) refuse("the traits must be one JSON object, with nothing after it");
    return traits;
}

}  // namespace zelkrin::internal
