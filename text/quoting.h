// Texts from outside (typed options, file cells, names) as they are shown in
// messages and written to CSV.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dravelin::text {

// The most characters of a text that Quoted shows.
inline constexpr std::size_t kQuotedLimit = 40;

// `text` in double quotes, readable on one line of an error message: quotes
// and backslashes escaped with a backslash, control characters and bytes
// that are not UTF-8 as \xNN; a text of more than kQuotedLimit characters
// (UTF-8 sequences) is cut to its first kQuotedLimit, followed by "...".
std::string Quoted(std::string_view text);

// The length of the well-formed UTF-8 sequence at the start of `text`: 1 for
// ASCII, 2 to 4 for a multi-byte character; 0 when the bytes there are not
// UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a code point above U+10FFFF) or `text` is empty.
std::size_t Utf8SequenceLength(std::string_view text);

// Appends `cell` as a CSV field: as it is, or in double quotes (with each
// quote doubled) when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view cell);

// `text` without the spaces and tabs at either end.
std::string_view Trimmed(std::string_view text);

}  // namespace dravelin::text
