#pragma once

#include "core/calc_values.h"
#include "form/form_window.h"

// The input fields, IDC_BITRATE to IDC_CHANNELS: the fields that the
// exchange binds to the window's objects for them. The result fields
// (IDC_HDD_160G to IDC_HDD_1000G) are never bound.
inline constexpr int kFirstBoundId = IDC_BITRATE;
inline constexpr int kLastBoundId = IDC_CHANNELS;
inline constexpr int kBoundCount = kLastBoundId - kFirstBoundId + 1;

// Message texts of the exchange.
inline constexpr std::u16string_view kEnterNumberMessage = u"Enter a number.";
inline constexpr std::u16string_view kUnsupportedOperationMessage =
    u"Attempted an unsupported operation.";
inline constexpr std::u16string_view kOutOfMemoryMessage = u"Out of memory.";
inline constexpr std::u16string_view kInternalErrorMessage = u"Internal application error.";

// Runs one exchange between `values` and the window's controls: the radio
// group into/from m_nMode, the bindings of the input fields (kFirstBoundId
// to kLastBoundId), then the texts of the fields IDC_BITRATE to
// IDC_HDD_1000G in ascending order.
//
// save == true reads the controls into the record; the first text that
// ParseValue rejects shows "Enter a number.", focuses that field with its
// text selected and ends the exchange: earlier items keep what they stored,
// that field and later ones keep their old values. save == false writes the
// record into the controls, touching a field only when its text differs.
// The window's control notifications are held for the whole exchange, and
// the hold in force before is put back however it ends. An internal failure
// of the window ends the exchange after one message box: a WindowStatus
// other than Ok shows its own text, and an exception thrown by a window
// operation is caught, std::bad_alloc showing kOutOfMemoryMessage and any
// other kInternalErrorMessage (only exceptions from HoldNotifications and
// ShowWarning pass through). Returns true when every item was carried out.
// Never touches m_nTimeSource or m_nSizeSource.
bool ExchangeValues(CCalcValues& values, IFormWindow& window, bool save);
