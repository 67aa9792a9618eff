// One OK command of the form logic (CCalcForm::OnCalculate: save, calculate,
// load, read back) on a window that keeps its controls' state in plain arrays
// and records nothing, so that the figure is the form's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bench/goals.h"
#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/form_window.h"
#include "form/value_exchange.h"
#include "text/value_text.h"

using dravelin::text::kFieldTextLimit;

namespace {

// The calculator window's state: the mode radios, the value fields' texts
// and which input fields are bound. Every operation succeeds.
class PlainWindow final : public IFormWindow {
 public:
  void SetFieldReadOnly(int, bool) override {}

  WindowStatus GetFieldText(int id, std::span<char16_t> text, std::size_t& length) override {
    const Field& field = m_fields[Index(id)];
    length = std::min(field.length, text.size());
    std::copy_n(field.text, length, text.begin());
    return WindowStatus::Ok;
  }

  WindowStatus SetFieldText(int id, std::u16string_view text) override {
    Field& field = m_fields[Index(id)];
    field.length = std::min(text.size(), kFieldTextLimit);
    std::copy_n(text.begin(), field.length, field.text);
    return WindowStatus::Ok;
  }

  WindowStatus IsRadioChecked(int id, bool& checked) override {
    checked = m_checked[static_cast<std::size_t>(id - IDC_MODE_SIZE)];
    return WindowStatus::Ok;
  }

  WindowStatus SetRadioChecked(int id, bool checked) override {
    m_checked[static_cast<std::size_t>(id - IDC_MODE_SIZE)] = checked;
    return WindowStatus::Ok;
  }

  WindowStatus GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) override {
    count = 0;
    for (int id = firstId; id <= IDC_MODE_BITRATE && count < radios.size(); ++id) {
      radios[count++] = id;
    }
    return WindowStatus::Ok;
  }

  bool IsFieldBound(int id) const override { return m_bound[Index(id)]; }

  WindowStatus BindField(int id) override {
    m_bound[Index(id)] = true;
    return WindowStatus::Ok;
  }

  void FocusField(int) override {}
  void ShowWarning(std::u16string_view) override { ++m_warnings; }

  bool HoldNotifications(bool hold) override {
    const bool was = m_held;
    m_held = hold;
    return was;
  }

  int Warnings() const { return m_warnings; }

 private:
  struct Field {
    char16_t text[kFieldTextLimit] = {};
    std::size_t length = 0;
  };

  static std::size_t Index(int id) { return static_cast<std::size_t>(id - kFirstValueId); }

  Field m_fields[kValueCount];
  bool m_bound[kValueCount] = {};
  bool m_checked[3] = {true, false, false};
  bool m_held = false;
  int m_warnings = 0;
};

// The size mode over a week and a half day of eight channels at 1,536 Kbps,
// the duration taken from the Day field: the fields are loaded and the first
// OK has shown the results, so each measured OK reads fourteen texts twice
// and finds every result already on screen.
void BM_CalcFormOk(benchmark::State& state) {
  CCalcValues values;
  values.m_fBitrate = 1536.0f;
  values.m_fDays = 7.0f;
  values.m_fHours = 12.0f;
  values.m_fMinutes = 30.0f;
  values.m_fChannels = 8.0f;
  PlainWindow window;
  CCalcForm form(values, window);
  if (!ExchangeValues(values, window, false)) {
    state.SkipWithError("the first load failed");
    return;
  }
  form.OnInitForm();
  form.OnFieldEntered(IDC_DAYS);
  form.OnCalculate();
  for (auto _ : state) {
    form.OnCalculate();
    benchmark::ClobberMemory();
  }
  if (window.Warnings() != 0 || values.m_fHdd[0] == 0.0f) {
    state.SkipWithError("the OK command did not calculate");
  }
}
BENCHMARK(BM_CalcFormOk);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      [](GoalReporter& goals) { goals.AddTime("BM_CalcFormOk", 1000); });
}
