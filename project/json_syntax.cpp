/*
 * Checks JSON text against the grammar and a set of limits in one forward pass, without building
 * any values. Run starts a recursive descent in which Value picks the method for the next byte,
 * and arrays and objects call Value again. The methods share the position at_; the first failure
 * stores error_ and returns false, which every caller passes straight up. Numbers too large for a
 * double do not fail the check but are remembered separately. Byte offsets become lines and
 * columns only when a position is reported.
 */
#include "project/json_syntax.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <utility>

#include "text/quoting.h"

namespace dravelin::plan {

namespace {

// `text` between two `mark`s.
std::string Enclosed(char mark, std::string_view text) {
  std::string out(1, mark);
  out += text;
  out += mark;
  return out;
}

// Whether the JSON number `number` is too large for a double (rather than
// too small, or in range).
bool Overflows(std::string_view number) {
  double value = 0;
  // from_chars gives the same error for too large and too small, so the digits below have to tell
  // the two apart.
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec !=
      std::errc::result_out_of_range) {
    return false;
  }
  // The decimal exponent of the first significant digit: positive when out
  // of range means too large.
  std::size_t at = number.starts_with('-') ? 1 : 0;
  // For "123e400" the two digits after the 1 give 2, and the written exponent makes it 402: too
  // large. For "0.001e-400" the fraction gives -3 and the sum is -403: too small.
  long long exponent = 0;
  bool significant = false;
  bool fraction = false;
  for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
    const char c = number[at];
    if (c == '.') {
      fraction = true;
    } else if (!fraction) {
      if (significant) {
        ++exponent;
      } else {
        significant = c != '0';
      }
    } else if (!significant) {
      --exponent;
      significant = c != '0';
    }
  }
  // With only zeros for digits the number is 0, whatever its exponent.
  if (!significant) {
    return false;
  }
  if (at < number.size()) {
    long long written = 0;
    const char* from = number.data() + at + 1;
    // from_chars accepts a "-" but not a "+", so the plus is stepped over first.
    if (*from == '+') {
      ++from;
    }
    // Exponents this far out are out of range whatever the digits.
    constexpr long long kFar = 1000000;
    // An exponent too long even for long long fails to parse; its sign alone then decides the
    // direction.
    if (std::from_chars(from, number.data() + number.size(), written).ec != std::errc()) {
      written = *from == '-' ? -kFar : kFar;
    }
    // The clamp keeps the addition from overflowing long long.
    exponent += std::clamp(written, -kFar, kFar);
  }
  return exponent > 0;
}

// A one-pass checker: a stack of the open arrays and objects and what each
// expects next.
class Checker {
 public:
  // Only a view of the text is kept, so the text must outlive the checker; the limits are copied.
  Checker(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

  // The offset of the first number too large for a double, once Run has
  // passed it.
  std::optional<std::size_t> FirstOverflow() const { return first_overflow_; }

  // Meant to run once per checker, since the position, depth and value count are not reset.
  // Exactly one value is accepted, with nothing but white space after it.
  std::optional<Error> Run() {
    // A UTF-8 byte order mark is skipped but still counts in offsets, so the byte after it is
    // reported at column 4.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
      at_ = 3;
    }
    if (!Value()) {
      return error_;
    }
    SkipSpace();
    if (at_ < text_.size()) {
      Fail("the end of the file");
      return error_;
    }
    return std::nullopt;
  }

 private:
  // Refuses the text at the current byte for breaking `rule` at `limit`.
  bool Exceeds(const std::string& what, std::string_view rule, std::size_t limit) {
    error_ = ErrorAt(text_, at_, ErrorKind::kSyntax, what, rule, static_cast<double>(limit));
    return false;
  }

  // Returns false so that a caller can fail and leave in one statement. The error is placed at
  // at_, so at_ must stand on the offending byte when this is called.
  bool Fail(const std::string& expected) {
    error_ = ErrorAt(text_, at_, ErrorKind::kSyntax, "expected " + expected + ", found " + Found());
    return false;
  }

