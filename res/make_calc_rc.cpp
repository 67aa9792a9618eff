// make_calc_rc OUTPUT: writes the calculator window's dialog template
// (IDD_CALCULATOR), as resource-script statements, from the layout table in
// form/calc_layout.h. res/dravelin.rc includes the file last, after the
// definitions of IDC_STATIC and the CLASS_ ordinals that it uses. Built and
// run on the build machine, also in the cross builds. Exits 1 when the table
// holds a text that a resource script cannot state or OUTPUT cannot be
// written.

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "core/calc_values.h"
#include "form/calc_layout.h"

namespace {

// The window class ordinal and the style of each kind of control, besides
// WS_CHILD | WS_VISIBLE, which CONTROL adds, and WS_GROUP.
struct KindStatement {
  std::string_view windowClass;
  std::string_view style;
};

constexpr KindStatement Statement(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return {"CLASS_BUTTON", "BS_GROUPBOX"};
    case ControlKind::Radio:
      return {"CLASS_BUTTON", "BS_AUTORADIOBUTTON"};
    case ControlKind::PushButton:
      return {"CLASS_BUTTON", "BS_PUSHBUTTON | WS_TABSTOP"};
    case ControlKind::DefaultPushButton:
      return {"CLASS_BUTTON", "BS_DEFPUSHBUTTON | WS_TABSTOP"};
    case ControlKind::Label:
      return {"CLASS_STATIC", "SS_LEFT"};
    case ControlKind::Edit:
      return {"CLASS_EDIT", "ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP"};
    case ControlKind::ResultEdit:
      return {"CLASS_EDIT", "ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP"};
  }
  return {};
}

// The symbol of control id `id` in the resource script; its number when it
// has none.
std::string IdSymbol(int id) {
  if (id == kNoControlId) {
    return "IDC_STATIC";
  }
  if (id == kIdOk) {
    return "IDOK";
  }
  if (id == kIdCancel) {
    return "IDCANCEL";
  }
  const std::string_view name = FieldIdName(id);
  return name.empty() ? std::to_string(id) : std::string(name);
}

// `text` as a quoted resource-script string; nothing for a text holding a
// control character, which a script cannot state.
std::optional<std::string> Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return std::nullopt;
    }
    if (c == '"') {
      quoted += "\"\"";
    } else if (c == '\\') {
      quoted += "\\\\";
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_calc_rc OUTPUT\n";
    return 2;
  }
  const std::optional<std::string> caption = Quoted(kCalcCaption);
  if (!caption) {
    std::cerr << "make_calc_rc: the caption holds a control character\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  // The calculator window exists in this one language only, so that it is
  // found whatever the user's language is; its texts are English.
  out << "// The calculator window, generated from form/calc_layout.h by res/make_calc_rc.cpp.\n"
         "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\n"
         "\n"
         "IDD_CALCULATOR DIALOGEX 0, 0, "
      << kCalcWidth << ", " << kCalcHeight
      << "\n"
         "STYLE WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | "
         "DS_FIXEDSYS\n"
         "CAPTION "
      << *caption
      << "\n"
         "FONT 8, \"MS Shell Dlg\", 0, 0, 0x1\n"
         "BEGIN\n";
  for (const LayoutControl& control : kCalcLayout) {
    const std::optional<std::string> text = Quoted(control.text);
    if (!text) {
      std::cerr << "make_calc_rc: the text of a control holds a control character\n";
      return 1;
    }
    const KindStatement statement = Statement(control.kind);
    out << "    CONTROL " << *text << ", " << IdSymbol(control.id) << ", " << statement.windowClass
        << ", " << statement.style << (control.startsGroup ? " | WS_GROUP" : "") << ", "
        << control.x << ", " << control.y << ", " << control.cx << ", " << control.cy << "\n";
  }
  out << "END\n";
  out.close();
  if (!out) {
    std::cerr << "make_calc_rc: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
