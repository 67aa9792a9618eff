/*
 * Checks the three storage calculations and the helpers beneath them: duration in seconds, size in
 * kilobits, disk counts and rounding to single precision. Most calculation cases sit in one table,
 * whose runner prepares a record, derives the expected record from a copy, calls the function and
 * compares the two bit by bit. The later tests pin what the table can't show directly, such as
 * where rounding happens and how one calculation feeds another. Expected numbers are exact
 * single-precision results, so a change in the order of operations or in intermediate precision
 * can fail a test even when the result looks the same in print.
 */
#include "core/storage_calc.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/core/record_matchers.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// SameRecord compares bit patterns, so a case expecting this value needs the same sign and
// payload, not just some NaN.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using Calculation = CalcResult (*)(CCalcValues&);

// A record with sentinel disk counts, so that a test sees whether a
// calculation replaced them or left them alone.
CCalcValues WithSentinelCounts() {
  CCalcValues v;
  // The counts become 9, 10, up to 15. They differ from each other, so a write to the wrong slot
  // shows too.
  for (int i = 0; i < kHddCount; ++i)
    v.m_fHdd[i] = 9.0f + static_cast<float>(i);
  return v;
}

void SetCounts(CCalcValues& v, float c0, float c1, float c2, float c3, float c4, float c5,
               float c6) {
  const float counts[kHddCount] = {c0, c1, c2, c3, c4, c5, c6};
  for (int i = 0; i < kHddCount; ++i)
    v.m_fHdd[i] = counts[i];
}

// The counts of 1000 GB (or 1024000 MB) of storage.
void SetCountsOf1000GB(CCalcValues& v) {
  // Each count is 1000 divided by a capacity: 1000 / 160 = 6.25, 1000 / 250 = 4. Only 1000 / 750
  // is inexact, so its literal is spelled out as the nearest single.
  SetCounts(v, 6.25f, 4.0f, 3.125f, 2.5f, 2.0f, 1.33333337306976318359375f, 1.0f);
}

// The results of 512 Kbps on 4 channels for 30 days.
void SetResultsOf30Days(CCalcValues& v) {
  // 30 days are 2592000 seconds; times 512 and 4 that is 5308416000 kilobits. Dividing by 8 and by
  // 1024 gives 648000 MB, and by 1024 again 632.8125 GB. The first count is then 632.8125 / 160 =
  // 3.955078125.
  v.m_fSizeMB = 648000.0f;
  v.m_fSizeGB = 632.8125f;
  SetCounts(v, 3.955078125f, 2.53125f, 1.9775390625f, 1.58203125f, 1.265625f, 0.84375f, 0.6328125f);
}

// One row of the table. The members are plain function pointers, so the lambdas in the rows must
// not capture anything.
struct CalcCase {
  const char* name;
  Calculation calculate;
  void (*setUp)(CCalcValues&);
  // A stop keeps what was written before it: with a zero bitrate, the time case expects the counts
  // of 1000 GB but leaves the durations as they were. When two divisors are zero the first one
  // tested is reported, which is the bitrate before the channels for time, and the duration before
  // the channels for bitrate. A channel count of -0 counts as zero.
  CalcStop stop;                       // why the calculation stops; None when it completes
  // Receives a copy of the prepared record and changes only the fields the calculation should
  // write. Any field it leaves alone is thereby expected to stay as it was, sentinel counts
  // included.
  void (*expectChange)(CCalcValues&);  // the record after the call, from the record before it
};

