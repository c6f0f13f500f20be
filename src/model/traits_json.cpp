/*
 * Writes traits as JSON and reads them back with a small reader of its own. traitsFromJson puts a
 * Reader over the text, readObject walks the members, and readTrait picks how to read each value
 * from its name. Both directions go through the tables of number, colour and spot traits, so a
 * number trait added there needs no change here. The Reader holds one position that only moves
 * forward, and text it cannot take ends in an exception whose message names what was wanted.
 */
#include "model/traits_json.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "model/presets.h"

namespace zelkrin::internal {

namespace {

[[noreturn]] void refuse(const std::string& message) {
    throw std::invalid_argument(message);
}

// A colour whose channels are each k / 255 as float, written as "#rrggbb"; any other as an
// array of its three floats.
std::string colorJson(const Color& color) {
    char hex[8] = "#";
    for (int c = 0; c < 3; ++c) {
        // The nearest k is tried and must give back the very same float. 0.2 gives 51 and is
        // written "33"; 0.5 gives 128, and 128 / 255 is not 0.5, so the whole colour becomes an
        // array.
        const long k = std::lround(color[c] * 255.0);
        if (k < 0 || k > 255 || static_cast<float>(k / 255.0) != color[c]) {
            return "[" + numberText(color[0], keptAsFloat) + ", " +
                   numberText(color[1], keptAsFloat) + ", " + numberText(color[2], keptAsFloat) +
                   "]";
        }
        // Each pair's closing null is overwritten by the next pair, and the last one fills the
        // eighth byte.
        std::snprintf(hex + 1 + 2 * c, 3, "%02x", int(k));
    }
    return std::string("\"") + hex + "\"";
}

std::string spotJson(const SpotTraits& spot) {
    std::string members;
    if (spot.place) members += "\"place\": " + numberText(*spot.place);
    // The comma depends on whether a place came first. A spot with neither gives "{}", which reads
    // back as a spot with nothing set.
    if (spot.size)
        members += std::string(members.empty() ? "" : ", ") +
                   "\"size\": " + numberText(*spot.size, keptAsFloat);
    return "{" + members + "}";
}

// The JSON of the text that this reader takes: objects, arrays, strings without escapes
// beyond \" and \\, numbers and null.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    // `what` is the whole message of the refusal, not a name to build one from.
    void expect(char c, const std::string& what) {
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != c) refuse(what);
        ++at_;
    }
    // Moves past the character only when it is there, so callers can use it to ask whether a list
    // goes on.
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
    char peek() {
        skipSpace();
        // The null at the end of the text matches none of the characters that callers look for, so
        // they fall through to their own refusals.
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    std::string string(const std::string& name) {
        expect('"', name + " must be a string");
        std::string s;
        while (at_ < text_.size() && text_[at_] != '"') {
            // The backslash is dropped and the character after it taken as it stands, so an
            // escaped quote does not end the string.
            if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
            s += text_[at_++];
        }
        expect('"', "the traits end inside a string");
        return s;
    }
    double number(const std::string& name) {
        skipSpace();
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        const double value = std::strtod(start, &end);
        // strtod would also take "nan", "inf", ".5" and "+1"; the test of the first character
        // turns them away.
        const bool jsonNumber =
            end != start && (std::isdigit(static_cast<unsigned char>(*start)) || *start == '-');
        if (!jsonNumber) refuse(name + " must be a number, not " + valueText());
        at_ += size_t(end - start);
        return value;
    }
    // The next value as the message shows it: its first characters.
    std::string valueText() {
        skipSpace();
        const size_t end = text_.find_first_of(",}]\n", at_);
        // Cut to 24 characters so that a long text does not fill the message. The value itself is
        // not consumed.
        return text_.substr(
            at_, std::min<size_t>(end == std::string::npos ? text_.size() - at_ : end - at_, 24));
    }

private:
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Held by reference, so the text must outlive the reader.
    const std::string& text_;
    size_t at_ = 0;
};

Color colorValue(Reader& in, const std::string& name) {
    const std::string wanted = name + " must be a colour as \"#rrggbb\" or [r, g, b]";
    if (in.peek() == '"') {
        const std::string text = in.string(name);
        const std::optional<Color> color = colorFromHex(text);
        if (!color) refuse(wanted + ", not \"" + text + "\"");
        return *color;
    }
    if (in.peek() != '[') refuse(wanted + ", not " + in.valueText());
    in.expect('[', wanted);
    Color color;
    for (int c = 0; c < 3; ++c) {
        if (c > 0) in.expect(',', wanted);
        // Any number is taken here; withTraits checks that a channel lies from 0 to 1.
        color[c] = static_cast<float>(in.number(name));
    }
    in.expect(']', wanted);
    return color;
}

int countValue(Reader& in, const std::string& name) {
    const double value = in.number(name);
    // The bounds come before the conversion, as turning a double too large for an int into one is
    // undefined. NaN fails them too. 3.0 passes and 3.5 does not.
    if (!(value >= -1e9 && value <= 1e9) || value != std::floor(value)) {
        refuse(name + " must be a whole number, not " + numberText(value));
    }
    return int(value);
}

// Reads the members of an object, each name once, through `member`.
template <typename Member>
void readObject(Reader& in, const std::string& what, Member member) {
    // `member` must consume exactly the value, since the next thing looked for is a comma or the
    // closing brace. After a comma another name is required, so a trailing comma is refused.
    in.expect('{', what + " must be a JSON object");
    // One set for each object, so every spot may have its own place and size.
    std::set<std::string> seen;
    if (in.next('}')) return;
    do {
        const std::string name = in.string("a trait's name");
        if (!seen.insert(name).second) refuse(name + " is given more than once");
        in.expect(':', "a ':' must follow " + name);
        member(name);
    } while (in.next(','));
    in.expect('}', what + " must end with '}' after its last member");
}

SpotTraits spotValue(Reader& in, const std::string& name) {
    SpotTraits spot;
    // A null keeps its position in the array but sets nothing: [null, {"size": 2}] changes only
    // the second spot.
    if (in.peek() == 'n') {
        in.expect('n', "");
        for (char c : std::string("ull")) in.expect(c, name + " must be an object or null");
        return spot;
    }
    readObject(in, name, [&](const std::string& member) {
        for (const NumberTrait<SpotTraits>& trait : spotTraits()) {
            if (member == trait.name) {
                spot.*trait.member = in.number(name + "." + member);
                return;
            }
        }
        refuse("unknown trait " + name + "." + member + " (a spot has place and size)");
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
        in.expect('[', "spots must be an array of spots");
        if (in.next(']')) return;
        do {
            // The size is taken before the new spot is added, so it is that spot's own index in
            // any message.
            traits.spots.push_back(
                spotValue(in, "spots[" + std::to_string(traits.spots.size()) + "]"));
        } while (in.next(','));
        in.expect(']', "spots must end with ']'");
    } else {
        refuse("unknown trait " + name);
    }
}

}  // namespace

std::optional<Color> colorFromHex(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    Color color;
    for (int c = 0; c < 3; ++c) {
        const std::string pair = text.substr(1 + 2 * c, 2);
        // strtol alone would accept a sign or a blank, as in "+f", so both characters are checked
        // first.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
            return std::nullopt;
        }
        // The same division and rounding that colorJson tests against, so a colour read from hex
        // is written as the same hex.
        color[c] = static_cast<float>(std::strtol(pair.c_str(), nullptr, 16) / 255.0);
    }
    return color;
}

