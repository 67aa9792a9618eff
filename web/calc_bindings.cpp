// The web page's calculator module, through embind: the calculator
// window's layout, and a calculator form whose window is the page.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/calc_layout.h"
#include "form/form_window.h"
#include "form/value_exchange.h"

namespace {

using emscripten::val;

std::string KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return "GroupBox";
    case ControlKind::Radio:
      return "Radio";
    case ControlKind::PushButton:
      return "PushButton";
    case ControlKind::DefaultPushButton:
      return "DefaultPushButton";
    case ControlKind::Label:
      return "Label";
    case ControlKind::Edit:
      return "Edit";
    case ControlKind::ResultEdit:
      return "ResultEdit";
  }
  return {};
}

// The control name that the page gives control `id` as its element id:
// "IDOK", "IDCANCEL", "IDC_MODE_SIZE" .. "IDC_HDD_1000G"; empty for
// kNoControlId.
std::string ControlName(int id) {
  switch (id) {
    case kIdOk:
      return "IDOK";
    case kIdCancel:
      return "IDCANCEL";
    default:
      return std::string(FieldIdName(id));
  }
}

// kCalcLayout as an array of plain objects in control order: kind, id,
// name (ControlName), text, x, y, cx, cy (dialog units), startsGroup and
// tabStop (IsTabStop).
val CalcLayout() {
  val controls = val::array();
  for (const LayoutControl& control : kCalcLayout) {
    val item = val::object();
    item.set("kind", KindName(control.kind));
    item.set("id", control.id);
    item.set("name", ControlName(control.id));
    item.set("text", std::string(control.text));
    item.set("x", control.x);
    item.set("y", control.y);
    item.set("cx", control.cx);
    item.set("cy", control.cy);
    item.set("startsGroup", control.startsGroup);
    item.set("tabStop", IsTabStop(control.kind));
    controls.call<void>("push", item);
  }
  return controls;
}

// The window's caption and size in dialog units.
val CalcWindow() {
  val window = val::object();
  window.set("caption", std::string(kCalcCaption));
  window.set("width", kCalcWidth);
  window.set("height", kCalcHeight);
  return window;
}

// The form's window over the page: every element operation goes to the
// page's host object, which has the methods setReadOnly(id, readOnly),
// getText(id) -> string, setText(id, text), isChecked(id),
// setChecked(id, checked), focusField(id) and showWarning(text). The
// bindings of the input fields, the radio groups (from kCalcLayout) and the
// hold on notifications are kept here.
class WebFormWindow final : public IFormWindow {
 public:
  explicit WebFormWindow(val host) : m_host(std::move(host)) {}

  bool NotificationsHeld() const { return m_held; }

  void SetFieldReadOnly(int id, bool readOnly) override {
    if (IsFieldBound(id)) {
      m_host.call<void>("setReadOnly", id, readOnly);
    }
  }

  WindowStatus GetFieldText(int id, std::span<char16_t> text, std::size_t& length) override {
    if (!IsField(id)) {
      return WindowStatus::MissingControl;
    }
    const auto current = m_host.call<std::u16string>("getText", id);
    length = std::min(current.size(), text.size());
    std::copy_n(current.begin(), length, text.begin());
    return WindowStatus::Ok;
  }

  WindowStatus SetFieldText(int id, std::u16string_view text) override {
    if (!IsField(id)) {
      return WindowStatus::MissingControl;
    }
    m_host.call<void>("setText", id, std::u16string(text));
    return WindowStatus::Ok;
  }

  WindowStatus IsRadioChecked(int id, bool& checked) override {
    if (!IsRadio(id)) {
      return WindowStatus::MissingControl;
    }
    checked = m_host.call<bool>("isChecked", id);
    return WindowStatus::Ok;
  }

  WindowStatus SetRadioChecked(int id, bool checked) override {
    if (!IsRadio(id)) {
      return WindowStatus::MissingControl;
    }
    m_host.call<void>("setChecked", id, checked);
    return WindowStatus::Ok;
  }

  WindowStatus GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) override {
    return LayoutRadioGroup(firstId, radios, count) ? WindowStatus::Ok
                                                    : WindowStatus::MissingControl;
  }

  bool IsFieldBound(int id) const override {
    return id >= kFirstBoundId && id <= kLastBoundId &&
           m_bound[static_cast<std::size_t>(id - kFirstBoundId)];
  }

  WindowStatus BindField(int id) override {
    if (id < kFirstBoundId || id > kLastBoundId) {
      return WindowStatus::MissingControl;
    }
    m_bound[static_cast<std::size_t>(id - kFirstBoundId)] = true;
    return WindowStatus::Ok;
  }

  void FocusField(int id) override {
    if (FindLayoutControl(id) != nullptr) {
      m_host.call<void>("focusField", id);
    }
  }

  void ShowWarning(std::u16string_view text) override {
    m_host.call<void>("showWarning", std::u16string(text));
  }

  bool HoldNotifications(bool hold) override {
    const bool wasHeld = m_held;
    m_held = hold;
    return wasHeld;
  }

 private:
  static bool IsKind(int id, ControlKind kind) {
    const LayoutControl* control = FindLayoutControl(id);
    return control != nullptr && control->kind == kind;
  }
  static bool IsField(int id) {
    return IsKind(id, ControlKind::Edit) || IsKind(id, ControlKind::ResultEdit);
  }
  static bool IsRadio(int id) { return IsKind(id, ControlKind::Radio); }

  val m_host;
  std::array<bool, kBoundCount> m_bound{};
  bool m_held = false;
};

// The calculator as the page runs it: the record, the page's window and the
// form controller. The page reports its events here; while an exchange
// holds the notifications, the events that its own changes cause are
// dropped, as the desktop windows drop them.
class WebCalculator {
 public:
  explicit WebCalculator(val host) : m_window(std::move(host)), m_form(m_values, m_window) {}

  WebCalculator(const WebCalculator&) = delete;
  WebCalculator& operator=(const WebCalculator&) = delete;

  // The window's initialisation: the first exchange in the load direction
  // and the initial read-only states. Returns whether the exchange
  // succeeded.
  bool Init() {
    const bool exchanged = ExchangeValues(m_values, m_window, false);
    m_form.OnInitForm();
    return exchanged;
  }

  // The OK command.
  void Calculate() {
    if (!m_window.NotificationsHeld()) {
      m_form.OnCalculate();
    }
  }

  // A click on a mode radio.
  void ModeClicked() {
    if (!m_window.NotificationsHeld()) {
      m_form.OnModeClicked();
    }
  }

  // Field `id` was entered by a left-button press or a Tab key release.
  void FieldEntered(int id) { m_form.OnFieldEntered(id); }

  // The record's mode (a CalcMode value, or any other number the record
  // holds).
  int Mode() const { return static_cast<int>(m_values.m_nMode); }

 private:
  CCalcValues m_values;
  WebFormWindow m_window;
  CCalcForm m_form;
};

}  // namespace

EMSCRIPTEN_BINDINGS(dravelin_calc) {
  emscripten::function("calcLayout", &CalcLayout);
  emscripten::function("calcWindow", &CalcWindow);
  emscripten::class_<WebCalculator>("Calculator")
      .constructor<val>()
      .function("init", &WebCalculator::Init)
      .function("calculate", &WebCalculator::Calculate)
      .function("modeClicked", &WebCalculator::ModeClicked)
      .function("fieldEntered", &WebCalculator::FieldEntered)
      .function("mode", &WebCalculator::Mode);
}
