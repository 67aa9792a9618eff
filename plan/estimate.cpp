/*
 * Turns a stream's frame size, frame rate, codec and scene activity into low, typical and high
 * kbps figures, and reads frame sizes from text. EstimateBitrate fills an Estimate by value, and
 * the level and confidence lookups only read it. The confidence functions treat bitrates as
 * log-normal and share NormalQuantile, scaled so that 95% lands on the upper figure. No state is
 * kept between calls.
 */
#include "plan/estimate.h"

#include <algorithm>
#include <cmath>

namespace dravelin::plan {

namespace {

// The Kush gauge's motion rank.
double MotionRank(SceneActivity activity) {
  switch (activity) {
    case SceneActivity::kLow:
      return kLowMotionRank;
    case SceneActivity::kMedium:
      return kMediumMotionRank;
    case SceneActivity::kHigh:
      return kHighMotionRank;
  }
  // Reached only by a value outside the enumerators, which counts as medium.
  return kMediumMotionRank;
}

// OpenCV's fitted kbps of `fit` at medium activity.
double FittedKbps(double megapixels, double fps, FitCoefficients fit) {
  return (fit.per_megapixel * megapixels + fit.offset) * std::pow(fps, kFitFpsExponent);
}

// Changes ASCII letters only and ignores the locale; other bytes pass through unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first because std::equal takes its length from a alone and would read
// past a shorter b.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// A decimal integer of 1 to 5 digits at the start of `text`, moving past it.
std::optional<int> TakeInteger(std::string_view& text) {
  int value = 0;
  std::size_t i = 0;
  // Up to six digits are read so that a sixth can be detected and refused: "123456" fails instead
  // of being taken as 12345. The cap also keeps value within int for long digit runs.
  while (i < text.size() && i < 6 && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == 0 || i > 5) {
    return std::nullopt;
  }
  text.remove_prefix(i);
  return value;
}

}  // namespace

Estimate EstimateBitrate(const EstimateInput& input) {
  const double pixels = static_cast<double>(input.width) * input.height;
  const double megapixels = pixels / 1e6;
  const double rank = MotionRank(input.activity);
  const double kush_h264_kbps = pixels * input.fps * rank * kKushBitsPerPixel / 1000;
  // The fit stands for medium activity, so dividing by the medium rank leaves it unchanged there,
  // halves it for low and doubles it for high.
  const double fit_h264_kbps =
      FittedKbps(megapixels, input.fps, kH264Fit) * rank / kMediumMotionRank;
  Estimate e;
  e.input = input;
  e.motion_rank = rank;
  switch (input.codec) {
    case Codec::kH264:
    case Codec::kH265: {
      double fit = fit_h264_kbps;
      double kush = kush_h264_kbps;
      if (input.codec == Codec::kH265) {
        fit = FittedKbps(megapixels, input.fps, kH265Fit) * rank / kMediumMotionRank;
        // The frame rate and rank factors are the same in both fits and cancel, leaving a ratio
        // that depends on size alone: about 0.568 at 1920x1080.
        kush *= (kH265Fit.per_megapixel * megapixels + kH265Fit.offset) /
                (kH264Fit.per_megapixel * megapixels + kH264Fit.offset);
      }
      e.low_kbps = std::min(fit, kush);
      e.high_kbps = std::max(fit, kush);
      // H.264 at 1920x1080, 25 fps and medium activity gives a fit of about 2134 and a gauge of
      // 7257.6, so typical is about 3935 kbps. The geometric mean lies midway on a log scale, as
      // the median in EstimateAtConfidence must.
      e.typical_kbps = std::sqrt(e.low_kbps * e.high_kbps);
      e.model = input.codec == Codec::kH264 ? EstimateModel::kH264FitAndGauge
                                            : EstimateModel::kH265FitAndGauge;
      break;
    }
    case Codec::kMjpeg:
      e.typical_kbps = kush_h264_kbps * kMjpegFactor;
      e.low_kbps = e.typical_kbps / 2;
      e.high_kbps = e.typical_kbps * 2;
      e.model = EstimateModel::kMjpegGauge;
      e.mjpeg_factor = kMjpegFactor;
      break;
  }
  // All three values scale together, so high / low, and with it the spread in
  // EstimateAtConfidence, stays the same.
  if (input.smart_factor != 1) {
    e.low_kbps *= input.smart_factor;
    e.typical_kbps *= input.smart_factor;
    e.high_kbps *= input.smart_factor;
  }
  return e;
}

double EstimateAt(const Estimate& estimate, EstimateLevel level) {
  switch (level) {
    case EstimateLevel::kLow:
      return estimate.low_kbps;
    case EstimateLevel::kTypical:
      return estimate.typical_kbps;
    case EstimateLevel::kHigh:
      return estimate.high_kbps;
  }
  return estimate.typical_kbps;
}

std::string ResolutionNameList() {
  std::string list;
  for (const NamedResolution& n : kResolutionNames) {
    if (!list.empty()) {
      list += ", ";
    }
    list += n.name;
  }
  return list;
}

std::optional<FrameSize> ParseResolution(std::string_view text) {
  for (const NamedResolution& n : kResolutionNames) {
    if (EqualsIgnoringCase(text, n.name)) {
      return FrameSize{n.width, n.height};
    }
  }
  std::string_view rest = text;
  const auto width = TakeInteger(rest);
  if (!width) {
    return std::nullopt;
  }
  if (!rest.empty() && (rest[0] == 'x' || rest[0] == 'X')) {
    rest.remove_prefix(1);
  } else if (rest.substr(0, 2) == "\xC3\x97") {  // U+00D7 MULTIPLICATION SIGN
    // The sign takes two bytes in UTF-8.
    rest.remove_prefix(2);
  } else {
    return std::nullopt;
  }
  const auto height = TakeInteger(rest);
  // Text left after the height is refused, so "1920x1080p" gives nothing.
  if (!height || !rest.empty() || *width < 16 || *width > 16384 || *height < 16 ||
      *height > 16384) {
    return std::nullopt;
  }
  return FrameSize{*width, *height};
}

double NormalQuantile(double p) {
  // Bisection on the normal distribution function, to the precision of a
  // double: 200 halvings of [-40, 40] end where the interval stops shrinking.
  double low = -40;
  double high = 40;
  for (int i = 0; i < 200; ++i) {
    const double mid = (low + high) / 2;
    // The midpoint equals an end once no double lies between them.
    if (mid == low || mid == high) {
      break;
    }
    // Half of erfc(-x / sqrt 2) is the distribution function at x; this form keeps its precision
    // in the far lower tail.
    if (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return std::round((low + high) / 2 * 1e12) / 1e12;
}

namespace {
// The 95th percentile of the standard normal, as NormalQuantile gives it.
constexpr double kZ95 = 1.644853626951;
}  // namespace

// The exponent is 0 at 50% and 1 at 95%: 1000 kbps with a spread of 20 gives 1000 and 1200.
double GivenAtConfidence(double kbps, double spread_percent, double confidence_percent) {
  return kbps * std::pow(1 + spread_percent / 100, NormalQuantile(confidence_percent / 100) / kZ95);
}

double EstimateAtConfidence(const Estimate& estimate, double confidence_percent) {
  // Low to high spans two times kZ95 standard deviations in logarithms. Both values must be above
  // zero.
  const double sigma = std::log(estimate.high_kbps / estimate.low_kbps) / (2 * kZ95);
  return estimate.typical_kbps * std::exp(NormalQuantile(confidence_percent / 100) * sigma);
}

}  // namespace dravelin::plan
