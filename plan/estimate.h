// Bitrate estimates for streams that give no bitrate, from published models
// (docs/plan/README.md cites them):
//  - the Kush gauge: W x H x fps x motion rank x 0.07 bit/s, motion rank 1,
//    2 or 4 for low, medium and high scene activity (an H.264 rule);
//  - the fitted H.264 and H.265 bitrates of OpenCV's Intel Media SDK video
//    writer: (140 MP + 19) fps^0.6 and (63 MP + 45) fps^0.6 kbps, MP the
//    frame's megapixels, taken here for medium activity and scaled by
//    rank / 2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plan/plan.h"
#include "plan/project.h"

namespace dravelin::plan {

// The Kush gauge's bits per pixel per frame at motion rank 1.
inline constexpr double kKushBitsPerPixel = 0.07;

// The motion rank of each scene activity in the Kush gauge: low, medium,
// high.
inline constexpr double kLowMotionRank = 1;
inline constexpr double kMediumMotionRank = 2;
inline constexpr double kHighMotionRank = 4;

// OpenCV's fitted bitrate of a codec at medium activity:
// (per_megapixel x MP + offset) x fps^kFitFpsExponent kbps.
struct FitCoefficients {
  double per_megapixel;
  double offset;
};
inline constexpr FitCoefficients kH264Fit{140, 19};
inline constexpr FitCoefficients kH265Fit{63, 45};
inline constexpr double kFitFpsExponent = 0.6;

// MJPEG's bitrate against H.264's at equal quality (intra-only coding; an
// assumption, no published fit).
inline constexpr double kMjpegFactor = 10;

// The estimate for `input`, whose values are in range (width and height 16 to
// 16384, fps more than 0 and at most 240, smart_factor more than 0 and at
// most 1):
//  - H.264 and H.265: low and high are the smaller and the larger of the
//    fitted formula and the Kush gauge (for H.265 the gauge times the ratio
//    of the H.265 to the H.264 fit at the same size), typical their
//    geometric mean;
//  - MJPEG: typical is the Kush gauge times 10 (intra-only coding; an
//    assumption, no published fit), low and high one motion rank below and
//    above (half and double).
// Every value is multiplied by smart_factor. The estimate keeps its input,
// the model and the motion rank, for the reports to name.
Estimate EstimateBitrate(const EstimateInput& input);

// The value of `estimate` at `level`.
double EstimateAt(const Estimate& estimate, EstimateLevel level);

// The bitrate that a stream stays at or below with `confidence_percent`
// (more than 0, less than 100) chance, when its true bitrate is log-normal
// with the typical value as its median and the low and high values as its
// 5th and 95th percentiles: typical x e^(z sigma), sigma = ln(high / low) /
// (2 x 1.64485), z the standard normal quantile.
double EstimateAtConfidence(const Estimate& estimate, double confidence_percent);

// The bitrate that a stream of the given bitrate `kbps` with a stated
// spread stays at or below with `confidence_percent` chance, when its true
// bitrate is log-normal with `kbps` as its median and kbps x (1 + spread /
// 100) as its 95th percentile: kbps x (1 + spread / 100)^(z / 1.64485).
double GivenAtConfidence(double kbps, double spread_percent, double confidence_percent);

// The standard normal quantile of `p` (more than 0, less than 1), rounded
// to 12 decimals, so that libraries whose erfc differs in the last bit give
// the same quantile.
double NormalQuantile(double p);

// A resolution that the project file knows by name, and its frame size.
struct NamedResolution {
  std::string_view name;
  int width;
  int height;
};

// clang-format off
inline constexpr NamedResolution kResolutionNames[] = {
    {"720p", 1280, 720}, {"1080p", 1920, 1080}, {"2MP", 1920, 1080}, {"3MP", 2048, 1536},
    {"4MP", 2560, 1440}, {"5MP", 2592, 1944},   {"6MP", 3072, 2048}, {"8MP", 3840, 2160},
    {"4K", 3840, 2160},  {"12MP", 4000, 3000},
};
// clang-format on

// The names of kResolutionNames in their order, for a message: "720p,
// 1080p, 2MP, ..., 12MP".
std::string ResolutionNameList();

// The frame size of a resolution name: "WxH" (also "W×H"), or a name of
// kResolutionNames (case-insensitive); empty when the text is neither or a
// side is outside 16 to 16384.
struct FrameSize {
  int width = 0;
  int height = 0;
};
std::optional<FrameSize> ParseResolution(std::string_view text);

}  // namespace dravelin::plan
