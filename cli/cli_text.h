#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "plan/typed.h"
#include "text/quoting.h"

namespace cli {

// Why a number text was refused; None when it was accepted.
enum class NumberProblem { None, NotANumber, TooLong, Negative, NotFinite };

struct NumberReading {
  NumberProblem problem = NumberProblem::None;
  float value = 0.0f;  // valid only when problem is None
};

// Reads one quantity text strictly. The whole text must be a number: an
// optional "+" or "-", digits with an optional "." (at least one digit in
// all), then optionally "e" or "E", an optional sign and at least one digit.
// No white space, nothing after the number. A text the window would cut
// short (longer than kFieldTextLimit) is TooLong; a text with a "-" sign,
// "-0" included, is Negative. The value is ParseValue's, so it is rounded to
// single precision exactly as a field text is; one that becomes an infinity
// is NotFinite. A number too small for single precision becomes 0.
NumberReading ReadNumber(std::string_view text);

struct PreciseReading {
  NumberProblem problem = NumberProblem::None;
  double value = 0.0;  // valid only when problem is None
};

// Reads a number text by ReadNumber's rules to double precision, for the
// planner, which counts in doubles (plan::ReadTypedNumber): the same texts
// are refused as NotANumber, TooLong or Negative; a number beyond the range
// of a double reads as an infinity, one below it as 0.
PreciseReading ReadPreciseNumber(std::string_view text);

// The problem of a number text that the planner's reading refused
// (NotANumber, TooLong or Negative; None for one of the amount's range).
NumberProblem ProblemOf(dravelin::plan::TypedProblem problem);

// One line describing a refused text: `<name>: "<text>" is not a number`,
// and so on for the other problems. `name` is "--bitrate" or "bitrate".
std::string DescribeProblem(std::string_view name, std::string_view text, NumberProblem problem);

// Quoting of outside texts, shared with the planner.
using dravelin::text::Escaped;
using dravelin::text::kQuotedLimit;
using dravelin::text::Quoted;

// The path named by `text`, in UTF-8 (as the arguments are, on every
// system), whatever the system's code page.
std::filesystem::path PathFromUtf8(std::string_view text);

// FormatValue's text of a value, as the window shows it, in ASCII.
std::string ValueText(float value);

// Appends ValueText(value) to `out`; allocates only when `out` must grow.
void AppendValueText(std::string& out, float value);

}  // namespace cli
