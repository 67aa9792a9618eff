#include "form/value_exchange.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/value_text.h"

namespace {

// A load compares the field's current text through a buffer of 256 units,
// so at most 255 of them are read.
constexpr std::size_t kCompareTextLimit = 255;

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
    m_text.reserve(m_save ? kFieldTextLimit : kCompareTextLimit);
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
    std::vector<int> radios;
    if (!Check(m_window.GetRadioGroup(IDC_MODE_SIZE, radios))) {
      return false;
    }
    if (m_save) {
      m_values.m_nMode = static_cast<CalcMode>(-1);
    }
    const auto mode = static_cast<std::int32_t>(m_values.m_nMode);
    for (std::int32_t position = 0; position < static_cast<std::int32_t>(radios.size());
         ++position) {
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
    if (!Check(m_window.GetFieldText(id, kFieldTextLimit, m_text))) {
      return false;
    }
    const std::optional<float> value = ParseValue(m_text);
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
    if (!Check(m_window.GetFieldText(id, kCompareTextLimit, m_text))) {
      return false;
    }
    return m_text == text || Check(m_window.SetFieldText(id, text));
  }

  CCalcValues& m_values;
  IFormWindow& m_window;
  const bool m_save;
  std::u16string m_text;  // the text of the current field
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
