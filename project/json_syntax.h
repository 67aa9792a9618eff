// The first syntax error of a JSON text, in this program's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plan/result.h"

namespace dravelin::plan {

// "line L, column C" of byte `offset` of `text` (both from 1; a column
// counts bytes).
std::string TextPosition(std::string_view text, std::size_t offset);

// An error of kind `kind` at byte `offset` of `text`: its line and column
// (as TextPosition counts them) and `what`, with the rule broken and its
// limit when given; the message "line L, column C: WHAT".
Error ErrorAt(std::string_view text, std::size_t offset, ErrorKind kind, std::string what,
              std::string_view rule = {}, std::optional<double> limit = {});

// How large the parts of a JSON text may be, checked before anything of
// it is stored.
struct JsonLimits {
  std::size_t max_items = SIZE_MAX;      // in one array
  std::size_t max_members = SIZE_MAX;    // keys in one object
  std::size_t max_key_bytes = SIZE_MAX;  // of one key, as written in the text
  std::size_t max_values = SIZE_MAX;     // in the whole text: scalars, arrays and objects
};

// The first place where `text` is not JSON (RFC 8259, a UTF-8 byte order
// mark allowed at the start), as "line L, column C: expected WHAT, found
// WHAT" (for example "line 2, column 5: expected a key in double quotes,
// found '}'"), or where it breaks `limits`: "line L, column C: an array of
// more than N items", "... an object of more than N keys", "... a key of
// more than N bytes", "... more than N values" (at the first value past
// the limit); nullopt when `text` is JSON within them. Arrays and
// objects nested more than 512 deep are refused too. The error is of kind
// ErrorKind::kSyntax with its line and column; a broken limit gives its
// rule ("max_items", "max_keys", "max_key_bytes", "max_values",
// "max_nesting") and the limit.
std::optional<Error> JsonSyntaxError(std::string_view text, const JsonLimits& limits = {});

// The offset in `text` of the first number whose value is too large for a
// double (1e999, -1e309), up to the first syntax error; nullopt when there
// is none. Numbers too small for a double are not too large.
std::optional<std::size_t> FirstTooLargeNumber(std::string_view text);

}  // namespace dravelin::plan