// clang-format off
const CalcCase kCases[] = {
  // Record size.
  {"size from days", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; },
   CalcStop::None, SetResultsOf30Days},
  {"size from hours", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fHours = 720; v.m_nTimeSource = TimeSource::Hours; },
   CalcStop::None, SetResultsOf30Days},
  {"size from minutes", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fMinutes = 43200; v.m_nTimeSource = TimeSource::Minutes; },
   CalcStop::None, SetResultsOf30Days},
  {"size from 90 minutes", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 1; v.m_fMinutes = 90; v.m_nTimeSource = TimeSource::Minutes; },
   CalcStop::None, [](CCalcValues& v) {
     // 90 minutes are 5400 seconds; times 512 that is 2764800 kilobits, and dividing by 8192 gives
     // 337.5 MB.
     v.m_fSizeMB = 337.5f; v.m_fSizeGB = 0.32958984375f;
     SetCounts(v, 0.0020599365234375f, static_cast<float>(0.32958984375 / 250),
               static_cast<float>(0.32958984375 / 320), static_cast<float>(0.32958984375 / 400),
               static_cast<float>(0.32958984375 / 500), static_cast<float>(0.32958984375 / 750),
               static_cast<float>(0.00032958984375)); }},
  {"seconds rounded to single before the product", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 1024; v.m_fChannels = 5; v.m_fDays = 91.3f; v.m_nTimeSource = TimeSource::Days; },
   CalcStop::None, [](CCalcValues& v) {
     // 91.3f is slightly above 91.3, so the double product with 86400 is about 7888320.26, which
     // rounds to the single 7888320.5. Times 1024 and 5, over 8192, that gives 4930200.3125,
     // stored as 4930200.5. Without the early rounding the product would be about 4930200.16 and
     // would be stored as 4930200.0.
     v.m_fSizeMB = 4930200.5f; v.m_fSizeGB = 4814.64892578125f;
     for (int i = 0; i < kHddCount; ++i) v.m_fHdd[i] = static_cast<float>(4814.64892578125 / kHddCapacitiesGB[i]); }},
  {"size with no time source reads no duration", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fDays = 30; },
   CalcStop::None, [](CCalcValues& v) { v.m_fSizeMB = 0; v.m_fSizeGB = 0; SetCounts(v, 0, 0, 0, 0, 0, 0, 0); }},
  {"size with time source 7", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fDays = 30; v.m_nTimeSource = static_cast<TimeSource>(7); },
   CalcStop::None, [](CCalcValues& v) { v.m_fSizeMB = 0; v.m_fSizeGB = 0; SetCounts(v, 0, 0, 0, 0, 0, 0, 0); }},
  {"size with time source -1", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fHours = 30; v.m_nTimeSource = static_cast<TimeSource>(-1); },
   CalcStop::None, [](CCalcValues& v) { v.m_fSizeMB = 0; v.m_fSizeGB = 0; SetCounts(v, 0, 0, 0, 0, 0, 0, 0); }},
  {"size with zero channels completes", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 0; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; },
   CalcStop::None, [](CCalcValues& v) { v.m_fSizeMB = 0; v.m_fSizeGB = 0; SetCounts(v, 0, 0, 0, 0, 0, 0, 0); }},
  {"size with zero bitrate completes", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 0; v.m_fChannels = 4; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; },
   CalcStop::None, [](CCalcValues& v) { v.m_fSizeMB = 0; v.m_fSizeGB = 0; SetCounts(v, 0, 0, 0, 0, 0, 0, 0); }},
  {"size overflows to infinity", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 1e35f; v.m_fChannels = 4; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; },
   CalcStop::None, [](CCalcValues& v) { v.m_fSizeMB = kInf; v.m_fSizeGB = kInf; SetCounts(v, kInf, kInf, kInf, kInf, kInf, kInf, kInf); }},
  {"size on 2.5 channels", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = 512; v.m_fChannels = 2.5f; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; },
   CalcStop::None, [](CCalcValues& v) {
     // A fractional channel count is used as it is: 2592000 * 512 * 2.5 / 8192 = 405000. Rounding
     // the channels to 2 or 3 would give 324000 or 486000.
     v.m_fSizeMB = 405000; v.m_fSizeGB = static_cast<float>(405000.0 / 1024);
     for (int i = 0; i < kHddCount; ++i) v.m_fHdd[i] = static_cast<float>(static_cast<double>(v.m_fSizeGB) / kHddCapacitiesGB[i]); }},
  {"size with a negative bitrate", CalculateRecordSize,
   [](CCalcValues& v) { v.m_fBitrate = -512; v.m_fChannels = 4; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; },
   CalcStop::None, [](CCalcValues& v) {
     // The sign passes straight through to the sizes and the counts; a negative bitrate is neither
     // rejected nor clamped.
     SetResultsOf30Days(v);
     v.m_fSizeMB = -v.m_fSizeMB; v.m_fSizeGB = -v.m_fSizeGB;
     for (float& count : v.m_fHdd) count = -count; }},

  // Record time.
  {"time from GB", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fSizeMB = 5; },
   CalcStop::None, [](CCalcValues& v) {
     SetCountsOf1000GB(v);
     // 1000 GB are 8388608000 kilobits; over 512 * 4 that is 4096000 seconds, or 68266.666...
     // minutes, whose nearest single is the value here. The 5 set in m_fSizeMB must survive,
     // because the size that is not the source is neither read nor updated.
     v.m_fMinutes = 68266.6640625f; v.m_fHours = 1137.77783203125f; v.m_fDays = 47.407405853271484375f; }},
  {"time from MB", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeMB = 1024000; v.m_nSizeSource = SizeSource::Megabytes; v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fSizeGB = 5; },
   CalcStop::None, [](CCalcValues& v) {
     SetCountsOf1000GB(v);
     // 1024000 MB * 8192 is the same 8388608000 kilobits, so the durations match the GB case
     // exactly.
     v.m_fMinutes = 68266.6640625f; v.m_fHours = 1137.77783203125f; v.m_fDays = 47.407405853271484375f; }},
  {"time with no size source", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_fBitrate = 512; v.m_fChannels = 4; v.m_fDays = 3; v.m_fHours = 4; v.m_fMinutes = 5; },
   CalcStop::None, [](CCalcValues& v) { v.m_fMinutes = 0; v.m_fHours = 0; v.m_fDays = 0; }},
  {"time with size source 3", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_fSizeMB = 1000; v.m_nSizeSource = static_cast<SizeSource>(3); v.m_fBitrate = 512; v.m_fChannels = 4; },
   CalcStop::None, [](CCalcValues& v) { v.m_fMinutes = 0; v.m_fHours = 0; v.m_fDays = 0; }},
  {"time with zero bitrate stops after the counts", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fBitrate = 0; v.m_fChannels = 4; v.m_fDays = 3; },
   CalcStop::ZeroBitrate, SetCountsOf1000GB},
  {"time with zero channels stops", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fBitrate = 512; v.m_fChannels = 0; v.m_fHours = 3; },
   CalcStop::ZeroChannels, SetCountsOf1000GB},
  {"time with -0 channels stops", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fBitrate = 512; v.m_fChannels = -0.0f; v.m_fMinutes = 3; },
   CalcStop::ZeroChannels, SetCountsOf1000GB},
  {"time with zero bitrate and zero channels stops at the bitrate", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fBitrate = 0; v.m_fChannels = 0; },
   CalcStop::ZeroBitrate, SetCountsOf1000GB},
  {"time with a NaN bitrate completes with NaN durations", CalculateRecordTime,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fBitrate = kNaN; v.m_fChannels = 4; },
   CalcStop::None, [](CCalcValues& v) { SetCountsOf1000GB(v); v.m_fMinutes = kNaN; v.m_fHours = kNaN; v.m_fDays = kNaN; }},

  // Bitrate.
  {"bitrate from GB and days", CalculateBitrate,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; v.m_fChannels = 4; },
   CalcStop::None, [](CCalcValues& v) { SetCountsOf1000GB(v); v.m_fBitrate = 809.08642578125f; }},
  {"bitrate from GB and minutes", CalculateBitrate,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fMinutes = 43200; v.m_nTimeSource = TimeSource::Minutes; v.m_fChannels = 4; },
   CalcStop::None, [](CCalcValues& v) { SetCountsOf1000GB(v); v.m_fBitrate = 809.08642578125f; }},
  {"bitrate from MB and hours", CalculateBitrate,
   [](CCalcValues& v) { v.m_fSizeMB = 512000; v.m_nSizeSource = SizeSource::Megabytes; v.m_fHours = 168; v.m_nTimeSource = TimeSource::Hours; v.m_fChannels = 16; },
   CalcStop::None, [](CCalcValues& v) {
     // 512000 MB are 4194304000 kilobits. 168 hours are 604800 seconds, times 16 channels 9676800,
     // and the quotient is about 433.43915.
     v.m_fBitrate = 433.43914794921875f;
     // 512000 MB equal 500 GB, so these are half the counts of 1000 GB.
     SetCounts(v, 3.125f, 2.0f, 1.5625f, 1.25f, 1.0f, 0.666666686534881591796875f, 0.5f); }},
  {"bitrate with no time source stops after the counts", CalculateBitrate,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_nSizeSource = SizeSource::Gigabytes; v.m_fDays = 30; v.m_fHours = 30; v.m_fMinutes = 30; v.m_fChannels = 4; },
   CalcStop::ZeroDuration, SetCountsOf1000GB},
  {"bitrate with a zero duration stops", CalculateBitrate,
   [](CCalcValues& v) { v.m_fSizeMB = 1000; v.m_nSizeSource = SizeSource::Megabytes; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Hours; v.m_fChannels = 4; },
   CalcStop::ZeroDuration, [](CCalcValues& v) { for (int i = 0; i < kHddCount; ++i) v.m_fHdd[i] = static_cast<float>(1000.0 / (kHddCapacitiesGB[i] * 1024)); }},
  {"bitrate with zero duration and zero channels stops at the duration", CalculateBitrate,
   [](CCalcValues& v) { v.m_fMinutes = 0; v.m_nTimeSource = TimeSource::Minutes; v.m_fChannels = 0; },
   CalcStop::ZeroDuration, [](CCalcValues&) {}},
  {"bitrate with zero channels stops", CalculateBitrate,
   [](CCalcValues& v) { v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; v.m_fChannels = 0; },
   CalcStop::ZeroChannels, [](CCalcValues&) {}},
  {"bitrate with no size source", CalculateBitrate,
   [](CCalcValues& v) { v.m_fSizeGB = 1000; v.m_fDays = 30; v.m_nTimeSource = TimeSource::Days; v.m_fChannels = 4; v.m_fBitrate = 77; },
   CalcStop::None, [](CCalcValues& v) { v.m_fBitrate = 0; }},
};
// clang-format on

