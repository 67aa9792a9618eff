/*
 * Simulates the calculator window in memory, so that the form can run without a real one.
 * FakeWindow keeps a list of controls and records each operation the form or an exchange performs
 * on it; operations that return a status can also be made to fail or throw by injected faults.
 * FakeCalculator adds the record and the form, and turns user actions into changes of the controls
 * followed or preceded by the matching form call. What a test sets or reads directly, such as
 * SetText or IsReadOnly, is not recorded, so the event list shows only what the code under test
 * did.
 */
#include "tests/form/fake_window.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "form/value_exchange.h"

namespace {

// The switch has no default, so a compiler can warn when a new op lacks a name; the final return
// catches values outside the enum.
const char* OpName(FakeOp op) {
  switch (op) {
    case FakeOp::SetFieldReadOnly:
      return "SetFieldReadOnly";
    case FakeOp::GetFieldText:
      return "GetFieldText";
    case FakeOp::SetFieldText:
      return "SetFieldText";
    case FakeOp::IsRadioChecked:
      return "IsRadioChecked";
    case FakeOp::SetRadioChecked:
      return "SetRadioChecked";
    case FakeOp::GetRadioGroup:
      return "GetRadioGroup";
    case FakeOp::BindField:
      return "BindField";
    case FakeOp::FocusField:
      return "FocusField";
    case FakeOp::ShowWarning:
      return "ShowWarning";
    case FakeOp::HoldNotifications:
      return "HoldNotifications";
  }
  return "?";
}

// Whether the op's event carries a flag worth printing.
bool HasFlag(FakeOp op) {
  return op == FakeOp::SetFieldReadOnly || op == FakeOp::SetRadioChecked ||
         op == FakeOp::HoldNotifications;
}

std::u16string Widen(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

// googletest finds this overload by its name and argument type and uses it in failure messages.
// With id 5 a switch prints as SetFieldReadOnly(5, 1); id 0 is left out, so a hold prints as
// HoldNotifications(1).
void PrintTo(const FakeEvent& event, std::ostream* out) {
  *out << OpName(event.op) << '(';
  if (event.id != 0) {
    *out << event.id << (HasFlag(event.op) ? ", " : "");
  }
  if (HasFlag(event.op)) {
    *out << (event.flag ? 1 : 0);
  }
  *out << ')';
}

std::vector<FakeControl> FakeWindow::CalculatorControls() {
  std::vector<FakeControl> controls;
  controls.reserve(kCalcLayout.size());
  for (const LayoutControl& layout : kCalcLayout) {
    FakeControl control;
    control.kind = layout.kind;
    control.id = layout.id;
    control.startsGroup = layout.startsGroup;
    // Only result fields start read-only. The locks on the input fields come later, when the form
    // applies a row.
    control.readOnly = layout.kind == ControlKind::ResultEdit;
    control.text = Widen(layout.text);
    controls.push_back(std::move(control));
  }
  return controls;
}

FakeWindow::FakeWindow() : FakeWindow(CalculatorControls()) {}

FakeWindow::FakeWindow(std::vector<FakeControl> controls) : m_controls(std::move(controls)) {}

// Records first and fails second, so a test sees the failed call too. The first matching fault in
// order of injection wins, and faults are not used up: each later matching call fails as well.
WindowStatus FakeWindow::Call(FakeOp op, int id, bool flag) {
  m_events.push_back({op, id, flag});
  for (const Fault& fault : m_faults) {
    if (fault.op != op || (fault.id != kAnyId && fault.id != id)) {
      continue;
    }
    switch (fault.kind) {
      case FaultKind::BadAlloc:
        throw std::bad_alloc();
      case FaultKind::RuntimeError:
        throw std::runtime_error("injected window failure");
      case FaultKind::Status:
        return fault.status;
    }
  }
  return WindowStatus::Ok;
}

// Returns no status, so it bypasses Call and injected faults do not affect it. A call for an
// unknown id is still recorded.
void FakeWindow::SetFieldReadOnly(int id, bool readOnly) {
  m_events.push_back({FakeOp::SetFieldReadOnly, id, readOnly});
  if (FakeControl* control = Find(id)) {
    control->readOnly = readOnly;
  }
}

WindowStatus FakeWindow::GetFieldText(int id, std::span<char16_t> text, std::size_t& length) {
  const WindowStatus status = Call(FakeOp::GetFieldText, id);
  if (status != WindowStatus::Ok) {
    return status;
  }
  const FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  // Copies at most text.size() units and adds no terminator; a text of five units read into a span
  // of three gives length 3. On the error paths above, length keeps its old value.
  length = control->text.copy(text.data(), text.size());
  return WindowStatus::Ok;
}

WindowStatus FakeWindow::SetFieldText(int id, std::u16string_view text) {
  const WindowStatus status = Call(FakeOp::SetFieldText, id);
  if (status != WindowStatus::Ok) {
    return status;
  }
  FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  control->text = text;
  control->selStart = control->selEnd = 0;
  // Setting a text counts as a notification only outside a hold, which lets tests prove that an
  // exchange held them back.
  if (!m_held) {
    m_delivered.push_back(id);
  }
  return WindowStatus::Ok;
}

WindowStatus FakeWindow::IsRadioChecked(int id, bool& checked) {
  const WindowStatus status = Call(FakeOp::IsRadioChecked, id);
  if (status != WindowStatus::Ok) {
    return status;
  }
  const FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  checked = control->checked;
  return WindowStatus::Ok;
}

WindowStatus FakeWindow::SetRadioChecked(int id, bool checked) {
  const WindowStatus status = Call(FakeOp::SetRadioChecked, id, checked);
  if (status != WindowStatus::Ok) {
    return status;
  }
  FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  // Changes this one radio and leaves the rest of its group as it was; unchecking the others is up
  // to the caller.
  control->checked = checked;
  return WindowStatus::Ok;
}

WindowStatus FakeWindow::GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) {
  const WindowStatus status = Call(FakeOp::GetRadioGroup, firstId);
  if (status != WindowStatus::Ok) {
    return status;
  }
  const auto first = std::find_if(m_controls.begin(), m_controls.end(),
                                  [firstId](const FakeControl& c) { return c.id == firstId; });
  if (first == m_controls.end()) {
    return WindowStatus::MissingControl;
  }
  count = 0;
  // The group runs from the first control up to, but not including, the next one that starts a
  // group. The test against first keeps the loop from ending at once when that control starts the
  // group itself. Controls of other kinds are passed over, and radios beyond the span are dropped.
  for (auto it = first; it != m_controls.end() && (it == first || !it->startsGroup); ++it) {
    if (it->kind == ControlKind::Radio && count < radios.size()) {
      radios[count++] = it->id;
    }
  }
  return WindowStatus::Ok;
}

bool FakeWindow::IsFieldBound(int id) const {
  return IsBound(id);
}

WindowStatus FakeWindow::BindField(int id) {
  const WindowStatus status = Call(FakeOp::BindField, id);
  if (status != WindowStatus::Ok) {
    return status;
  }
  FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  control->bound = true;
  return WindowStatus::Ok;
}

// Moves the focus and selects the whole text without telling the form, so a focus change made by
// an exchange does not count as entering the field.
void FakeWindow::FocusField(int id) {
  m_events.push_back({FakeOp::FocusField, id});
  if (FakeControl* control = Find(id)) {
    m_focus = id;
    control->selStart = 0;
    control->selEnd = control->text.size();
  }
}

void FakeWindow::ShowWarning(std::u16string_view text) {
  m_events.push_back({FakeOp::ShowWarning});
  m_messages.emplace_back(text);
}

bool FakeWindow::HoldNotifications(bool hold) {
  m_events.push_back({FakeOp::HoldNotifications, 0, hold});
  // Hands back the previous state, so that a caller can restore it and a nested hold does not end
  // the outer one.
  return std::exchange(m_held, hold);
}

std::u16string FakeWindow::Text(int id) const {
  const FakeControl* control = Find(id);
  // A missing control gives an empty text, the same as an empty field.
  return control != nullptr ? control->text : std::u16string();
}

void FakeWindow::SetText(int id, std::u16string_view text) {
  if (FakeControl* control = Find(id)) {
    control->text = text;
    control->selStart = control->selEnd = control->text.size();
  }
}

bool FakeWindow::IsReadOnly(int id) const {
  const FakeControl* control = Find(id);
  return control != nullptr && control->readOnly;
}

bool FakeWindow::IsChecked(int id) const {
  const FakeControl* control = Find(id);
  return control != nullptr && control->checked;
}

void FakeWindow::SetChecked(int id, bool checked) {
  if (FakeControl* control = Find(id)) {
    control->checked = checked;
  }
}

bool FakeWindow::IsBound(int id) const {
  const FakeControl* control = Find(id);
  return control != nullptr && control->bound;
}

bool FakeWindow::HasFocusWithTextSelected(int id) const {
  const FakeControl* control = Find(id);
  // An empty field passes with the focus alone, since both ends of its selection are 0.
  return control != nullptr && m_focus == id && control->selStart == 0 &&
         control->selEnd == control->text.size();
}

FakeControl* FakeWindow::Find(int id) {
  // Adding const and casting it away again is allowed because this object is not const here; the
  // lookup is then written only once.
  return const_cast<FakeControl*>(std::as_const(*this).Find(id));
}

const FakeControl* FakeWindow::Find(int id) const {
  // Several controls may share this value as having no id, so it must not match the first of them.
  if (id == kNoControlId) {
    return nullptr;
  }
  const auto it = std::find_if(m_controls.begin(), m_controls.end(),
                               [id](const FakeControl& c) { return c.id == id; });
  return it != m_controls.end() ? &*it : nullptr;
}

std::vector<FakeEvent> FakeWindow::EventsOf(FakeOp op) const {
  std::vector<FakeEvent> events;
  std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(events),
               [op](const FakeEvent& event) { return event.op == op; });
  return events;
}

