// Text that a user gave, as a message shows it: safe on a terminal and short, whatever the
// bytes were.
#pragma once

#include <cstddef>
#include <string>

namespace zelkrin::internal {

// The most characters of a user's text that a message shows; past them, "…".
constexpr std::size_t shownCharacters = 40;

// The length of the UTF-8 character that starts at `at` and its code point in `code`, or 0
// where the bytes there are no UTF-8: a stray continuation byte, a character cut short, an
// overlong form, a surrogate, or past U+10FFFF.
std::size_t utf8Character(const std::string& text, std::size_t at, char32_t& code);

// `text` between two `quote`s, escaped as in a JSON string: a control character as \n, \t
// or \u00XX, a character past ASCII as \uXXXX (a pair of them past U+FFFF), a byte that is
// no UTF-8 as \xHH, the quote and the backslash with a backslash. Cut after
// shownCharacters characters of the escaped text, with "…" after the closing quote.
std::string quotedText(const std::string& text, char quote);

// `text` as it is where it is a word (ASCII letters, digits and + - . _ only, and short),
// otherwise quotedText(text, quote): capWidht, 0x9 and NaN bare, "cap width" quoted.
std::string shownWord(const std::string& text, char quote);

}  // namespace zelkrin::internal
