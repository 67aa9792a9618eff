// The field text rules against the C library and the standard library on one
// fixed set of values and their texts; the goals are ratios of the project's
// routines to the others.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "text/value_text.h"

using dravelin::text::FormatValue;
using dravelin::text::FormatValueTo;
using dravelin::text::kMaxValueTextLength;
using dravelin::text::ParseValue;

namespace {

// The three vectors run in parallel: index i holds a value, its text from FormatValue in UTF-16
// for ParseValue, and the same text in bytes for the C and standard library parsers.
struct Inputs {
  std::vector<float> values;
  std::vector<std::u16string> texts;
  std::vector<std::string> ascii_texts;
};

// 1024 values: integers and amounts such as the calculator shows, magnitudes
// spread evenly over 1e-3 to 1e9, and finite bit patterns of any exponent.
const Inputs& GetInputs() {
  // Built on the first call and shared by the benchmarks, which fetch it before their timing
  // loops, so building the set is not timed.
  static const Inputs inputs = [] {
    Inputs in;
    // The standard fixes the sequence of mt19937 for a given seed. The draws are reduced with %
    // because the results of the library's distributions differ between implementations.
    std::mt19937 random(20240611);
    for (int i = 0; i < 1024; ++i) {
      float value = 0;
      switch (i % 4) {
        case 0:
          value = static_cast<float>(random() % 100000);
          break;
        case 1:
          // Exact in float: the draw is below 2^24 and 1024 is a power of two, so the amounts are
          // multiples of 1/1024 up to about 9765.6.
          value = static_cast<float>(random() % 10000000) / 1024.0f;
          break;
        case 2: {
          // The exponent runs from -3 to just under 9; a draw of 500000 gives 3.0 and the value
          // 1000.
          const double exponent = -3.0 + 12.0 * (random() % 1000000) / 1e6;
          value = static_cast<float>(std::pow(10.0, exponent));
          break;
        }
        default: {
          std::uint32_t bits = static_cast<std::uint32_t>(random());
          // An exponent field of all ones means infinity or NaN. Clearing bit 30 makes it finite,
          // with a magnitude from 1 to below 2: 0x7F800000 becomes 0x3F800000, which is 1.0f.
          if ((bits & 0x7F800000u) == 0x7F800000u) {
            bits &= 0xBFFFFFFFu;
          }
          value = std::bit_cast<float>(bits);
          break;
        }
      }
      in.values.push_back(value);
      in.texts.push_back(FormatValue(value));
      // Narrows each char16_t to one char, which keeps the text intact only while FormatValue
      // writes ASCII.
      in.ascii_texts.emplace_back(in.texts.back().begin(), in.texts.back().end());
    }
    return in;
  }();
  return inputs;
}

void BM_FormatValue(benchmark::State& state) {
  const auto& values = GetInputs().values;
  char16_t buffer[kMaxValueTextLength];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(FormatValueTo(value, buffer));
      // Makes the compiler treat the buffer as read, so that the characters written there are not
      // dropped as dead stores.
      benchmark::ClobberMemory();
    }
  }
  // One iteration covers the whole set, so the item rate is per value while the reported time is
  // per set.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_FormatValue);

void BM_SnprintfG6(benchmark::State& state) {
  const auto& values = GetInputs().values;
  char buffer[32];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(
          std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(value)));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_SnprintfG6);

void BM_ToCharsGeneral6(benchmark::State& state) {
  const auto& values = GetInputs().values;
  char buffer[32];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(
          std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_ToCharsGeneral6);

void BM_ParseValue(benchmark::State& state) {
  const auto& texts = GetInputs().texts;
  for (auto _ : state) {
    for (const auto& text : texts) {
      benchmark::DoNotOptimize(ParseValue(text));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ParseValue);

void BM_SscanfLf(benchmark::State& state) {
  const auto& texts = GetInputs().ascii_texts;
  for (auto _ : state) {
    for (const auto& text : texts) {
      double value = 0;
      // sscanf needs a terminated string, hence c_str(); from_chars below takes the bounds
      // instead.
      benchmark::DoNotOptimize(std::sscanf(text.c_str(), "%lf", &value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_SscanfLf);

void BM_FromCharsDouble(benchmark::State& state) {
  const auto& texts = GetInputs().ascii_texts;
  for (auto _ : state) {
    for (const auto& text : texts) {
      double value = 0;
      benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_FromCharsDouble);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv, [](GoalReporter& goals) {
    // The names must match the registered benchmark functions, so renaming one means changing it
    // here too.
    goals.AddRatio("BM_FormatValue", "BM_SnprintfG6", 0.5);
    goals.AddRatio("BM_FormatValue", "BM_ToCharsGeneral6", 0.6);
    goals.AddRatio("BM_ParseValue", "BM_SscanfLf", 0.5);
    goals.AddRatio("BM_ParseValue", "BM_FromCharsDouble", 1.25);
  });
}
