#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Outcome of one window operation that the value exchange asks for. Anything
// but Ok is an internal failure: nothing the user types can cause one.
enum class WindowStatus {
  Ok,
  MissingControl,  // the window has no control with that id
  Refused,         // the platform refused the operation (a binding, say)
  OutOfMemory,
  Failed,  // any other error of the platform's routines
};

// The window that the form logic drives. The calculator window of each front
// end implements it over its own controls; tests implement it as a recording
// fake. Ids are the control ids IDC_MODE_SIZE to IDC_HDD_1000G
// (core/field_ids.h) and the push buttons of form/calc_layout.h. Texts are
// UTF-16, counted in 16-bit units. All calls come from the window's own UI
// thread, one at a time.
class IFormWindow {
 public:
  virtual ~IFormWindow() = default;

  // Makes input field `id` read-only (true) or editable (false), through the
  // window's object for it: applied whether or not the field already has
  // that state, and only to a bound input field (IDC_BITRATE to
  // IDC_CHANNELS, see BindField). An unbound field or any other id is left
  // as it is. Reports nothing.
  virtual void SetFieldReadOnly(int id, bool readOnly) = 0;

  // Copies into `text` the control's current text, cut after its first
  // text.size() units, and stores in `length` the number of units copied.
  virtual WindowStatus GetFieldText(int id, std::span<char16_t> text, std::size_t& length) = 0;

  // Replaces the control's text. The window's change notification for it is
  // subject to HoldNotifications.
  virtual WindowStatus SetFieldText(int id, std::u16string_view text) = 0;

  virtual WindowStatus IsRadioChecked(int id, bool& checked) = 0;

  // Checks or unchecks the radio, whether or not its state changes.
  virtual WindowStatus SetRadioChecked(int id, bool checked) = 0;

  // Stores in `radios` the ids of the radio buttons in the group that starts
  // at control `firstId`: that control and those after it in the window's
  // control order, up to (not including) the next control that starts a new
  // group, keeping only radio buttons, in order, and in `count` their number.
  // Their position in `radios` is their position in the group; radios beyond
  // radios.size() are left out of both.
  virtual WindowStatus GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) = 0;

  // Whether field `id` is already attached to the window's object for it.
  virtual bool IsFieldBound(int id) const = 0;

  // Attaches field `id` to the window's object for it (done once per field).
  virtual WindowStatus BindField(int id) = 0;

  // Gives control `id` the keyboard focus and selects its whole text.
  virtual void FocusField(int id) = 0;

  // Shows `text` in a modal message box with an OK button and the
  // exclamation icon, captioned with the application's name; returns when
  // the user has closed it.
  virtual void ShowWarning(std::u16string_view text) = 0;

  // Starts (true) or lifts (false) the hold on the notifications that the
  // window's own controls send it; while held they reach no handler. Returns
  // whether a hold was in force before the call.
  virtual bool HoldNotifications(bool hold) = 0;
};
