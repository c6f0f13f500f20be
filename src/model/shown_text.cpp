/*
 * Turns arbitrary bytes into short text for messages. shownWord passes plain words through and
 * hands the rest to quotedText, which walks the text one character at a time: escapedAt decodes
 * with utf8Character, returns the escape and reports through length how far to advance. That
 * length is at least 1 even for malformed bytes, so the walk ends.
 */
#include "model/shown_text.h"

#include <cstdio>

namespace zelkrin::internal {

namespace {

std::string hexEscape(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The escape of one character of `text`, or of its first byte where that is no UTF-8;
// `length` is set to the bytes it stands for.
std::string escapedAt(const std::string& text, std::size_t at, char quote, std::size_t& length) {
    char32_t code = 0;
    length = utf8Character(text, at, code);
    if (length == 0) {
        // Only the one bad byte is consumed, so decoding resumes at the next: c3 41 gives \xc3 and
        // then A.
        length = 1;
        return hexEscape("\\x%02x", static_cast<unsigned char>(text[at]));
    }
    switch (code) {
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        default:
            break;
    }
    if (code == char32_t(static_cast<unsigned char>(quote))) return std::string("\\") + quote;
    if (code >= 0x20 && code < 0x7f) return std::string(1, char(code));
    if (code < 0x10000) return hexEscape("\\u%04x", unsigned(code));
    const unsigned above = unsigned(code) - 0x10000;
    return hexEscape("\\u%04x", 0xd800 + (above >> 10)) +
           hexEscape("\\u%04x", 0xdc00 + (above & 0x3ff));
}

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '_';
}

}  // namespace

std::size_t utf8Character(const std::string& text, std::size_t at, char32_t& code) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The continuation bytes that follow each lead byte, and the least code point that
    // needs that many: anything less is an overlong form.
    std::size_t length;
    char32_t least;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, least = 0x80, code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, least = 0x800, code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, least = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A character cut short by the end of the text stops here, before the loop would read past it.
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3f);
    }
    // The lead byte alone does not rule these out: e0 80 80 decodes to 0, below 0x800, and f4 90
    // 80 80 to 0x110000.
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

std::string quotedText(const std::string& text, char quote) {
    std::string shown;
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); at += length) {
        const std::string piece = escapedAt(text, at, quote, length);
        if (shown.size() + piece.size() > shownCharacters) {
            return quote + shown + quote + "…";
        }
        shown += piece;
    }
    return quote + shown + quote;
}

std::string shownWord(const std::string& text, char quote) {
    bool word = !text.empty() && text.size() <= shownCharacters;
    for (char c : text) word = word && isWordCharacter(c);
    return word ? text : quotedText(text, quote);
}

}  // namespace zelkrin::internal
