#pragma once

#include <array>
#include <limits>

#include "core/calc_values.h"

// Disk capacities in GB, indexed like CCalcValues::m_fHdd. Exact doubles;
// the capacity in MB is the capacity in GB times 1024.
inline constexpr std::array<double, kHddCount> kHddCapacitiesGB = {160.0, 250.0, 320.0, 400.0,
                                                                   500.0, 750.0, 1000.0};

// Rounds a double to the nearest single (ties to even). A magnitude beyond
// the single range becomes an infinity of its sign; NaN stays NaN. Inline:
// the text rules call it for every field they read.
inline float RoundToSingle(double value) {
  // Halfway between FLT_MAX and 2^128: from here on, round-to-nearest gives
  // infinity. Below it the conversion is in range and well defined.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (value >= kOverflow) {
    return std::numeric_limits<float>::infinity();
  }
  if (value <= -kOverflow) {
    return -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

// The duration that m_nTimeSource names, in seconds, rounded to single;
// 0 for TimeSource::None and any value outside 1 to 3.
float DurationSeconds(const CCalcValues& values);

// The size that m_nSizeSource names, in kilobits, rounded to single. For
// Gigabytes and Megabytes it also replaces the seven disk counts from that
// size; for None (and any value other than 1 or 2) it returns 0 and leaves
// the counts alone.
float SizeKilobits(CCalcValues& values);

// How many disks of `capacityGB` a size fills: size / capacity, rounded to
// single, with the capacity in MB for Megabytes and in GB for any other unit.
float HddCount(float size, double capacityGB, SizeSource unit);

// How a disk's capacity in GB is counted: Binary as the window counts it,
// 1 GB = 1024 MB; Decimal as disks are sold, 1 GB = 10^9 bytes.
enum class GbConvention { Binary, Decimal };

// How many disks of `capacityGB` a size (in GB for Gigabytes, in MB for
// Megabytes) fills. Binary: HddCount. Decimal: the size in bytes over the
// capacity in bytes, (size * 2^30 or size * 2^20) / (capacityGB * 10^9), one
// double division rounded to single.
float DiskCount(float size, SizeSource unit, double capacityGB, GbConvention convention);

// Sets m_fHdd[i] = HddCount(size, kHddCapacitiesGB[i], unit) for Gigabytes
// and Megabytes. Any other unit changes nothing.
void FillHddCounts(CCalcValues& values, float size, SizeSource unit);

// Why a calculation stopped before writing its results: an input it divides
// by is zero (the duration in seconds after rounding to single), or None
// when it completed.
enum class CalcStop { None, ZeroBitrate, ZeroChannels, ZeroDuration };

// The outcome of a calculation: true in a yes/no context when it completed.
struct CalcResult {
  CalcStop stop = CalcStop::None;

  constexpr explicit operator bool() const { return stop == CalcStop::None; }
};

// Record size from bitrate, duration and channels: writes m_fSizeGB,
// m_fSizeMB and the disk counts. Always completes.
CalcResult CalculateRecordSize(CCalcValues& values);

// Record time from size, bitrate and channels: writes the disk counts (when a
// size source is set), then m_fMinutes, m_fHours and m_fDays. Stops with
// ZeroBitrate when the bitrate is zero, else with ZeroChannels when the
// channel count is zero; the disk counts may already have changed then,
// nothing else has.
CalcResult CalculateRecordTime(CCalcValues& values);

// Bitrate from size, duration and channels: writes the disk counts (when a
// size source is set), then m_fBitrate. Stops with ZeroDuration when the
// duration in seconds (after rounding; also when no time source is set) is
// zero, else with ZeroChannels when the channel count is zero; the disk
// counts may already have changed then, nothing else has.
CalcResult CalculateBitrate(CCalcValues& values);
