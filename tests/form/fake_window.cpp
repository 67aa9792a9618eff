#include "tests/form/fake_window.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>

#include "form/value_exchange.h"

namespace {

using Kind = FakeControlKind;

FakeControl Control(Kind kind, int id, bool startsGroup, bool tabStop, bool readOnly = false) {
  FakeControl control;
  control.kind = kind;
  control.id = id;
  control.startsGroup = startsGroup;
  control.tabStop = tabStop;
  control.readOnly = readOnly;
  return control;
}

// A text for the log: printable ASCII as it is, anything else as \uXXXX.
std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (const char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  out += '"';
  return out;
}

std::string Call(const char* name, int id) {
  return std::string(name) + "(" + std::to_string(id) + ")";
}

std::string Call(const char* name, int id, const std::string& argument) {
  return std::string(name) + "(" + std::to_string(id) + "," + argument + ")";
}

bool IsReportedField(int id) {
  return id >= IDC_DAYS && id <= IDC_SIZE_MB;
}

}  // namespace

std::vector<FakeControl> FakeWindow::CalculatorControls() {
  std::vector<FakeControl> controls = {
      Control(Kind::GroupBox, -1, true, false),  // "calculation"
      Control(Kind::Radio, IDC_MODE_SIZE, true, false),
      Control(Kind::Radio, IDC_MODE_TIME, false, false),
      Control(Kind::Radio, IDC_MODE_BITRATE, false, false),
      Control(Kind::GroupBox, -1, false, false),  // "Parameter"
      Control(Kind::PushButton, kIdOk, false, true),
      Control(Kind::PushButton, kIdCancel, false, true),
      Control(Kind::Static, -1, true, false),  // "Bitrate:"
      Control(Kind::Static, -1, true, false),  // "Record Time:"
      Control(Kind::Static, -1, true, false),  // "Record Size:"
      Control(Kind::Static, -1, true, false),  // "Channel NO.:"
  };
  for (int id = IDC_BITRATE; id <= IDC_CHANNELS; ++id) {
    controls.push_back(Control(Kind::Edit, id, false, true));
  }
  for (int unit = 0; unit < 7; ++unit) {  // "Kbps" .. "Channel"
    controls.push_back(Control(Kind::Static, -1, true, false));
  }
  controls.push_back(Control(Kind::GroupBox, -1, false, false));  // "Number of HDD"
  for (int id = IDC_HDD_160G; id <= IDC_HDD_1000G; ++id) {
    controls.push_back(Control(Kind::Static, -1, true, false));  // "160G:" .. "1000G:"
    controls.push_back(Control(Kind::Edit, id, false, true, true));
  }
  for (int unit = 0; unit < kHddCount; ++unit) {  // "HDD"
    controls.push_back(Control(Kind::Static, -1, true, false));
  }
  return controls;
}

FakeWindow::FakeWindow() : FakeWindow(CalculatorControls()) {}

FakeWindow::FakeWindow(std::vector<FakeControl> controls) : m_controls(std::move(controls)) {}

void FakeWindow::SetFieldReadOnly(int id, bool readOnly) {
  Record(Call("SetFieldReadOnly", id, readOnly ? "1" : "0"));
  if (FakeControl* control = Find(id)) {
    control->readOnly = readOnly;
  }
}

WindowStatus FakeWindow::GetFieldText(int id, std::size_t maxUnits, std::u16string& text) {
  Record(Call("GetFieldText", id, std::to_string(maxUnits)));
  const WindowStatus status = InjectedStatus(FakeOp::GetFieldText, id);
  if (status != WindowStatus::Ok) {
    return status;
  }
  const FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  text.assign(control->text, 0, std::min(maxUnits, control->text.size()));
  return WindowStatus::Ok;
}

WindowStatus FakeWindow::SetFieldText(int id, std::u16string_view text) {
  Record(Call("SetFieldText", id, Quote(text)));
  const WindowStatus status = InjectedStatus(FakeOp::SetFieldText, id);
  if (status != WindowStatus::Ok) {
    return status;
  }
  FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  control->text = text;
  control->selStart = control->selEnd = 0;
  if (!m_held) {
    m_delivered.push_back(id);
  }
  return WindowStatus::Ok;
}

