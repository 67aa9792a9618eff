// Texts from outside (typed options, file cells, names) as they are shown in
// messages and text reports and written to CSV.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dravelin::text {

// The most characters of a text that Quoted shows.
inline constexpr std::size_t kQuotedLimit = 40;

// `text` in double quotes, readable on one line of an error message: quotes
// and backslashes escaped with a backslash, control characters and bytes
// that are not UTF-8 as \xNN (as Escaped shows them); a text of more than
// kQuotedLimit characters (UTF-8 sequences) is cut to its first
// kQuotedLimit, followed by "...".
std::string Quoted(std::string_view text);

// No limit on the characters that Escaped shows.
inline constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

// `text` as it can be shown on a terminal or in a text report without
// acting on it, without quotes: control characters (U+0000 to U+001F,
// U+007F and U+0080 to U+009F) and bytes that are not UTF-8 as \xNN (each
// byte of a two-byte U+0080 to U+009F), every other character as it is; a
// text of more than `limit` characters is cut to its first `limit`,
// followed by "...".
std::string Escaped(std::string_view text, std::size_t limit = kWhole);

// The length of the well-formed UTF-8 sequence at the start of `text`: 1 for
// ASCII, 2 to 4 for a multi-byte character; 0 when the bytes there are not
// UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a code point above U+10FFFF) or `text` is empty.
std::size_t Utf8SequenceLength(std::string_view text);

// Whether `text` is a plain decimal number: an optional sign, digits with
// at most one point (one digit at least), and optionally "e" or "E", an
// optional sign and at least one digit; nothing else.
bool IsPlainNumber(std::string_view text);

// Appends `cell` as a CSV field: as it is, or in double quotes (with each
// quote doubled) when it holds a comma, a quote or a line break. For a cell
// the program writes as a number; texts go through AppendCsvText.
void AppendCsvField(std::string& out, std::string_view cell);

// Appends `cell`, a text (a name, a cell as a file gave it, a message), as
// a CSV field that a spreadsheet keeps as text: a text that starts with =,
// +, -, @, a tab or a carriage return, and is not a plain decimal number
// ("-3.5", "+2", "1e3"), gets a leading ' and double quotes; any other text
// is written as AppendCsvField writes it.
void AppendCsvText(std::string& out, std::string_view cell);

// `text` without the spaces and tabs at either end.
std::string_view Trimmed(std::string_view text);

}  // namespace dravelin::text
