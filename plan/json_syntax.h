// The first syntax error of a JSON text, in this program's words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dravelin::plan {

// "line L, column C" of byte `offset` of `text` (both from 1; a column
// counts bytes).
std::string TextPosition(std::string_view text, std::size_t offset);

// The first place where `text` is not JSON (RFC 8259, a UTF-8 byte order
// mark allowed at the start), as "line L, column C: expected WHAT, found
// WHAT" (for example "line 2, column 5: expected a key in double quotes,
// found '}'"); nullopt when `text` is JSON. Arrays and objects nested
// more than 512 deep are refused as an error too.
std::optional<std::string> JsonSyntaxError(std::string_view text);

// The offset in `text` of the first number whose value is too large for a
// double (1e999, -1e309), up to the first syntax error; nullopt when there
// is none. Numbers too small for a double are not too large.
std::optional<std::size_t> FirstTooLargeNumber(std::string_view text);

}  // namespace dravelin::plan