std::vector<FakeEvent> FakeWindow::LastEvents(std::size_t count) const {
  return std::vector<FakeEvent>(
      m_events.end() - static_cast<std::ptrdiff_t>(std::min(count, m_events.size())),
      m_events.end());
}

// Clears only what was recorded. Injected faults, the hold, the focus and the controls stay.
void FakeWindow::ClearEvents() {
  m_events.clear();
  m_messages.clear();
  m_delivered.clear();
}

void FakeWindow::RemoveControl(int id) {
  std::erase_if(m_controls, [id](const FakeControl& c) { return c.id == id; });
  if (m_focus == id) {
    // Keeps the focus from naming a control that no longer exists.
    m_focus = 0;
  }
}

void FakeWindow::InjectFault(FakeOp op, int id, WindowStatus status) {
  m_faults.push_back({op, id, FaultKind::Status, status});
}

void FakeWindow::InjectBadAlloc(FakeOp op, int id) {
  // The status is only a filler here, since Call throws for this kind before it would read one.
  m_faults.push_back({op, id, FaultKind::BadAlloc, WindowStatus::Ok});
}

void FakeWindow::InjectThrow(FakeOp op, int id) {
  m_faults.push_back({op, id, FaultKind::RuntimeError, WindowStatus::Ok});
}

