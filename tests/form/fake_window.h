#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/calc_layout.h"
#include "form/form_window.h"

// One control of the fake window, in the window's control order.
struct FakeControl {
  ControlKind kind = ControlKind::Label;
  int id = kNoControlId;
  bool startsGroup = false;  // the control starts a new group
  bool readOnly = false;     // edit fields only
  std::u16string text;
  bool checked = false;      // radios only
  bool bound = false;        // edit fields: attached to the window's object
  std::size_t selStart = 0;  // edit fields: the selection, a caret when equal
  std::size_t selEnd = 0;
};

// Whether the control is an edit field, editable or not.
constexpr bool IsEditKind(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::ResultEdit;
}

// The window operations that the fake records, one per IFormWindow call
// that can fail or change the window (IsFieldBound does neither).
enum class FakeOp {
  SetFieldReadOnly,
  GetFieldText,
  SetFieldText,
  IsRadioChecked,
  SetRadioChecked,
  GetRadioGroup,
  BindField,
  FocusField,
  ShowWarning,
  HoldNotifications,
};

// One recorded call: the operation, the control it addressed (0 for
// ShowWarning and HoldNotifications) and its flag (the `readOnly`, `checked`
// or `hold` argument; false for the others). Texts are not recorded: the
// controls' texts and Messages() hold them.
struct FakeEvent {
  FakeOp op;
  int id = 0;
  bool flag = false;

  friend bool operator==(const FakeEvent&, const FakeEvent&) = default;
};

// Prints `event` as a call, such as "SetFieldReadOnly(1005, 1)", for the
// messages of failed expectations.
void PrintTo(const FakeEvent& event, std::ostream* out);

// A recording IFormWindow: keeps the controls' texts, read-only states,
// radio checks, bindings, the focus and selection, the notification hold and
// the messages shown, and records each call as a FakeEvent, in order. Faults
// can be injected per operation and control so that failure paths can be
// run.
class FakeWindow : public IFormWindow {
 public:
  // Matches every id in InjectFault and its relatives.
  static constexpr int kAnyId = 0;

  // The controls of kCalcLayout, in its order, as the window is created:
  // labels, group boxes and buttons show their texts, edit fields are empty,
  // the result fields are read-only.
  static std::vector<FakeControl> CalculatorControls();

  FakeWindow();
  explicit FakeWindow(std::vector<FakeControl> controls);

  // IFormWindow.
  void SetFieldReadOnly(int id, bool readOnly) override;
  WindowStatus GetFieldText(int id, std::span<char16_t> text, std::size_t& length) override;
  WindowStatus SetFieldText(int id, std::u16string_view text) override;
  WindowStatus IsRadioChecked(int id, bool& checked) override;
  WindowStatus SetRadioChecked(int id, bool checked) override;
  WindowStatus GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) override;
  bool IsFieldBound(int id) const override;
  WindowStatus BindField(int id) override;
  void FocusField(int id) override;
  void ShowWarning(std::u16string_view text) override;
  bool HoldNotifications(bool hold) override;

  // State, read and set by tests without recording. The accessors of a
  // control that the window lacks give an empty text and false.
  std::u16string Text(int id) const;
  void SetText(int id, std::u16string_view text);
  bool IsReadOnly(int id) const;
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  bool IsBound(int id) const;
  int Focus() const { return m_focus; }  // 0: no control has the focus
  void SetFocus(int id) { m_focus = id; }
  // Whether field `id` has the focus with its whole text selected.
  bool HasFocusWithTextSelected(int id) const;
  bool IsHeld() const { return m_held; }
  void SetHeld(bool held) { m_held = held; }
  FakeControl* Find(int id);
  const FakeControl* Find(int id) const;
  const std::vector<FakeControl>& Controls() const { return m_controls; }

  // Messages shown with ShowWarning, in order.
  const std::vector<std::u16string>& Messages() const { return m_messages; }
  // Ids of the fields whose change notification reached the window: texts
  // written while no hold was in force.
  const std::vector<int>& DeliveredNotifications() const { return m_delivered; }
  // The calls recorded, in order.
  const std::vector<FakeEvent>& Events() const { return m_events; }
  // The recorded calls of `op`, in order.
  std::vector<FakeEvent> EventsOf(FakeOp op) const;
  // The last `count` calls recorded (all of them when there are fewer).
  std::vector<FakeEvent> LastEvents(std::size_t count) const;
  // Forgets the events, the messages and the delivered notifications.
  void ClearEvents();

  // Faults. A removed control answers MissingControl. An injected fault
  // applies to every later call of `op` on `id` (or on any id with kAnyId)
  // that returns a WindowStatus, until ClearFaults: the call returns
  // `status`, or throws std::bad_alloc (InjectBadAlloc) or
  // std::runtime_error (InjectThrow). The call is recorded all the same.
  void RemoveControl(int id);
  void InjectFault(FakeOp op, int id, WindowStatus status);
  void InjectBadAlloc(FakeOp op, int id);
  void InjectThrow(FakeOp op, int id);
  void ClearFaults() { m_faults.clear(); }

 private:
  enum class FaultKind { Status, BadAlloc, RuntimeError };
  struct Fault {
    FakeOp op;
    int id;
    FaultKind kind;
    WindowStatus status;
  };

  // Records the call, then returns the status of an injected fault for it,
  // throwing if asked to; Ok when none applies.
  WindowStatus Call(FakeOp op, int id, bool flag = false);

  std::vector<FakeControl> m_controls;
  std::vector<Fault> m_faults;
  std::vector<std::u16string> m_messages;
  std::vector<int> m_delivered;
  std::vector<FakeEvent> m_events;
  int m_focus = 0;
  bool m_held = false;
};

// The calculator window as a user meets it: the fake window together with
// the record and the controller that it owns, and the user's actions, which
// reach the controller as the real window delivers them.
class FakeCalculator : public FakeWindow {
 public:
  FakeCalculator();
  explicit FakeCalculator(std::vector<FakeControl> controls);

  CCalcValues& Values() { return m_values; }
  CCalcForm& Form() { return m_form; }

  // The window's initialisation: the first load exchange, then OnInitForm;
  // the focus goes to OK. Returns the exchange's result.
  bool Open();

  // A left-button press on control `id`: an edit field is reported to the
  // controller (OnFieldEntered), then gets the focus with the caret after
  // its text. Any other control changes nothing.
  void ClickField(int id);

  // Tab pressed `moves` times (held down with auto-repeat for more than one),
  // then released: each press moves the focus to the next tab stop (the
  // previous one with Shift) and selects an edit field's whole text; only the
  // release is reported, when an edit field then has the focus.
  void PressTab(int moves = 1);
  void PressShiftTab(int moves = 1);

  // Types `text` over the whole text of the focused edit field, as
  // select-all and typing would. Returns false, changing nothing, when no
  // editable field has the focus.
  bool TypeText(std::u16string_view text);

  // ClickField(id), then TypeText(text).
  bool TypeInto(int id, std::u16string_view text);

  // A click on radio `id`: checks it, unchecks the other radios of its
  // group, gives it the focus, then reports the click to the controller.
  void ClickRadio(int id);

  // The OK command, as Enter gives it while OK is the default button; the
  // focus stays where it is.
  void PressOk();

 private:
  void Tab(int moves, bool backwards);

  CCalcValues m_values;
  CCalcForm m_form;
};
