// How the planner compares a figure with its limit.
#pragma once

namespace dravelin::plan {

// The relative tolerance of every comparison with a limit. The planner's
// figures are sums and products of decimal inputs in binary floating
// point, each off from its decimal value by a few units in the last place
// (about 1e-16 relative); 1e-12 covers those many times over and stays far
// below any difference an input can state.
inline constexpr double kLimitTolerance = 1e-12;

// `limit` widened by the tolerance: the largest figure that keeps it
// (AtMost(v, l) is v <= Widened(l)). Infinite stays infinite.
constexpr double Widened(double limit) {
  return limit + kLimitTolerance * (limit < 0 ? -limit : limit);
}

// Whether `value` keeps `limit`: at most the limit, or above it by no more
// than kLimitTolerance of the limit. A figure equal to its limit as people
// count (2 x 4.1 Mbps on 8.2 Mbps) keeps it, whatever the rounding of its
// sum; NaN keeps no limit.
constexpr bool AtMost(double value, double limit) {
  return value <= Widened(limit);
}

}  // namespace dravelin::plan