TEST(StorageCalculations, TableOfCases) {
  for (const CalcCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CCalcValues before = WithSentinelCounts();
    c.setUp(before);
    // The copy is taken after setUp, so the expected record starts from the same inputs and
    // sentinels as the actual one.
    CCalcValues expected = before;
    c.expectChange(expected);

    CCalcValues actual = before;
    const CalcResult result = c.calculate(actual);
    EXPECT_EQ(result.stop, c.stop);
    // The result converts to true exactly when nothing stopped the calculation, so callers may
    // test it directly.
    EXPECT_EQ(static_cast<bool>(result), c.stop == CalcStop::None);
    // Covers the inputs, the mode and the source codes as well as the outputs, so a stray write to
    // any of them fails the case.
    EXPECT_TRUE(SameRecord(actual, expected));
  }
}

TEST(StorageCalculations, FreshRecordGivesZeroSize) {
  CCalcValues v;
  // A zero bitrate and a missing time source are no reason to stop here, since a size needs no
  // division by either. The zeros written must be +0, because -0 has other bits and would differ
  // from the fresh record.
  EXPECT_TRUE(CalculateRecordSize(v));
  CCalcValues expected;
  EXPECT_TRUE(SameRecord(v, expected));
}

TEST(StorageCalculations, HoursComeFromTheDoubleMinutesNotTheStoredOnes) {
  // 68266.6640625 is the stored minutes; dividing it by 60 would give
  // 1137.7777099609375 instead of the 1137.77783203125 of the double chain.
  CCalcValues v;
  // The chain is 4096000 seconds / 60 = 68266.666... minutes, / 60 = 1137.777... hours. The stored
  // minutes are about 0.0026 too low, enough to move the hours to the neighbouring single.
  v.m_fSizeGB = 1000;
  v.m_nSizeSource = SizeSource::Gigabytes;
  v.m_fBitrate = 512;
  v.m_fChannels = 4;
  ASSERT_TRUE(CalculateRecordTime(v));
  EXPECT_NE(v.m_fHours, static_cast<float>(static_cast<double>(v.m_fMinutes) / 60.0));
  EXPECT_EQ(v.m_fHours, 1137.77783203125f);
}

