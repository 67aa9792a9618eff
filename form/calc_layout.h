#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/calc_values.h"
#include "core/field_ids.h"

// The calculator window as every front end builds it: one table of its
// controls in control order, which is also the tab order of its tab stops.
// The Windows resource template is generated from it, the desktop window
// and the tests' fake window are built from it, and the command line takes
// its mode titles from it.

// Ids of the push buttons: the platform's OK and Cancel commands.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// The id of a control that no code addresses (labels and group boxes).
inline constexpr int kNoControlId = -1;

enum class ControlKind {
  GroupBox,
  Radio,  // an automatic radio button
  PushButton,
  DefaultPushButton,  // the button that Enter presses
  Label,              // static text, left-aligned
  Edit,               // an input field
  ResultEdit,         // a field that starts read-only and stays so
};

// One control. Coordinates are dialog units of the window's font.
// `startsGroup` marks a control that starts a new group: a radio group runs
// from its first radio up to (not including) the next such control.
struct LayoutControl {
  ControlKind kind;
  int id;
  std::string_view text;
  int x, y, cx, cy;
  bool startsGroup;
};

// Whether the control is reached with Tab: push buttons and edit fields.
constexpr bool IsTabStop(ControlKind kind) {
  return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton ||
         kind == ControlKind::Edit || kind == ControlKind::ResultEdit;
}

inline constexpr std::string_view kCalcCaption = "Dravelin";
inline constexpr int kCalcWidth = 407;  // dialog units
inline constexpr int kCalcHeight = 268;

// clang-format off
inline constexpr std::array<LayoutControl, 47> kCalcLayout = {{
    {ControlKind::GroupBox,          kNoControlId,     "calculation",           17,  11,  328, 35,  true },
    {ControlKind::Radio,             IDC_MODE_SIZE,    "Calculate Record Size", 37,  26,  89,  10,  true },
    {ControlKind::Radio,             IDC_MODE_TIME,    "Calculate Record Time", 141, 26,  90,  10,  false},
    {ControlKind::Radio,             IDC_MODE_BITRATE, "Calculate Bitrate",     272, 26,  68,  10,  false},
    {ControlKind::GroupBox,          kNoControlId,     "Parameter",             17,  51,  159, 164, false},
    {ControlKind::DefaultPushButton, kIdOk,            "OK",                    223, 237, 50,  14,  false},
    {ControlKind::PushButton,        kIdCancel,        "Cancel",                287, 237, 50,  14,  false},
    {ControlKind::Label,             kNoControlId,     "Bitrate:",              39,  67,  37,  12,  true },
    {ControlKind::Label,             kNoControlId,     "Record Time:",          19,  87,  48,  12,  true },
    {ControlKind::Label,             kNoControlId,     "Record Size:",          20,  171, 48,  12,  true },
    {ControlKind::Label,             kNoControlId,     "Channel NO.:",          19,  149, 47,  12,  true },
    {ControlKind::Edit,              IDC_BITRATE,      "",                      69,  66,  74,  12,  false},
    {ControlKind::Edit,              IDC_DAYS,         "",                      69,  84,  74,  12,  false},
    {ControlKind::Edit,              IDC_HOURS,        "",                      69,  108, 74,  12,  false},
    {ControlKind::Edit,              IDC_MINUTES,      "",                      69,  129, 74,  12,  false},
    {ControlKind::Edit,              IDC_SIZE_GB,      "",                      69,  170, 74,  12,  false},
    {ControlKind::Edit,              IDC_SIZE_MB,      "",                      69,  192, 74,  12,  false},
    {ControlKind::Edit,              IDC_CHANNELS,     "",                      69,  148, 74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "Kbps",                  146, 67,  18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "Day",                   146, 87,  22,  12,  true },
    {ControlKind::Label,             kNoControlId,     "Hour",                  146, 110, 23,  12,  true },
    {ControlKind::Label,             kNoControlId,     "Minute",                146, 131, 23,  12,  true },
    {ControlKind::Label,             kNoControlId,     "GB",                    146, 173, 18,  10,  true },
    {ControlKind::Label,             kNoControlId,     "MB",                    146, 193, 18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "Channel",               146, 150, 28,  12,  true },
    {ControlKind::GroupBox,          kNoControlId,     "Number of HDD",         185, 51,  160, 164, false},
    {ControlKind::Label,             kNoControlId,     "160G:",                 199, 67,  37,  12,  true },
    {ControlKind::ResultEdit,        IDC_HDD_160G,     "",                      228, 65,  74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "250G:",                 199, 88,  37,  12,  true },
    {ControlKind::ResultEdit,        IDC_HDD_250G,     "",                      228, 85,  74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "320G:",                 199, 107, 37,  12,  true },
    {ControlKind::ResultEdit,        IDC_HDD_320G,     "",                      228, 105, 74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "400G:",                 199, 127, 37,  12,  true },
    {ControlKind::ResultEdit,        IDC_HDD_400G,     "",                      228, 125, 74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "500G:",                 199, 147, 37,  12,  true },
    {ControlKind::ResultEdit,        IDC_HDD_500G,     "",                      228, 145, 74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "750G:",                 199, 168, 37,  12,  true },
    {ControlKind::ResultEdit,        IDC_HDD_750G,     "",                      228, 165, 74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "1000G:",                199, 188, 37,  12,  true },
    {ControlKind::ResultEdit,        IDC_HDD_1000G,    "",                      228, 185, 74,  12,  false},
    {ControlKind::Label,             kNoControlId,     "HDD",                   307, 67,  18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "HDD",                   307, 87,  18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "HDD",                   307, 107, 18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "HDD",                   307, 128, 18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "HDD",                   307, 148, 18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "HDD",                   307, 187, 18,  12,  true },
    {ControlKind::Label,             kNoControlId,     "HDD",                   307, 168, 18,  12,  true },
}};
// clang-format on

// The layout row of control `id`; nullptr for kNoControlId and ids the
// window lacks.
constexpr const LayoutControl* FindLayoutControl(int id) {
  if (id == kNoControlId) {
    return nullptr;
  }
  for (const LayoutControl& control : kCalcLayout) {
    if (control.id == id) {
      return &control;
    }
  }
  return nullptr;
}

// The caption of the radio that selects `mode` ("Calculate Record Size",
// "Calculate Record Time", "Calculate Bitrate"); empty for a value that is
// no CalcMode.
constexpr std::string_view ModeCaption(CalcMode mode) {
  const auto position = static_cast<std::int32_t>(mode);
  if (position < 0 || position > kLastModeId - kFirstModeId) {
    return {};
  }
  const LayoutControl* radio = FindLayoutControl(kFirstModeId + position);
  return radio != nullptr ? radio->text : std::string_view{};
}

// Stores in `radios` the ids of the radio buttons of the group that starts
// at control `firstId`, by the rule of IFormWindow::GetRadioGroup applied to
// the layout, and in `count` their number; radios beyond radios.size() are
// left out of both. Returns false when the layout has no control `firstId`.
constexpr bool LayoutRadioGroup(int firstId, std::span<int> radios, std::size_t& count) {
  count = 0;
  const LayoutControl* first = FindLayoutControl(firstId);
  if (first == nullptr) {
    return false;
  }
  for (const LayoutControl* control = first; control != kCalcLayout.data() + kCalcLayout.size() &&
                                             (control == first || !control->startsGroup);
       ++control) {
    if (control->kind == ControlKind::Radio && count < radios.size()) {
      radios[count++] = control->id;
    }
  }
  return true;
}
