/*
 * Calculates the record size, the record time or the bitrate from the other inputs, in place in
 * the record. DurationSeconds and SizeKilobits reduce the selected inputs to common units, and
 * each Calculate function combines these with the bitrate and channels and writes back its
 * results. SizeKilobits also refreshes the disk counts, so those can change even when a zero
 * divisor then stops the calculation.
 */
#include "core/storage_calc.h"

#include <limits>

// Every product and quotient below is one double operation in the order
// written; values are rounded to single only through RoundToSingle.

float DurationSeconds(const CCalcValues& values) {
  double seconds = 0.0;
  switch (values.m_nTimeSource) {
    case TimeSource::Days:
      seconds = ((static_cast<double>(values.m_fDays) * 24.0) * 60.0) * 60.0;
      break;
    case TimeSource::Hours:
      seconds = (static_cast<double>(values.m_fHours) * 60.0) * 60.0;
      break;
    case TimeSource::Minutes:
      seconds = static_cast<double>(values.m_fMinutes) * 60.0;
      break;
    // With no valid source the duration stays 0, which stops CalculateBitrate with ZeroDuration.
    default:
      break;
  }
  return RoundToSingle(seconds);
}

float SizeKilobits(CCalcValues& values) {
  switch (values.m_nSizeSource) {
    case SizeSource::Gigabytes: {
      const float kilobits =
          RoundToSingle(((static_cast<double>(values.m_fSizeGB) * 1024.0) * 1024.0) * 8.0);
      FillHddCounts(values, values.m_fSizeGB, SizeSource::Gigabytes);
      return kilobits;
    }
    case SizeSource::Megabytes: {
      const float kilobits = RoundToSingle((static_cast<double>(values.m_fSizeMB) * 1024.0) * 8.0);
      // Counting from MB directly avoids a rounded conversion to GB: HddCount scales the capacity
      // instead, so 512000 MB on 500 GB disks is 512000 / 512000 = 1.
      FillHddCounts(values, values.m_fSizeMB, SizeSource::Megabytes);
      return kilobits;
    }
    default:
      return 0.0f;
  }
}

float HddCount(float size, double capacityGB, SizeSource unit) {
  // capacity * 1 or capacity * 1024 is exact.
  const double capacity = capacityGB * (unit == SizeSource::Megabytes ? 1024.0 : 1.0);
  return RoundToSingle(static_cast<double>(size) / capacity);
}

float DiskCount(float size, SizeSource unit, double capacityGB, GbConvention convention) {
  if (convention == GbConvention::Binary) {
    return HddCount(size, capacityGB, unit);
  }
  // Both products are exact for a single-precision capacity: a power of two,
  // and 24 significant bits times 10^9 (21 significant bits).
  const double bytes =
      static_cast<double>(size) * (unit == SizeSource::Megabytes ? 1048576.0 : 1073741824.0);
  // A size of 1000 GB on a 1000 GB disk gives 1.073741824 here before rounding, against 1 in the
  // binary convention.
  return RoundToSingle(bytes / (capacityGB * 1e9));
}

void FillHddCounts(CCalcValues& values, float size, SizeSource unit) {
  if (unit != SizeSource::Gigabytes && unit != SizeSource::Megabytes) {
    return;
  }
  for (int i = 0; i < kHddCount; ++i) {
    values.m_fHdd[i] = HddCount(size, kHddCapacitiesGB[static_cast<std::size_t>(i)], unit);
  }
}

CalcResult CalculateRecordSize(CCalcValues& values) {
  const double seconds = DurationSeconds(values);
  const float kilobits = RoundToSingle((static_cast<double>(values.m_fBitrate) * seconds) *
                                       static_cast<double>(values.m_fChannels));
  // The factors are 1/8 and 1/1024, both exact in binary. At 1024 Kbps for 3600 seconds on one
  // channel, 3686400 kilobits become 450 MB and 0.439453125 GB.
  const double megabytes = (static_cast<double>(kilobits) * 0.125) * 0.0009765625;
  const double gigabytes = megabytes * 0.0009765625;
  values.m_fSizeGB = RoundToSingle(gigabytes);
  values.m_fSizeMB = RoundToSingle(megabytes);
  FillHddCounts(values, values.m_fSizeGB, SizeSource::Gigabytes);
  return {};
}

CalcResult CalculateRecordTime(CCalcValues& values) {
  const double kilobits = SizeKilobits(values);
  if (values.m_fBitrate == 0.0f) {
    return {CalcStop::ZeroBitrate};
  }
  if (values.m_fChannels == 0.0f) {
    return {CalcStop::ZeroChannels};
  }
  // The seconds are rounded to single first, and minutes, hours and days all derive from that
  // rounded value. 1 GB is 8388608 kilobits, so one channel at 1024 Kbps lasts 8192 seconds.
  const double seconds = RoundToSingle(kilobits / (static_cast<double>(values.m_fChannels) *
                                                   static_cast<double>(values.m_fBitrate)));
  const double minutes = seconds / 60.0;
  const double hours = minutes / 60.0;
  const double days = hours / 24.0;
  values.m_fMinutes = RoundToSingle(minutes);
  values.m_fHours = RoundToSingle(hours);
  values.m_fDays = RoundToSingle(days);
  return {};
}

CalcResult CalculateBitrate(CCalcValues& values) {
  const double seconds = DurationSeconds(values);
  const double kilobits = SizeKilobits(values);
  // The test sees the duration after rounding to single; a NaN duration passes it, since NaN
  // equals nothing.
  if (seconds == 0.0) {
    return {CalcStop::ZeroDuration};
  }
  if (values.m_fChannels == 0.0f) {
    return {CalcStop::ZeroChannels};
  }
  values.m_fBitrate = RoundToSingle(kilobits / (seconds * static_cast<double>(values.m_fChannels)));
  return {};
}