std::string traitsJson(const Traits& traits, bool oneTraitALine) {
    std::vector<std::string> members;
    for (const NumberTrait<Traits>& trait : numberTraits()) {
        const std::optional<double>& value = traits.*trait.member;
        if (!value) continue;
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
            spots += (spots.empty() ? "" : oneTraitALine ? ",\n    " : ", ") + spotJson(spot);
        }
        members.push_back(oneTraitALine ? "\"spots\": [\n    " + spots + "\n  ]"
                                        : "\"spots\": [" + spots + "]");
    }
    std::string json = "{";
    for (size_t k = 0; k < members.size(); ++k) {
        // On one line members are parted by ", "; with one a line, each starts on a new line after
        // two spaces, the comma ending the line before.
        json += (k ? "," : "") + std::string(oneTraitALine ? "\n  " : k ? " " : "") + members[k];
    }
    return json + (oneTraitALine && !members.empty() ? "\n}" : "}");
}

std::string traitRangesJson() {
    const auto range = [](const auto& trait) {
        return "\"" + std::string(trait.name) + "\": [" + numberText(trait.low, trait.kept) + ", " +
               numberText(trait.high, trait.kept) + "]";
    };
    std::string json = "{";
    // Each range can end in a comma because spotCount always follows.
    for (const NumberTrait<Traits>& trait : numberTraits()) json += range(trait) + ", ";
    json += "\"spotCount\": [0, " + std::to_string(largestSpotCount) + "], \"spots\": {";
    for (const NumberTrait<SpotTraits>& trait : spotTraits()) {
        // The first is known by its address, which works because spotTraits() returns the same
        // vector at every call.
        json += (&trait == &spotTraits().front() ? "" : ", ") + range(trait);
    }
    return json + "}}";
}

std::string presetsJson() {
    std::string json = "{";
    for (const Preset& preset : presets()) {
        // Parsed and written again, so presets come out in this writer's form, and one that cannot
        // be read throws here.
        json += std::string(json.size() > 1 ? ", " : "") + "\"" + preset.name +
                "\": " + traitsJson(traitsFromJson(preset.json));
    }
    return json + "}";
}

Traits traitsFromJson(const std::string& text) {
    Reader in(text);
    Traits traits;
    readObject(in, "the traits", [&](const std::string& name) { readTrait(in, name, traits); });
    // Anything but white space after the closing brace is refused, as in "{} 1".
    if (!in.atEnd()) refuse("the traits must be one JSON object, with nothing after it");
    return traits;
}

}  // namespace zelkrin::internal
