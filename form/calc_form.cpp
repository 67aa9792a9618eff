#include "form/calc_form.h"

#include <cstdint>

#include "core/storage_calc.h"
#include "form/value_exchange.h"

namespace {

// The fields that the mode rows switch: IDC_BITRATE to IDC_SIZE_MB, in
// ascending order.
constexpr int kFirstSwitchedId = IDC_BITRATE;
constexpr int kLastSwitchedId = IDC_SIZE_MB;
constexpr int kSwitchedCount = kLastSwitchedId - kFirstSwitchedId + 1;

constexpr int kModeCount = 3;

// Read-only state of the switched fields after a change to each mode,
// indexed by CalcMode.
// clang-format off
constexpr bool kModeRows[kModeCount][kSwitchedCount] = {
    // Kbps   Day    Hour   Minute GB     MB
    {false, false, false, false, true,  true },   // RecordSize
    {false, true,  true,  true,  false, false},   // RecordTime
    {true,  false, false, false, false, false},   // Bitrate
};
// clang-format on

// The calculation of each mode, indexed by CalcMode.
using Calculation = CalcResult (*)(CCalcValues&);
constexpr Calculation kCalculations[kModeCount] = {CalculateRecordSize, CalculateRecordTime,
                                                   CalculateBitrate};

// The row index of `mode`, or -1 for a value that is no CalcMode.
int ModeIndex(CalcMode mode) {
  const auto value = static_cast<std::int32_t>(mode);
  return value >= 0 && value < kModeCount ? static_cast<int>(value) : -1;
}

constexpr unsigned ModeBit(CalcMode mode) {
  return 1u << static_cast<unsigned>(mode);
}

constexpr unsigned kDurationModes = ModeBit(CalcMode::RecordSize) | ModeBit(CalcMode::Bitrate);
constexpr unsigned kSizeModes = ModeBit(CalcMode::RecordTime) | ModeBit(CalcMode::Bitrate);

// What entering a duration or size field does: in the modes given, it sets
// its source (a time source when `time` is not None, else a size source),
// then switches its group in ascending order, itself editable and the
// others read-only.
struct EnteredField {
  int id;
  unsigned modes;
  TimeSource time;
  SizeSource size;
  int firstInGroup;
  int lastInGroup;
};

// clang-format off
constexpr EnteredField kEnteredFields[] = {
    {IDC_DAYS,    kDurationModes, TimeSource::Days,    SizeSource::None,      IDC_DAYS,    IDC_MINUTES},
    {IDC_HOURS,   kDurationModes, TimeSource::Hours,   SizeSource::None,      IDC_DAYS,    IDC_MINUTES},
    {IDC_MINUTES, kDurationModes, TimeSource::Minutes, SizeSource::None,      IDC_DAYS,    IDC_MINUTES},
    {IDC_SIZE_GB, kSizeModes,     TimeSource::None,    SizeSource::Gigabytes, IDC_SIZE_GB, IDC_SIZE_MB},
    {IDC_SIZE_MB, kSizeModes,     TimeSource::None,    SizeSource::Megabytes, IDC_SIZE_GB, IDC_SIZE_MB},
};
// clang-format on

// Switches the Bitrate, duration and size fields by the row of mode index
// `mode`.
void ApplyModeRow(IFormWindow& window, int mode) {
  for (int id = kFirstSwitchedId; id <= kLastSwitchedId; ++id) {
    window.SetFieldReadOnly(id, kModeRows[mode][id - kFirstSwitchedId]);
  }
}

}  // namespace

void CCalcForm::OnInitForm() {
  ApplyModeRow(m_window, static_cast<int>(CalcMode::RecordSize));
}

void CCalcForm::OnCalculate() {
  const int mode = ModeIndex(m_values.m_nMode);
  if (mode >= 0) {
    // A field that could not be read ends the command here, after its one
    // message: nothing is calculated and every text stays as typed.
    if (!ExchangeValues(m_values, m_window, true)) {
      return;
    }
    if (kCalculations[mode](m_values)) {
      ExchangeValues(m_values, m_window, false);
    }
  }
  ExchangeValues(m_values, m_window, true);
}

void CCalcForm::OnModeClicked() {
  ExchangeValues(m_values, m_window, true);
  const int mode = ModeIndex(m_values.m_nMode);
  if (mode >= 0) {
    ApplyModeRow(m_window, mode);
  }
}

void CCalcForm::OnFieldEntered(int id) {
  const int mode = ModeIndex(m_values.m_nMode);
  if (mode < 0) {
    return;
  }
  for (const EnteredField& field : kEnteredFields) {
    if (field.id != id || (field.modes & ModeBit(static_cast<CalcMode>(mode))) == 0) {
      continue;
    }
    if (field.time != TimeSource::None) {
      m_values.m_nTimeSource = field.time;
    } else {
      m_values.m_nSizeSource = field.size;
    }
    for (int other = field.firstInGroup; other <= field.lastInGroup; ++other) {
      m_window.SetFieldReadOnly(other, other != id);
    }
    return;
  }
}