  // What stands at the current byte.
  std::string Found() const {
    if (at_ >= text_.size()) {
      return "the end of the file";
    }
    const char c = text_[at_];
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // in the test below.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') {
      return "the end of the line";
    }
    if (u < 0x20 || u == 0x7f) {
      return "a control character";
    }
    const std::size_t length = text::Utf8SequenceLength(text_.substr(at_));
    if (length == 0) {
      return "a byte that is not UTF-8";
    }
    // Quotes the whole UTF-8 sequence, as its first byte alone would make the message invalid
    // UTF-8.
    return Enclosed('\'', text_.substr(at_, length));
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }

  bool Value() {
    SkipSpace();
    if (at_ >= text_.size()) {
      return Fail("a value");
    }
    // Arrays and objects count as values themselves, so [1,2] counts three. Object keys are read
    // by String directly and are not counted.
    if (++values_ > limits_.max_values) {
      return Exceeds("more than " + std::to_string(limits_.max_values) + " values", "max_values",
                     limits_.max_values);
    }
    switch (text_[at_]) {
      case '{':
        return Object();
      case '[':
        return Array();
      case '"':
        return String();
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        if (text_[at_] == '-' || Digit()) {
          return Number();
        }
        return Fail("a value");
    }
  }

  // Taking one byte at a time leaves at_ on the first wrong one: "trve" is reported at the 'v'.
  // What follows the word is left to the caller, which refuses "truex" at the 'x'.
  bool Literal(std::string_view word) {
    for (const char c : word) {
      if (!Take(c)) {
        return Fail(Enclosed('"', word));
      }
    }
    return true;
  }

  bool Number() {
    const std::size_t start = at_;
    if (!NumberText()) {
      return false;
    }
    // Only the first such number is kept, and checking goes on as if it were in range.
    if (!first_overflow_ && Overflows(text_.substr(start, at_ - start))) {
      first_overflow_ = start;
    }
    return true;
  }

  bool NumberText() {
    Take('-');
    if (!Digit()) {
      return Fail("a digit");
    }
    // A leading 0 ends the integer part, so in "01" the 1 is left over and the caller refuses it.
    if (!Take('0')) {
      while (Digit()) {
        ++at_;
      }
    }
    if (Take('.')) {
      if (!Digit()) {
        return Fail("a digit after the decimal point");
      }
      while (Digit()) {
        ++at_;
      }
    }
    if (Take('e') || Take('E')) {
      if (!Take('+')) {
        Take('-');
      }
      if (!Digit()) {
        return Fail("a digit in the exponent");
      }
      while (Digit()) {
        ++at_;
      }
    }
    return true;
  }

  bool Hex() {
    if (at_ < text_.size()) {
      const char c = text_[at_];
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        ++at_;
        return true;
      }
    }
    return Fail("a hexadecimal digit of a \\u escape");
  }

  // Expects at_ on the opening quote and leaves it just past the closing one. The content is
  // checked but not decoded.
  bool String() {
    ++at_;  // the opening quote
    while (true) {
      if (at_ >= text_.size()) {
        return Fail("'\"' to end the string");
      }
      const char c = text_[at_];
      const auto u = static_cast<unsigned char>(c);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        ++at_;
        if (at_ < text_.size() &&
            std::string_view("\"\\/bfnrt").find(text_[at_]) != std::string_view::npos) {
          ++at_;
          continue;
        }
        // Also reached when the text ends right after the backslash; Take then fails and the end
        // is reported.
        if (!Take('u')) {
          return Fail("an escape (\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t or \\uXXXX)");
        }
        for (int i = 0; i < 4; ++i) {
          if (!Hex()) {
            return false;
          }
        }
        continue;
      }
      if (u < 0x20) {
        return Fail(
            "'\"' to end the string (a control character in a string is written as an escape)");
      }
      const std::size_t length = text::Utf8SequenceLength(text_.substr(at_));
      if (length == 0) {
        return Fail("UTF-8 text");
      }
      // Moving by whole sequences keeps the next round from starting on a continuation byte.
      at_ += length;
    }
  }

  // Arrays and objects nest at most kMaxDepth deep, so that the checker's
  // recursion stays bounded.
  static constexpr int kMaxDepth = 512;

  // Opens an array or object and steps over its bracket. The caller lowers depth_ again when it
  // takes the closing bracket; after a failure that is not needed, because the pass ends. Level
  // 512 is accepted and level 513 refused.
  bool Enter() {
    if (++depth_ > kMaxDepth) {
      Fail("at most " + std::to_string(kMaxDepth) + " levels of nesting");
      error_.rule = "max_nesting";
      error_.limit = kMaxDepth;
      return false;
    }
    ++at_;
    return true;
  }

  bool Array() {
    if (!Enter()) {
      return false;
    }
    SkipSpace();
    if (Take(']')) {
      --depth_;
      return true;
    }
    for (std::size_t items = 1;; ++items) {
      SkipSpace();
      // Tested before the item is read, so the error points at the first item over the limit and
      // that item is never checked.
      if (items > limits_.max_items) {
        return Exceeds("an array of more than " + std::to_string(limits_.max_items) + " items",
                       "max_items", limits_.max_items);
      }
      // After a comma a value is required, so "[1,]" fails here at the bracket.
      if (!Value()) {
        return false;
      }
      SkipSpace();
      if (Take(']')) {
        --depth_;
        return true;
      }
      if (!Take(',')) {
        return Fail("',' or ']'");
      }
    }
  }

  // Keys are not compared with one another, so a repeated key passes. A comma must be followed by
  // another key, which refuses "{"a":1,}".
  bool Object() {
    if (!Enter()) {
      return false;
    }
    SkipSpace();
    if (Take('}')) {
      --depth_;
      return true;
    }
    for (std::size_t members = 1;; ++members) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') {
        return Fail("a key in double quotes");
      }
      if (members > limits_.max_members) {
        return Exceeds("an object of more than " + std::to_string(limits_.max_members) + " keys",
                       "max_keys", limits_.max_members);
      }
      const std::size_t key = at_;
      if (!String()) {
        return false;
      }
      if (at_ - key - 2 > limits_.max_key_bytes) {
        at_ = key;
        return Exceeds("a key of more than " + std::to_string(limits_.max_key_bytes) + " bytes",
                       "max_key_bytes", limits_.max_key_bytes);
      }
      SkipSpace();
      if (!Take(':')) {
        return Fail("':' after the key");
      }
      if (!Value()) {
        return false;
      }
      SkipSpace();
      if (Take('}')) {
        --depth_;
        return true;
      }
      if (!Take(',')) {
        return Fail("',' or '}'");
      }
    }
  }

  std::string_view text_;
  JsonLimits limits_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::size_t values_ = 0;  // values begun so far
  // Holds a meaningful error only after a step has returned false.
  Error error_;
  std::optional<std::size_t> first_overflow_;
};

}  // namespace

namespace {

// The line and column of byte `offset` of `text`, both from 1.
std::pair<std::int64_t, std::int64_t> LineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::int64_t line = 1;
  std::int64_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

std::string TextPosition(std::string_view text, std::size_t offset) {
  const auto [line, column] = LineAndColumn(text, offset);
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Error ErrorAt(std::string_view text, std::size_t offset, ErrorKind kind, std::string what,
              std::string_view rule, std::optional<double> limit) {
  const auto [line, column] = LineAndColumn(text, offset);
  return AtLine(Error::About(kind, "", std::move(what), rule, limit), line, column);
}

std::optional<Error> JsonSyntaxError(std::string_view text, const JsonLimits& limits) {
  return Checker(text, limits).Run();
}

// The result of Run is dropped on purpose: a number passed before a syntax error is still
// reported, while one after it is not reached. The default limits apply here, not those a caller
// gave JsonSyntaxError.
std::optional<std::size_t> FirstTooLargeNumber(std::string_view text) {
  Checker checker(text, {});
  checker.Run();
  return checker.FirstOverflow();
}

}  // namespace dravelin::plan
