#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/field_ids.h"

static_assert(std::numeric_limits<float>::is_iec559, "values are IEEE 754 binary32");
static_assert(std::numeric_limits<double>::is_iec559, "arithmetic is IEEE 754 binary64");

// The quantity that the OK command calculates; the position of the checked
// mode radio. A record may hold any other 32-bit value (-1 when no radio is
// checked); such a mode selects no calculation.
enum class CalcMode : std::int32_t { RecordSize = 0, RecordTime = 1, Bitrate = 2 };

// Which duration field is the input. Any value other than 1 to 3 counts as None.
enum class TimeSource : std::int32_t { None = 0, Days = 1, Hours = 2, Minutes = 3 };

// Which size field is the input. Any value other than 1 or 2 counts as None.
enum class SizeSource : std::int32_t { None = 0, Gigabytes = 1, Megabytes = 2 };

inline constexpr int kHddCount = 7;

inline constexpr int kFirstModeId = IDC_MODE_SIZE;  // the mode radios
inline constexpr int kLastModeId = IDC_MODE_BITRATE;
inline constexpr int kFirstValueId = IDC_BITRATE;  // the value fields
inline constexpr int kLastValueId = IDC_HDD_1000G;
inline constexpr int kValueCount = kLastValueId - kFirstValueId + 1;

// The record behind the calculator form: the mode, the fourteen values that
// the fields IDC_BITRATE to IDC_HDD_1000G show (in this order), and the two
// input selectors.
// A plain structure: no value is constrained; zero, negative, infinite and
// NaN values are held as they come.
struct CCalcValues {
  CalcMode m_nMode = CalcMode::RecordSize;
  float m_fBitrate = 0.0f;       // Kbps per channel, IDC_BITRATE
  float m_fDays = 0.0f;          // IDC_DAYS
  float m_fHours = 0.0f;         // IDC_HOURS
  float m_fMinutes = 0.0f;       // IDC_MINUTES
  float m_fSizeGB = 0.0f;        // IDC_SIZE_GB
  float m_fSizeMB = 0.0f;        // IDC_SIZE_MB
  float m_fChannels = 1.0f;      // IDC_CHANNELS
  float m_fHdd[kHddCount] = {};  // disks of 160..1000 GB, IDC_HDD_160G on
  TimeSource m_nTimeSource = TimeSource::None;
  SizeSource m_nSizeSource = SizeSource::None;
};

// The record's value shown in field `id` (IDC_BITRATE to IDC_HDD_1000G);
// nullptr for any other id.
float* FieldValue(CCalcValues& values, int id);
const float* FieldValue(const CCalcValues& values, int id);

// The resource name of control `id` ("IDC_MODE_SIZE" .. "IDC_HDD_1000G");
// empty for an id outside IDC_MODE_SIZE to IDC_HDD_1000G.
std::string_view FieldIdName(int id);
