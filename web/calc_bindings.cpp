// The web page's calculator module: the calculator window's layout, and a
// calculator form whose window is the page. Plain exports and imports, with
// the module's JavaScript (calc_api.js) over them, keep the module small
// and quick to start.

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <climits>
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

// The JSON text of `text`, quoted.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

// kCalcLayout as a JSON array of objects in control order: kind, id, name
// (ControlName), text, x, y, cx, cy (dialog units), startsGroup and tabStop
// (IsTabStop). One text, parsed at once by the page, costs far less than
// an object built field by field across the module's boundary.
std::string CalcLayoutJson() {
  std::string out = "[";
  for (const LayoutControl& control : kCalcLayout) {
    if (out.size() > 1) {
      out += ',';
    }
    out += "{\"kind\":";
    AppendJsonString(out, KindName(control.kind));
    out += ",\"id\":" + std::to_string(control.id);
    out += ",\"name\":";
    AppendJsonString(out, ControlName(control.id));
    out += ",\"text\":";
    AppendJsonString(out, control.text);
    out += ",\"x\":" + std::to_string(control.x);
    out += ",\"y\":" + std::to_string(control.y);
    out += ",\"cx\":" + std::to_string(control.cx);
    out += ",\"cy\":" + std::to_string(control.cy);
    out += std::string(",\"startsGroup\":") + (control.startsGroup ? "true" : "false");
    out += std::string(",\"tabStop\":") + (IsTabStop(control.kind) ? "true" : "false");
    out += '}';
  }
  out += ']';
  return out;
}

// The window's caption and size in dialog units, as a JSON object.
std::string CalcWindowJson() {
  std::string out = "{\"caption\":";
  AppendJsonString(out, kCalcCaption);
  out += ",\"width\":" + std::to_string(kCalcWidth);
  out += ",\"height\":" + std::to_string(kCalcHeight);
  out += '}';
  return out;
}

// The page's side of a calculator's window: the host object (FormHost in
// the page's types) that the module's JavaScript (calc_api.js) registered
// under number `host`, with the methods setReadOnly(id, readOnly),
// getText(id) -> string, setText(id, text), isChecked(id),
// setChecked(id, checked), focusField(id) and showWarning(text). Texts
// cross as UTF-16 code units in the module's memory.
// clang-format off
EM_JS(void, dravelin_host_set_read_only, (int host, int id, int readOnly), {
  dravelinHosts.get(host).setReadOnly(id, readOnly !== 0);
});
EM_JS(int, dravelin_host_get_text, (int host, int id, char16_t* text, int capacity), {
  var value = String(dravelinHosts.get(host).getText(id));
  var length = Math.min(value.length, capacity);
  for (var i = 0; i < length; ++i) {
    HEAPU16[(text >> 1) + i] = value.charCodeAt(i);
  }
  return length;
});
EM_JS(void, dravelin_host_set_text, (int host, int id, const char16_t* text, int length), {
  dravelinHosts.get(host).setText(id, dravelinUtf16(text, length));
});
EM_JS(int, dravelin_host_is_checked, (int host, int id), {
  return dravelinHosts.get(host).isChecked(id) ? 1 : 0;
});
EM_JS(void, dravelin_host_set_checked, (int host, int id, int checked), {
  dravelinHosts.get(host).setChecked(id, checked !== 0);
});
EM_JS(void, dravelin_host_focus_field, (int host, int id), {
  dravelinHosts.get(host).focusField(id);
});
EM_JS(void, dravelin_host_show_warning, (int host, const char16_t* text, int length), {
  dravelinHosts.get(host).showWarning(dravelinUtf16(text, length));
});
// clang-format on

int Length(std::u16string_view text) {
  return static_cast<int>(text.size());
}

// The form's window over the page: every element operation goes to the
// page's host object. The bindings of the input fields, the radio groups
// (from kCalcLayout) and the hold on notifications are kept here.
class WebFormWindow final : public IFormWindow {
 public:
  explicit WebFormWindow(int host) : m_host(host) {}

  bool NotificationsHeld() const { return m_held; }

  void SetFieldReadOnly(int id, bool readOnly) override {
    if (IsFieldBound(id)) {
      dravelin_host_set_read_only(m_host, id, readOnly ? 1 : 0);
    }
  }

  WindowStatus GetFieldText(int id, std::span<char16_t> text, std::size_t& length) override {
    if (!IsField(id)) {
      return WindowStatus::MissingControl;
    }
    const int capacity = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    length = static_cast<std::size_t>(dravelin_host_get_text(m_host, id, text.data(), capacity));
    return WindowStatus::Ok;
  }

  WindowStatus SetFieldText(int id, std::u16string_view text) override {
    if (!IsField(id)) {
      return WindowStatus::MissingControl;
    }
    dravelin_host_set_text(m_host, id, text.data(), Length(text));
    return WindowStatus::Ok;
  }

  WindowStatus IsRadioChecked(int id, bool& checked) override {
    if (!IsRadio(id)) {
      return WindowStatus::MissingControl;
    }
    checked = dravelin_host_is_checked(m_host, id) != 0;
    return WindowStatus::Ok;
  }

  WindowStatus SetRadioChecked(int id, bool checked) override {
    if (!IsRadio(id)) {
      return WindowStatus::MissingControl;
    }
    dravelin_host_set_checked(m_host, id, checked ? 1 : 0);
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
      dravelin_host_focus_field(m_host, id);
    }
  }

  void ShowWarning(std::u16string_view text) override {
    dravelin_host_show_warning(m_host, text.data(), Length(text));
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

  int m_host;
  std::array<bool, kBoundCount> m_bound{};
  bool m_held = false;
};

// The calculator as the page runs it: the record, the page's window and the
// form controller. The page reports its events here; while an exchange
// holds the notifications, the events that its own changes cause are
// dropped, as the desktop windows drop them.
class WebCalculator {
 public:
  explicit WebCalculator(int host) : m_window(host), m_form(m_values, m_window) {}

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

// The module's exports, which its JavaScript (calc_api.js) wraps as
// calcLayout(), calcWindow() and the Calculator class. A returned text is
// built on the first call and stays valid for the module's lifetime.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* dravelin_calc_layout() {
  static const std::string layout = CalcLayoutJson();
  return layout.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dravelin_calc_window() {
  static const std::string window = CalcWindowJson();
  return window.c_str();
}

EMSCRIPTEN_KEEPALIVE WebCalculator* dravelin_calc_new(int host) {
  return new WebCalculator(host);
}

EMSCRIPTEN_KEEPALIVE void dravelin_calc_delete(WebCalculator* calculator) {
  delete calculator;
}

EMSCRIPTEN_KEEPALIVE int dravelin_calc_init(WebCalculator* calculator) {
  return calculator->Init() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void dravelin_calc_calculate(WebCalculator* calculator) {
  calculator->Calculate();
}

EMSCRIPTEN_KEEPALIVE void dravelin_calc_mode_clicked(WebCalculator* calculator) {
  calculator->ModeClicked();
}

EMSCRIPTEN_KEEPALIVE void dravelin_calc_field_entered(WebCalculator* calculator, int id) {
  calculator->FieldEntered(id);
}

EMSCRIPTEN_KEEPALIVE int dravelin_calc_mode(const WebCalculator* calculator) {
  return calculator->Mode();
}

}  // extern "C"