FakeCalculator::FakeCalculator() : FakeCalculator(CalculatorControls()) {}

FakeCalculator::FakeCalculator(std::vector<FakeControl> controls)
    : FakeWindow(std::move(controls)), m_form(m_values, *this) {}

// The order follows the real start: load the fields, apply the first row, focus OK. A failed load
// is reported through the result, but the form is still initialised.
bool FakeCalculator::Open() {
  const bool loaded = ExchangeValues(m_values, *this, false);
  m_form.OnInitForm();
  SetFocus(kIdOk);
  return loaded;
}

void FakeCalculator::ClickField(int id) {
  const FakeControl* control = Find(id);
  // Read-only is not checked on purpose of the model: a click on a locked field still enters it,
  // and that is how the form gets to unlock it.
  if (control == nullptr || !IsEditKind(control->kind)) {
    return;
  }
  m_form.OnFieldEntered(id);
  // The form is told before the focus moves. The control is then looked up again instead of
  // reusing the earlier pointer.
  if (FakeControl* entered = Find(id)) {
    SetFocus(id);
    entered->selStart = entered->selEnd = entered->text.size();
  }
}

void FakeCalculator::PressTab(int moves) {
  Tab(moves, false);
}

void FakeCalculator::PressShiftTab(int moves) {
  Tab(moves, true);
}

