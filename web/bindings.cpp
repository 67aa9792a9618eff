// The web page's view of the C++ core, through embind: the calculator
// window's layout, a calculator form whose window is the page, and the
// planner's questions on a project file's text.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <algorithm>
#include <span>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/calc_layout.h"
#include "form/form_window.h"
#include "form/value_exchange.h"
#include "plan/ask.h"
#include "plan/forecast.h"
#include "plan/names.h"
#include "plan/project_file.h"
#include "plan/recordings.h"
#include "report/report.h"
#include "text/quoting.h"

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

namespace plan = dravelin::plan;
namespace report = dravelin::report;

// The rows of one of the planner's name tables as [{key, title}].
template <class E>
val NameList() {
  val list = val::array();
  for (const auto& name : plan::NamesOf(E{})) {
    val item = val::object();
    item.set("key", std::string(name.key));
    item.set("title", std::string(name.title));
    list.call<void>("push", item);
  }
  return list;
}

// The planner's names, from its tables: raid, recording, codec, activity
// and estimate as [{key, title}]; questions as [{key, title, storage}],
// storage "none", "required" or "optional".
val PlanNames() {
  val names = val::object();
  names.set("raid", NameList<plan::RaidLevel>());
  names.set("recording", NameList<plan::RecordingMode>());
  names.set("codec", NameList<plan::Codec>());
  names.set("activity", NameList<plan::SceneActivity>());
  names.set("estimate", NameList<plan::EstimateLevel>());
  val questions = NameList<plan::Question>();
  for (std::size_t i = 0; i < std::size(plan::kQuestionNames); ++i) {
    static constexpr const char* kUse[] = {"none", "required", "optional"};
    questions[i].set("storage",
                     std::string(kUse[static_cast<int>(plan::kQuestionNames[i].storage)]));
  }
  names.set("questions", questions);
  return names;
}

// The storage the page gives: `kind` "disks" (a number of disks), "tb" (a
// usable size in TB) or "" (none), as the text typed; an empty text gives
// none.
plan::Expected<plan::StorageChoice> StorageFrom(const std::string& kind, const std::string& text) {
  plan::StorageChoice storage;
  const std::string_view typed = dravelin::text::Trimmed(text);
  if (kind.empty() || typed.empty()) {
    return storage;
  }
  if (kind == "disks") {
    const auto disks = plan::ReadDiskCount(typed);
    if (!disks) {
      return disks.error();
    }
    storage.disks = *disks;
  } else if (kind == "tb") {
    const auto bytes = plan::ReadUsableSize(typed, 1e12);
    if (!bytes) {
      return bytes.error();
    }
    storage.usable_bytes = *bytes;
  } else {
    return plan::Error{"unknown storage kind " + dravelin::text::Quoted(kind)};
  }
  return storage;
}

// The confidence the page gives for size, as typed: a percentage more than 0
// and less than 100; an empty text gives none.
plan::Expected<std::optional<double>> ConfidenceFrom(const std::string& text) {
  const std::string_view typed = dravelin::text::Trimmed(text);
  if (typed.empty()) {
    return std::optional<double>();
  }
  double value = 0;
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
  if (error != std::errc() || end != typed.data() + typed.size() || !std::isfinite(value) ||
      !(value > 0) || !(value < 100)) {
    return plan::Error{"confidence: " + dravelin::text::Quoted(typed) +
                       " is not a percentage more than 0 and less than 100"};
  }
  return std::optional<double>(value);
}

// The planner's answer to `question` (a key of the question table) about
// the project file `text`, on the storage of `storageKind` and
// `storageText` (StorageFrom); `binary` asks for GiB and TiB. An object:
// `error`, the one message of the project file's reader ("PATH: must be
// ..."), of the question or storage, or of the plan (empty when answered);
// `stage` ("project", "question" or "plan": which refused); when answered
// `text` and `json`, the command line's reports, and with `html` also the
// HTML report; with `recordingsText` (a recordings CSV file's text, for
// check; empty for none) the check holds what the recorders wrote against
// the plan ("recordings" names the stage of its reader's refusal);
// HTML report as `html` (else an empty text); `confidenceText`
// (ConfidenceFrom; "" for none) sizes at a confidence, as the command line's
// --confidence does; `project` is the project as the planner writes its file
// (empty when it cannot be read).
val PlanProject(const std::string& text, const std::string& question,
                const std::string& storageKind, const std::string& storageText, bool binary,
                bool html, const std::string& recordingsText, const std::string& confidenceText) {
  val out = val::object();
  const auto refuse = [&](const std::string& message, const char* stage) {
    out.set("error", message);
    out.set("stage", std::string(stage));
    return out;
  };
  const plan::Expected<plan::Project> project = plan::ReadProject(text);
  if (!project) {
    out.set("project", std::string());
    return refuse(project.error().message, "project");
  }
  out.set("project", plan::WriteProject(*project));
  const std::optional<plan::Question> asked = plan::FromKey<plan::Question>(question);
  if (!asked) {
    return refuse("unknown question " + dravelin::text::Quoted(question) + "; the questions are " +
                      plan::KeyList<plan::Question>("and", false),
                  "question");
  }
  const plan::Expected<plan::StorageChoice> storage = StorageFrom(storageKind, storageText);
  if (!storage) {
    return refuse(storage.error().message, "question");
  }
  const plan::Expected<std::optional<double>> confidence = ConfidenceFrom(confidenceText);
  if (!confidence) {
    return refuse(confidence.error().message, "question");
  }
  std::optional<plan::Recordings> recordings;
  if (!recordingsText.empty() && *asked == plan::Question::kCheck) {
    std::istringstream in(recordingsText);
    auto read = plan::ReadRecordingsCsv(in);
    if (!read) {
      const std::string& message = read.error().message;
      std::string shown = "recordings, line ";
      shown += message;
      return refuse(!message.empty() && message[0] >= '0' && message[0] <= '9'
                        ? shown
                        : "recordings: " + message,
                    "recordings");
    }
    recordings = std::move(read).value();
  }
  const plan::Expected<plan::Plan> answer =
      recordings ? plan::CheckRecordings(*project, *storage, *recordings)
                 : plan::Ask(*project, *asked, *storage,
                             plan::AskOptions{.confidence_percent = *confidence});
  if (!answer) {
    return refuse(answer.error().message,
                  answer.error().kind == plan::ErrorKind::kStorageChoice ? "question" : "plan");
  }
  const report::ReportOptions options{.binary = binary};
  out.set("error", std::string());
  out.set("text", report::TextReport(*answer, options));
  out.set("json", report::JsonReport(*answer, options));
  out.set("html", html ? report::HtmlReport(*answer, options) : std::string());
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(dravelin) {
  emscripten::function("calcLayout", &CalcLayout);
  emscripten::function("calcWindow", &CalcWindow);
  emscripten::function("planNames", &PlanNames);
  emscripten::function("planProject", &PlanProject);
  emscripten::class_<WebCalculator>("Calculator")
      .constructor<val>()
      .function("init", &WebCalculator::Init)
      .function("calculate", &WebCalculator::Calculate)
      .function("modeClicked", &WebCalculator::ModeClicked)
      .function("fieldEntered", &WebCalculator::FieldEntered)
      .function("mode", &WebCalculator::Mode);
}
