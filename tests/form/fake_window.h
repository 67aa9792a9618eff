#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/form_window.h"

// Ids of the calculator window's push buttons.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

enum class FakeControlKind { GroupBox, Radio, PushButton, Static, Edit };

// One control of the fake window, in the window's control order.
struct FakeControl {
  FakeControlKind kind = FakeControlKind::Static;
  int id = -1;               // -1: a control that no code addresses
  bool startsGroup = false;  // the control starts a new group
  bool tabStop = false;
  bool readOnly = false;  // edit fields only
  std::u16string text;
  bool checked = false;      // radios only
  bool bound = false;        // edit fields: attached to the window's object
  std::size_t selStart = 0;  // edit fields: the selection, a caret when equal
  std::size_t selEnd = 0;
};

// The window operations that faults can be injected into.
enum class FakeOp {
  GetFieldText,
  SetFieldText,
  IsRadioChecked,
  SetRadioChecked,
  GetRadioGroup,
  BindField,
};

// A recording IFormWindow: keeps the controls' texts, read-only states,
// radio checks, bindings, the focus and selection, the notification hold and
// the messages shown, and logs every call in order as a readable line such
// as "SetFieldReadOnly(1005,1)" or "SetFieldText(1003,\"512\")". Faults can
// be injected per operation and control so that failure paths can be run.
class FakeWindow : public IFormWindow {
 public:
  // Matches every id in InjectFault and its relatives.
  static constexpr int kAnyId = 0;

  // The controls of the calculator window, in its control order: the group
  // box "calculation", the radios 1000..1002 (1000 starting the group), the
  // group box "Parameter", OK and Cancel, the labels (each starting a group),
  // the input fields 1003..1009, then the result fields 1010..1016 (read-only)
  // with their labels. Tab stops: OK, Cancel, 1003..1016. Edit texts start
  // empty, as the window is created.
  static std::vector<FakeControl> CalculatorControls();

  FakeWindow();
  explicit FakeWindow(std::vector<FakeControl> controls);

  // IFormWindow.
  void SetFieldReadOnly(int id, bool readOnly) override;
  WindowStatus GetFieldText(int id, std::size_t maxUnits, std::u16string& text) override;
  WindowStatus SetFieldText(int id, std::u16string_view text) override;
  WindowStatus IsRadioChecked(int id, bool& checked) override;
  WindowStatus SetRadioChecked(int id, bool checked) override;
  WindowStatus GetRadioGroup(int firstId, std::vector<int>& radios) override;
  bool IsFieldBound(int id) const override;
  WindowStatus BindField(int id) override;
  void FocusField(int id) override;
  void ShowWarning(std::u16string_view text) override;
  bool HoldNotifications(bool hold) override;

  // State, read and set by tests without logging. The accessors of a control
  // that the window lacks give an empty text and false.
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
  const std::vector<std::string>& Log() const { return m_log; }
  // The log lines that start with `prefix`.
  std::vector<std::string> LogOf(std::string_view prefix) const;
  // Forgets the log, the messages and the delivered notifications.
  void ClearLog();

  // Faults. A removed control answers MissingControl. An injected fault
  // applies to every later call of `op` on `id` (or on any id with kAnyId)
  // until ClearFaults: the call returns `status`, or throws std::bad_alloc
  // (InjectBadAlloc) or std::runtime_error (InjectThrow). The call is logged
  // all the same.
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

  // The status of an injected fault for the call, throwing if asked to;
  // Ok when none applies.
  WindowStatus InjectedStatus(FakeOp op, int id) const;
  void Record(std::string line) const { m_log.push_back(std::move(line)); }

  std::vector<FakeControl> m_controls;
  std::vector<Fault> m_faults;
  std::vector<std::u16string> m_messages;
  std::vector<int> m_delivered;
  mutable std::vector<std::string> m_log;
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

  // A left-button press on control `id`: reported to the controller first
  // when it is one of the fields 1004..1008; then an edit field gets the
  // focus with the caret after its text.
  void ClickField(int id);

  // Tab pressed `moves` times (held down with auto-repeat for more than one),
  // then released: each press moves the focus to the next tab stop (the
  // previous one with Shift) and selects an edit field's whole text; only the
  // release is reported, for the field that then has the focus.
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
