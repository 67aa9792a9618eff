#include "form/value_exchange.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "text/value_text.h"

using dravelin::text::FormatValueTo;
using dravelin::text::kFieldTextLimit;
using dravelin::text::kMaxValueTextLength;
using dravelin::text::ParseValue;

namespace {

// A load compares the field's current text through a buffer of 256 units,
// so at most 255 of them are read.
constexpr std::size_t kCompareTextLimit = 255;

// Room for the radios of the mode group (the window's three, and more).
constexpr std::size_t kGroupCapacity = 16;

// Holds the window's control notifications while it lives, and puts back
// the hold that was in force before, however the exchange ends.
class NotificationHold {
 public:
  explicit NotificationHold(IFormWindow& window)
      : m_window(window), m_wasHeld(window.HoldNotifications(true)) {}
  ~NotificationHold() { m_window.HoldNotifications(m_wasHeld); }

  NotificationHold(const NotificationHold&) = delete;
  NotificationHold& operator=(const NotificationHold&) = delete;

 private:
  IFormWindow& m_window;
  bool m_wasHeld;
};

// The message of an internal failure.
std::u16string_view FailureMessage(WindowStatus status) {
  switch (status) {
    case WindowStatus::MissingControl:
    case WindowStatus::Refused:
      return kUnsupportedOperationMessage;
    case WindowStatus::OutOfMemory:
      return kOutOfMemoryMessage;
    case WindowStatus::Ok:
    case WindowStatus::Failed:
      break;
  }
  return kInternalErrorMessage;
}

// One run of the exchange. Each step returns false when the exchange has to
// stop there, after it has shown its message. An exception thrown by the
// window leaves it; ExchangeValues reports it.
class Exchange {
 public:
  Exchange(CCalcValues& values, IFormWindow& window, bool save)
      : m_values(values), m_window(window), m_save(save) {}

  bool Run() {
    if (!RadioGroup()) {
      return false;
    }
    for (int id = kFirstBoundId; id <= kLastBoundId; ++id) {
      if (!Binding(id)) {
        return false;
      }
    }
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      if (!(m_save ? SaveText(id) : LoadText(id))) {
        return false;
      }
    }
    return true;
  }

 private:
  // True when `status` is Ok; otherwise shows the failure's message.
  bool Check(WindowStatus status) {
    if (status == WindowStatus::Ok) {
      return true;
    }
    m_window.ShowWarning(FailureMessage(status));
    return false;
  }

  // Save: m_nMode becomes the position of the last checked radio of the
  // group, -1 when none is checked. Load: every radio of the group is set,
  // checked exactly at position m_nMode.
  bool RadioGroup() {
    int radios[kGroupCapacity];
    std::size_t count = 0;
    if (!Check(m_window.GetRadioGroup(IDC_MODE_SIZE, radios, count))) {
      return false;
    }
    if (m_save) {
      m_values.m_nMode = static_cast<CalcMode>(-1);
    }
    const auto mode = static_cast<std::int32_t>(m_values.m_nMode);
    for (std::int32_t position = 0; position < static_cast<std::int32_t>(count); ++position) {
      const int id = radios[static_cast<std::size_t>(position)];
      if (m_save) {
        bool checked = false;
        if (!Check(m_window.IsRadioChecked(id, checked))) {
          return false;
        }
        if (checked) {
          m_values.m_nMode = static_cast<CalcMode>(position);
        }
      } else if (!Check(m_window.SetRadioChecked(id, position == mode))) {
        return false;
      }
    }
    return true;
  }

  bool Binding(int id) { return m_window.IsFieldBound(id) || Check(m_window.BindField(id)); }

  bool SaveText(int id) {
    std::size_t length = 0;
    if (!Check(m_window.GetFieldText(id, std::span(m_text, kFieldTextLimit), length))) {
      return false;
    }
    const std::optional<float> value = ParseValue(std::u16string_view(m_text, length));
    if (!value) {
      m_window.ShowWarning(kEnterNumberMessage);
      m_window.FocusField(id);
      return false;
    }
    *FieldValue(m_values, id) = *value;
    return true;
  }

  bool LoadText(int id) {
    char16_t buffer[kMaxValueTextLength];
    const std::size_t length = FormatValueTo(*FieldValue(m_values, id), buffer);
    const std::u16string_view text(buffer, length);
    std::size_t current = 0;
    if (!Check(m_window.GetFieldText(id, std::span(m_text, kCompareTextLimit), current))) {
      return false;
    }
    return std::u16string_view(m_text, current) == text || Check(m_window.SetFieldText(id, text));
  }

  CCalcValues& m_values;
  IFormWindow& m_window;
  const bool m_save;
  char16_t m_text[kFieldTextLimit];  // the text of the current field
};

}  // namespace

bool ExchangeValues(CCalcValues& values, IFormWindow& window, bool save) {
  const NotificationHold hold(window);
  try {
    return Exchange(values, window, save).Run();
  } catch (const std::bad_alloc&) {
    window.ShowWarning(kOutOfMemoryMessage);
    return false;
  } catch (...) {
    window.ShowWarning(kInternalErrorMessage);
    return false;
  }
}
