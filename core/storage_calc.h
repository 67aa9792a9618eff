#pragma once

#include <array>

#include "core/calc_values.h"

// Disk capacities in GB, indexed like CCalcValues::m_fHdd. Exact doubles;
// the capacity in MB is the capacity in GB times 1024.
inline constexpr std::array<double, kHddCount> kHddCapacitiesGB = {160.0, 250.0, 320.0, 400.0,
                                                                   500.0, 750.0, 1000.0};

// Rounds a double to the nearest single (ties to even). A magnitude beyond
// the single range becomes an infinity of its sign; NaN stays NaN.
float RoundToSingle(double value);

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

// Sets m_fHdd[i] = HddCount(size, kHddCapacitiesGB[i], unit) for Gigabytes
// and Megabytes. Any other unit changes nothing.
void FillHddCounts(CCalcValues& values, float size, SizeSource unit);

// Record size from bitrate, duration and channels: writes m_fSizeGB,
// m_fSizeMB and the disk counts. Always completes (returns true).
bool CalculateRecordSize(CCalcValues& values);

// Record time from size, bitrate and channels: writes the disk counts (when a
// size source is set), then m_fMinutes, m_fHours and m_fDays. Returns false
// when the bitrate or the channel count is zero; the disk counts may already
// have changed then, nothing else has.
bool CalculateRecordTime(CCalcValues& values);

// Bitrate from size, duration and channels: writes the disk counts (when a
// size source is set), then m_fBitrate. Returns false when the duration in
// seconds (after rounding) or the channel count is zero; the disk counts may
// already have changed then, nothing else has.
bool CalculateBitrate(CCalcValues& values);
