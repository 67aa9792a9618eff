// The outcome of a planner step that can fail: a value, or one message that
// says what is wrong and where.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace dravelin::plan {

// What an error refuses.
enum class ErrorKind {
  kFailed,         // the input was read, but no answer can be computed from it
  kStorageChoice,  // the storage given does not fit the question (Ask)
};

// One error for the user: a JSON syntax error with "line L, column C: ...",
// a bad value with its path ("groups[1].streams[0].fps: must be more than
// 0"), or a result that cannot be computed.
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::kFailed;
};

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
