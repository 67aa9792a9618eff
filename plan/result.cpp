/*
 * Builds errors from their parts and keeps the one-text message in step with them. Later steps add
 * a place to an existing error: they change the parts, then Located rebuilds the whole message
 * through MessageOf, so places don't pile up as prefixes.
 */
#include "plan/result.h"

#include <system_error>

#include "text/quoting.h"

namespace dravelin::plan {

std::string_view KeyOf(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kFailed:
      return "failed";
    case ErrorKind::kStorageChoice:
      return "storage";
    case ErrorKind::kSyntax:
      return "syntax";
    case ErrorKind::kValue:
      return "value";
    case ErrorKind::kFile:
      return "file";
  }
  return "failed";
}

std::string MessageOf(const Error& error) {
  std::string text;
  const bool csv_line = error.line && !error.column;
  if (!error.file.empty()) {
    text += text::Escaped(error.file);
    if (csv_line) {
      text += ':';
      text += std::to_string(*error.line);
    }
    text += ": ";
  } else if (csv_line) {
    text += std::to_string(*error.line);
    text += ": ";
  }
  if (error.line && error.column) {
    text += "line ";
    text += std::to_string(*error.line);
    text += ", column ";
    text += std::to_string(*error.column);
    text += ": ";
  }
  if (error.what.empty()) {
    return text + error.message;
  }
  if (!error.path.empty()) {
    text += error.path;
    text += ": ";
  }
  text += error.what;
  return text;
}

Error Error::About(ErrorKind error_kind, std::string value_path, std::string what_text,
                   std::string_view broken_rule, std::optional<double> at_limit) {
  Error error;
  error.kind = error_kind;
  error.path = std::move(value_path);
  error.what = std::move(what_text);
  // Only a view is stored, so the rule's text must outlive the error.
  error.rule = broken_rule;
  error.limit = at_limit;
  return Located(std::move(error));
}

Error AtLine(Error error, std::int64_t line, std::optional<std::int64_t> column) {
  // A one-text error becomes `what` before the rebuild, or MessageOf would append the old message
  // and ignore any path.
  if (error.what.empty()) {
    error.what = std::move(error.message);
  }
  error.line = line;
  // Replaces an earlier column even when none is given.
  error.column = column;
  return Located(std::move(error));
}

Error Located(Error error) {
  error.message = MessageOf(error);
  return error;
}

Error InFile(Error error, std::string file) {
  if (error.what.empty()) {
    error.what = std::move(error.message);
  }
  error.file = std::move(file);
  return Located(std::move(error));
}

Error CannotOpenFile(int reason) {
  std::string message = "cannot open the file";
  // Zero means no known reason.
  if (reason != 0) {
    message += ": ";
    message += std::generic_category().message(reason);
  }
  return Error{std::move(message), ErrorKind::kFile};
}

}  // namespace dravelin::plan