WindowStatus FakeWindow::IsRadioChecked(int id, bool& checked) {
  Record(Call("IsRadioChecked", id));
  const WindowStatus status = InjectedStatus(FakeOp::IsRadioChecked, id);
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
  Record(Call("SetRadioChecked", id, checked ? "1" : "0"));
  const WindowStatus status = InjectedStatus(FakeOp::SetRadioChecked, id);
  if (status != WindowStatus::Ok) {
    return status;
  }
  FakeControl* control = Find(id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  control->checked = checked;
  return WindowStatus::Ok;
}

WindowStatus FakeWindow::GetRadioGroup(int firstId, std::vector<int>& radios) {
  Record(Call("GetRadioGroup", firstId));
  const WindowStatus status = InjectedStatus(FakeOp::GetRadioGroup, firstId);
  if (status != WindowStatus::Ok) {
    return status;
  }
  const auto first = std::find_if(m_controls.begin(), m_controls.end(),
                                  [firstId](const FakeControl& c) { return c.id == firstId; });
  if (first == m_controls.end()) {
    return WindowStatus::MissingControl;
  }
  radios.clear();
  for (auto it = first; it != m_controls.end() && (it == first || !it->startsGroup); ++it) {
    if (it->kind == Kind::Radio) {
      radios.push_back(it->id);
    }
  }
  return WindowStatus::Ok;
}

bool FakeWindow::IsFieldBound(int id) const {
  Record(Call("IsFieldBound", id));
  return IsBound(id);
}

WindowStatus FakeWindow::BindField(int id) {
  Record(Call("BindField", id));
  const WindowStatus status = InjectedStatus(FakeOp::BindField, id);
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

void FakeWindow::FocusField(int id) {
  Record(Call("FocusField", id));
  if (FakeControl* control = Find(id)) {
    m_focus = id;
    control->selStart = 0;
    control->selEnd = control->text.size();
  }
}

void FakeWindow::ShowWarning(std::u16string_view text) {
  Record("ShowWarning(" + Quote(text) + ")");
  m_messages.emplace_back(text);
}

bool FakeWindow::HoldNotifications(bool hold) {
  Record(std::string("HoldNotifications(") + (hold ? "1" : "0") + ")");
  return std::exchange(m_held, hold);
}

std::u16string FakeWindow::Text(int id) const {
  const FakeControl* control = Find(id);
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
  return control != nullptr && m_focus == id && control->selStart == 0 &&
         control->selEnd == control->text.size();
}

FakeControl* FakeWindow::Find(int id) {
  return const_cast<FakeControl*>(std::as_const(*this).Find(id));
}

const FakeControl* FakeWindow::Find(int id) const {
  if (id == -1) {
    return nullptr;
  }
  const auto it = std::find_if(m_controls.begin(), m_controls.end(),
                               [id](const FakeControl& c) { return c.id == id; });
  return it != m_controls.end() ? &*it : nullptr;
}

std::vector<std::string> FakeWindow::LogOf(std::string_view prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : m_log) {
    if (line.starts_with(prefix)) {
      lines.push_back(line);
    }
  }
  return lines;
}

void FakeWindow::ClearLog() {
  m_log.clear();
  m_messages.clear();
  m_delivered.clear();
}

void FakeWindow::RemoveControl(int id) {
  std::erase_if(m_controls, [id](const FakeControl& c) { return c.id == id; });
  if (m_focus == id) {
    m_focus = 0;
  }
}

void FakeWindow::InjectFault(FakeOp op, int id, WindowStatus status) {
  m_faults.push_back({op, id, FaultKind::Status, status});
}

void FakeWindow::InjectBadAlloc(FakeOp op, int id) {
  m_faults.push_back({op, id, FaultKind::BadAlloc, WindowStatus::Ok});
}

void FakeWindow::InjectThrow(FakeOp op, int id) {
  m_faults.push_back({op, id, FaultKind::RuntimeError, WindowStatus::Ok});
}

WindowStatus FakeWindow::InjectedStatus(FakeOp op, int id) const {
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

FakeCalculator::FakeCalculator() : FakeCalculator(CalculatorControls()) {}

FakeCalculator::FakeCalculator(std::vector<FakeControl> controls)
    : FakeWindow(std::move(controls)), m_form(m_values, *this) {}

bool FakeCalculator::Open() {
  const bool loaded = ExchangeValues(m_values, *this, false);
  m_form.OnInitForm();
  SetFocus(kIdOk);
  return loaded;
}

void FakeCalculator::ClickField(int id) {
  FakeControl* control = Find(id);
  if (control == nullptr || control->kind != Kind::Edit) {
    return;
  }
  if (IsReportedField(id)) {
    m_form.OnFieldEntered(id);
  }
  control = Find(id);
  if (control != nullptr) {
    SetFocus(id);
    control->selStart = control->selEnd = control->text.size();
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
    const auto current =
        std::find_if(controls.begin(), controls.end(),
                     [this](const FakeControl& c) { return c.id != -1 && c.id == Focus(); });
    std::ptrdiff_t index = current != controls.end() ? current - controls.begin() : -1;
    for (std::ptrdiff_t step = 0; step < count; ++step) {
      index = backwards ? (index <= 0 ? count - 1 : index - 1) : (index + 1) % count;
      if (controls[static_cast<std::size_t>(index)].tabStop) {
        break;
      }
    }
    FakeControl* target = Find(controls[static_cast<std::size_t>(index)].id);
    if (target == nullptr || !target->tabStop) {
      return;
    }
    SetFocus(target->id);
    if (target->kind == Kind::Edit) {
      target->selStart = 0;
      target->selEnd = target->text.size();
    }
  }
  if (IsReportedField(Focus())) {
    m_form.OnFieldEntered(Focus());
  }
}

bool FakeCalculator::TypeText(std::u16string_view text) {
  FakeControl* control = Find(Focus());
  if (control == nullptr || control->kind != Kind::Edit || control->readOnly) {
    return false;
  }
  control->text = text;
  control->selStart = control->selEnd = control->text.size();
  return true;
}

bool FakeCalculator::TypeInto(int id, std::u16string_view text) {
  ClickField(id);
  return Focus() == id && TypeText(text);
}

void FakeCalculator::ClickRadio(int id) {
  const std::vector<FakeControl>& controls = Controls();
  const auto it = std::find_if(controls.begin(), controls.end(), [id](const FakeControl& c) {
    return c.id == id && c.kind == Kind::Radio;
  });
  if (it == controls.end()) {
    return;
  }
  auto first = it;
  while (first != controls.begin() && !first->startsGroup) {
    --first;
  }
  for (auto other = first; other != controls.end() && (other == first || !other->startsGroup);
       ++other) {
    if (other->kind == Kind::Radio) {
      SetChecked(other->id, other->id == id);
    }
  }
  SetFocus(id);
  m_form.OnModeClicked();
}

void FakeCalculator::PressOk() {
  m_form.OnCalculate();
}
