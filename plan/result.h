// The outcome of a planner step that can fail: a value, or an error that
// says what is wrong and where, as parts and as one message built from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace dravelin::plan {

// What an error refuses.
enum class ErrorKind {
  kFailed,         // the input was read, but no answer can be computed from it
  kStorageChoice,  // the storage given does not fit the question (Ask)
  kSyntax,         // a text is not in its format (JSON, a CSV header or row)
  kValue,          // a value breaks a rule of its format
  kFile,           // a file cannot be opened or read
};

// The key of `kind` for machine-read output: "failed", "storage", "syntax",
// "value" or "file".
std::string_view KeyOf(ErrorKind kind);

// One error for the user. Its parts, each there only when known:
//  - file: the file it is in, as named to the reader (recordings files; a
//    client may name the project file);
//  - line and column: a position in a JSON text (line and column, both from
//    1, the column counting bytes), or a line of a CSV file (line alone);
//  - path: the value it is about, "groups[1].streams[0].fps";
//  - rule and limit: the rule the value breaks ("more_than", "at_least",
//    "at_most", "less_than", "max_characters", "max_items", "max_keys",
//    "max_key_bytes", "max_values", "max_nesting", "max_bytes",
//    "max_line_bytes", "max_cameras", "max_days") and its limit, from the
//    constant that sets it;
//  - what: what is wrong, without the place.
// `message` is the whole text: MessageOf(*this) for an error made from
// parts (Located), else the one text it was made with (then `what` is
// empty).
struct Error {
  Error() = default;
  // An error of one text, without parts.
  Error(std::string text,
        ErrorKind error_kind = ErrorKind::kFailed)  // NOLINT: a message is an error
      : message(std::move(text)), kind(error_kind) {}
  // An error of `what_text` about the value at `value_path` (empty for
  // none), which breaks `broken_rule` at `at_limit` when one is given; its
  // message built from the parts (MessageOf).
  static Error About(ErrorKind error_kind, std::string value_path, std::string what_text,
                     std::string_view broken_rule = {}, std::optional<double> at_limit = {});

  std::string message;
  ErrorKind kind = ErrorKind::kFailed;
  std::string what;
  std::string file;
  std::optional<std::int64_t> line;
  std::optional<std::int64_t> column;
  std::string path;
  std::string_view rule;  // a literal, empty for none
  std::optional<double> limit;
};

// The one message of an error's parts: the place, then `what`:
//   FILE:LINE: WHAT         a line of a file (the file escaped, text::Escaped)
//   FILE: WHAT              a file
//   LINE: WHAT              a line of a text without a file name
//   line L, column C: WHAT  a position in a JSON text (after "FILE: ")
// with "PATH: " before WHAT when the error has a path. An error made from a
// message alone (no `what`) gives that message, after "FILE: " when it has a
// file.
std::string MessageOf(const Error& error);

// `error` with its message built from its parts (MessageOf).
Error Located(Error error);

// `error` at `line` (and `column` when given) of a text, its message
// rebuilt.
Error AtLine(Error error, std::int64_t line, std::optional<std::int64_t> column = {});

// `error` in the file named `file` (UTF-8), its message rebuilt.
Error InFile(Error error, std::string file);

// A file that cannot be opened (kFile): "cannot open the file", with the
// system's reason for the errno value `reason` ("cannot open the file: No
// such file or directory") when it is not 0.
Error CannotOpenFile(int reason);

// Either a T or an Error.
template <class T>
class Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(Error error) : state_(std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace dravelin::plan