TEST(StorageCalculations, RecordTimeGoesBackFromRecordSize) {
  CCalcValues v;
  v.m_fBitrate = 512;
  v.m_fChannels = 4;
  v.m_fDays = 30;
  v.m_nTimeSource = TimeSource::Days;
  ASSERT_TRUE(CalculateRecordSize(v));
  // The size calculation fills both size fields but the source is chosen here; with None the time
  // would come out as zero. 632.8125 GB are 5308416000 kilobits, over 2048 that is 2592000
  // seconds. Each step is exact, so the 30 days return without a rounding error.
  v.m_nSizeSource = SizeSource::Gigabytes;
  ASSERT_TRUE(CalculateRecordTime(v));
  EXPECT_EQ(v.m_fMinutes, 43200.0f);
  EXPECT_EQ(v.m_fHours, 720.0f);
  EXPECT_EQ(v.m_fDays, 30.0f);
}

TEST(StorageCalculations, DurationSecondsRoundsOnceToSingle) {
  struct {
    TimeSource source;
    float value;
    float seconds;
  } const cases[] = {
      {TimeSource::Days, 91.3f, 7888320.5f},   {TimeSource::Days, 30.0f, 2592000.0f},
      {TimeSource::Hours, 720.0f, 2592000.0f}, {TimeSource::Minutes, 90.0f, 5400.0f},
      {TimeSource::Days, 1e38f, kInf},         {TimeSource::Days, -1e38f, -kInf},
      {TimeSource::None, 5.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DescribeFloat(c.value));
    CCalcValues v;
    // All three durations hold the same number, so only the source decides the factor: 90 as
    // minutes gives 5400. 1e38 days times 86400 still fits a double but not a single, hence the
    // infinities.
    v.m_fDays = v.m_fHours = v.m_fMinutes = c.value;
    v.m_nTimeSource = c.source;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(DurationSeconds(v)),
              std::bit_cast<std::uint32_t>(c.seconds));
  }
}