void FakeCalculator::Tab(int moves, bool backwards) {
  const std::vector<FakeControl>& controls = Controls();
  const auto count = static_cast<std::ptrdiff_t>(controls.size());
  if (count == 0) {
    return;
  }
  for (int move = 0; move < moves; ++move) {
    const auto current = std::find_if(
        controls.begin(), controls.end(),
        [this](const FakeControl& c) { return c.id != kNoControlId && c.id == Focus(); });
    // With no focused control the index is -1, so a forward move starts at the first control and a
    // backward one at the last.
    std::ptrdiff_t index = current != controls.end() ? current - controls.begin() : -1;
    // At most one full round, so the search ends even if no control is a tab stop. With five
    // controls, forward from index 4 wraps to 0 and backward from 0 wraps to 4.
    for (std::ptrdiff_t step = 0; step < count; ++step) {
      index = backwards ? (index <= 0 ? count - 1 : index - 1) : (index + 1) % count;
      if (IsTabStop(controls[static_cast<std::size_t>(index)].kind)) {
        break;
      }
    }
    FakeControl* target = Find(controls[static_cast<std::size_t>(index)].id);
    if (target == nullptr || !IsTabStop(target->kind)) {
      return;
    }
    SetFocus(target->id);
    if (IsEditKind(target->kind)) {
      target->selStart = 0;
      target->selEnd = target->text.size();
    }
  }
  const FakeControl* focused = Find(Focus());
  // Comes after the loop, so several moves act like a held Tab: the form hears only of the field
  // where the focus ends, and of nothing when that is a button.
  if (focused != nullptr && IsEditKind(focused->kind)) {
    m_form.OnFieldEntered(Focus());
  }
}

// Replaces the whole text of the focused field. It refuses a read-only field and neither records
// an event nor calls the form.
bool FakeCalculator::TypeText(std::u16string_view text) {
  FakeControl* control = Find(Focus());
  if (control == nullptr || !IsEditKind(control->kind) || control->readOnly) {
    return false;
  }
  control->text = text;
  control->selStart = control->selEnd = control->text.size();
  return true;
}

bool FakeCalculator::TypeInto(int id, std::u16string_view text) {
  ClickField(id);
  // The focus check fails when the click was ignored, so the text cannot land in the field focused
  // before.
  return Focus() == id && TypeText(text);
}

void FakeCalculator::ClickRadio(int id) {
  const std::vector<FakeControl>& controls = Controls();
  const auto it = std::find_if(controls.begin(), controls.end(), [id](const FakeControl& c) {
    return c.id == id && c.kind == ControlKind::Radio;
  });
  if (it == controls.end()) {
    return;
  }
  // Walks back to the control that starts the group, or to the first control if none does, then
  // forward through the group, leaving only the clicked radio checked.
  auto first = it;
  while (first != controls.begin() && !first->startsGroup) {
    --first;
  }
  for (auto other = first; other != controls.end() && (other == first || !other->startsGroup);
       ++other) {
    if (other->kind == ControlKind::Radio) {
      SetChecked(other->id, other->id == id);
    }
  }
  SetFocus(id);
  // Must come after the radios are set, because the form's handler reads the mode from them.
  m_form.OnModeClicked();
}

// Leaves the focus where it was, so a focus change seen afterwards was made by the form.
void FakeCalculator::PressOk() {
  m_form.OnCalculate();
}
