/*
 * Maps control ids to the record's fields and to their resource names. Both FieldValue overloads
 * share ValueAt, so const and mutable access cannot disagree; the contiguous ids make the disk and
 * name lookups plain subtractions.
 */
#include "core/calc_values.h"

#include <array>

namespace {

constexpr std::array<std::string_view, kLastValueId - kFirstModeId + 1> kIdNames = {
    "IDC_MODE_SIZE", "IDC_MODE_TIME", "IDC_MODE_BITRATE", "IDC_BITRATE",  "IDC_DAYS",
    "IDC_HOURS",     "IDC_MINUTES",   "IDC_SIZE_GB",      "IDC_SIZE_MB",  "IDC_CHANNELS",
    "IDC_HDD_160G",  "IDC_HDD_250G",  "IDC_HDD_320G",     "IDC_HDD_400G", "IDC_HDD_500G",
    "IDC_HDD_750G",  "IDC_HDD_1000G",
};

template <typename Values>
auto* ValueAt(Values& values, int id) {
  switch (id) {
    case IDC_BITRATE:
      return &values.m_fBitrate;
    case IDC_DAYS:
      return &values.m_fDays;
    case IDC_HOURS:
      return &values.m_fHours;
    case IDC_MINUTES:
      return &values.m_fMinutes;
    case IDC_SIZE_GB:
      return &values.m_fSizeGB;
    case IDC_SIZE_MB:
      return &values.m_fSizeMB;
    case IDC_CHANNELS:
      return &values.m_fChannels;
    default:
      break;
  }
  // Id 1012 gives index 2, the 320 GB count.
  if (id >= IDC_HDD_160G && id <= IDC_HDD_1000G) {
    return &values.m_fHdd[id - IDC_HDD_160G];
  }
  // The cast is needed because every return must deduce the same pointer type, const float* for a
  // const record.
  return static_cast<decltype(&values.m_fBitrate)>(nullptr);
}

}  // namespace

float* FieldValue(CCalcValues& values, int id) {
  return ValueAt(values, id);
}

const float* FieldValue(const CCalcValues& values, int id) {
  return ValueAt(values, id);
}

std::string_view FieldIdName(int id) {
  if (id < kFirstModeId || id > kLastValueId) {
    return {};
  }
  return kIdNames[static_cast<std::size_t>(id - kFirstModeId)];
}