TEST(StorageCalculations, SizeKilobitsFillsCountsOnlyForASource) {
  CCalcValues v = WithSentinelCounts();
  v.m_fSizeGB = 1000;
  v.m_fSizeMB = 1024000;
  // Both sizes are filled in, yet without a source neither is read and the counts keep their
  // sentinels.
  EXPECT_EQ(SizeKilobits(v), 0.0f);
  EXPECT_EQ(v.m_fHdd[0], 9.0f);

  v.m_nSizeSource = SizeSource::Gigabytes;
  // 1000 * 1024 * 1024 * 8, a value a single holds exactly.
  EXPECT_EQ(SizeKilobits(v), 8388608000.0f);
  EXPECT_EQ(v.m_fHdd[0], 6.25f);

  // Starting over with sentinels proves that the MB path writes the counts itself, instead of
  // leaving those of the GB call.
  v = WithSentinelCounts();
  v.m_fSizeMB = 1024000;
  v.m_nSizeSource = SizeSource::Megabytes;
  EXPECT_EQ(SizeKilobits(v), 8388608000.0f);
  EXPECT_EQ(v.m_fHdd[6], 1.0f);
}

TEST(StorageCalculations, FillHddCountsUsesTheUnitsCapacities) {
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(kHddCapacitiesGB, (std::array<double, kHddCount>{160, 250, 320, 400, 500, 750, 1000}));
  CCalcValues v = WithSentinelCounts();
  FillHddCounts(v, 2000.0f, SizeSource::Gigabytes);
  EXPECT_EQ(v.m_fHdd[0], 12.5f);
  EXPECT_EQ(v.m_fHdd[6], 2.0f);
  // For megabytes each capacity is scaled by 1024: 2048000 / (160 * 1024) = 12.5, the same as for
  // 2000 GB.
  FillHddCounts(v, 2048000.0f, SizeSource::Megabytes);
  EXPECT_EQ(v.m_fHdd[0], 12.5f);
  EXPECT_EQ(v.m_fHdd[5], static_cast<float>(2048000.0 / 768000.0));
  // With no source, or a code outside the enum, the call must leave the record untouched.
  const CCalcValues before = v;
  FillHddCounts(v, 1.0f, SizeSource::None);
  FillHddCounts(v, 1.0f, static_cast<SizeSource>(3));
  EXPECT_TRUE(SameRecord(v, before));
}

