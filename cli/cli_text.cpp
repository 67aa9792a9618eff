/*
 * Converts between number texts and values for the command line. Reading first applies the
 * planner's text rules, whose verdicts ProblemOf translates, and then converts: ReadNumber to
 * single precision through ParseValue, ReadPreciseNumber to double. DescribeProblem words a
 * refusal, and the remaining functions make paths and value texts.
 */
#include "cli/cli_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>

#include "text/value_text.h"

using dravelin::text::FormatValueTo;
using dravelin::text::kFieldTextLimit;
using dravelin::text::kMaxValueTextLength;
using dravelin::text::ParseValue;

namespace cli {

NumberProblem ProblemOf(dravelin::plan::TypedProblem problem) {
  switch (problem) {
    case dravelin::plan::TypedProblem::kNotANumber:
      return NumberProblem::NotANumber;
    case dravelin::plan::TypedProblem::kTooLong:
      return NumberProblem::TooLong;
    case dravelin::plan::TypedProblem::kNegative:
      return NumberProblem::Negative;
    // The range verdicts count as None because they concern the amount, not the way the number is
    // written.
    case dravelin::plan::TypedProblem::kNone:
    case dravelin::plan::TypedProblem::kTooSmall:
    case dravelin::plan::TypedProblem::kTooLarge:
      break;
  }
  return NumberProblem::None;
}

NumberReading ReadNumber(std::string_view text) {
  if (const NumberProblem problem = ProblemOf(dravelin::plan::NumberTextProblem(text));
      problem != NumberProblem::None) {
    return {problem};
  }
  // The text is ASCII by now, so each char is one UTF-16 unit.
  char16_t wide[kFieldTextLimit];
  // The array has room for kFieldTextLimit units and the copy is not bounded, so the length
  // refusal above must come first.
  std::copy(text.begin(), text.end(), wide);
  const std::optional<float> value = ParseValue(std::u16string_view(wide, text.size()));
  if (!value) {
    return {NumberProblem::NotANumber};
  }
  // Refuses a text such as "1e39", which lies beyond the largest single of about 3.4e38.
  if (!std::isfinite(*value)) {
    return {NumberProblem::NotFinite};
  }
  return {NumberProblem::None, *value};
}

PreciseReading ReadPreciseNumber(std::string_view text) {
  const dravelin::plan::TypedNumber number = dravelin::plan::ReadTypedNumber(text);
  return {ProblemOf(number.problem), number.value};
}

std::string DescribeProblem(std::string_view name, std::string_view text, NumberProblem problem) {
  std::string line(name);
  line += ": ";
  line += Quoted(text);
  switch (problem) {
    case NumberProblem::None:
      line += " is a number";
      break;
    case NumberProblem::NotANumber:
      line += " is not a number";
      break;
    case NumberProblem::TooLong:
      line += " is longer than " + std::to_string(kFieldTextLimit) + " characters";
      break;
    case NumberProblem::Negative:
      line += " is negative; quantities cannot be negative";
      break;
    case NumberProblem::NotFinite:
      line += " is not finite: it exceeds the largest single-precision number, " +
              ValueText(3.40282347e38f);
      break;
  }
  return line;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  // The char8_t string makes the path read the bytes as UTF-8; plain char would be taken in the
  // system's native encoding.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

void AppendValueText(std::string& out, float value) {
  char text[kMaxValueTextLength];
  // FormatValueTo fills the buffer before append reads it, and its result marks where the text
  // ends, so no terminator is needed.
  out.append(text, FormatValueTo(value, text));
}

std::string ValueText(float value) {
  std::string text;
  AppendValueText(text, value);
  return text;
}

}  // namespace cli