TEST(StorageCalculations, DiskCountIsSizeOverCapacityInItsConvention) {
  constexpr auto kBinary = GbConvention::Binary;
  constexpr auto kDecimal = GbConvention::Decimal;
  struct {
    float size;
    SizeSource unit;
    double capacity;
    // Binary divides like units, so 1000 GB on a 1000 GB disk is exactly 1. Decimal takes the size
    // in units of 1024 but the capacity in powers of ten: 1000 * 1073741824 bytes / 1e12 =
    // 1.073741824 disks.
    GbConvention convention;
    // Kept in double and rounded once at the comparison, so DiskCount must not round in between.
    // In the last row 3e38 GB on half a GB exceeds the range of a single and becomes infinity.
    double exact;
  } const cases[] = {
      {1000.0f, SizeSource::Gigabytes, 1000.0, kBinary, 1.0},
      {1024000.0f, SizeSource::Megabytes, 1000.0, kBinary, 1.0},
      {1000.0f, SizeSource::Gigabytes, 750.0, kBinary, 1000.0 / 750.0},
      {632.8125f, SizeSource::Gigabytes, 1.5, kBinary, 632.8125 / 1.5},
      {1000.0f, SizeSource::Gigabytes, 1000.0, kDecimal, 1.073741824},
      {1000.0f, SizeSource::Gigabytes, 1.0, kDecimal, 1073.741824},
      {953.6743f, SizeSource::Megabytes, 1.0, kDecimal, 953.6743f * 1048576.0 / 1e9},
      {632.8125f, SizeSource::Gigabytes, 2000.0, kDecimal, 632.8125 * 1073741824.0 / 2e12},
      {1024000.0f, SizeSource::Megabytes, 1000.0, kDecimal, 1.073741824},
      {3e38f, SizeSource::Gigabytes, 0.5, kDecimal, kInf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DescribeFloat(c.size) + " / " + std::to_string(c.capacity) +
                 (c.convention == kDecimal ? " decimal" : " binary"));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(DiskCount(c.size, c.unit, c.capacity, c.convention)),
              std::bit_cast<std::uint32_t>(RoundToSingle(c.exact)));
  }
}

TEST(StorageCalculations, RoundToSingleFollowsIeee) {
  constexpr double kFltMax = std::numeric_limits<float>::max();
  // The rows sit on rounding boundaries. Halfway between the largest finite single and 2^128 the
  // tie goes to infinity, while the double just below it stays finite. 1 + 2^-24 lies midway
  // between 1 and 1 + 2^-23 and falls to the even 1; 1 + 3 * 2^-24 rises to 1 + 2^-22. Half the
  // smallest subnormal also ties to even, giving 0.
  struct {
    const char* name;
    double in;
    float out;
  } const cases[] = {
      {"largest finite", kFltMax, std::numeric_limits<float>::max()},
      {"just below the overflow threshold", 0x1.fffffefffffffp127,
       std::numeric_limits<float>::max()},
      {"overflow threshold ties to infinity", 0x1.ffffffp127, kInf},
      {"far beyond", 1e300, kInf},
      {"negative far beyond", -1e300, -kInf},
      {"tie to even down", 1.0 + 0x1p-24, 1.0f},
      {"tie to even up", 1.0 + 3 * 0x1p-24, 1.0f + 0x1p-22f},
      {"smallest subnormal", 0x1p-149, 0x1p-149f},
      {"half the smallest subnormal", 0x1p-150, 0.0f},
      {"negative underflow keeps the sign", -0x1p-151, -0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing bits matters for the negative underflow, because == treats -0 and 0 as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(RoundToSingle(c.in)),
              std::bit_cast<std::uint32_t>(c.out));
  }
  // NaN is kept out of the table, as only its being NaN is required here, not a certain bit
  // pattern.
  EXPECT_TRUE(std::isnan(RoundToSingle(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
