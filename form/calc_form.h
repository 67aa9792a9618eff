#pragma once

#include "core/calc_values.h"
#include "form/form_window.h"

// The behaviour of the calculator form. Holds references to the window's
// record and to the window, owns neither and keeps no state of its own:
// everything it remembers is in the record (mode and the two sources), and
// the editable state of each field lives in the window alone.
class CCalcForm {
 public:
  CCalcForm(CCalcValues& values, IFormWindow& window) : m_values(values), m_window(window) {}

  CCalcForm(const CCalcForm&) = delete;
  CCalcForm& operator=(const CCalcForm&) = delete;

  // Last step of the window's initialisation, after the first load exchange
  // bound the fields: the Bitrate, Day, Hour and Minute fields editable, the
  // GB and MB fields read-only, whatever their state and the record's mode.
  void OnInitForm();

  // The OK command. Runs a save exchange and, when it succeeds, the current
  // mode's calculation; a completed calculation is shown by a load exchange,
  // and the fields are read back into the record by a last save exchange,
  // whether or not that load succeeded. A first save that fails (a rejected
  // field or an internal failure) ends the command after its one message,
  // so every typed text stays on screen. With a mode outside the three, only
  // the read-back runs.
  void OnCalculate();

  // A click on a mode radio: a save exchange reads the new mode, then the
  // fields IDC_BITRATE to IDC_SIZE_MB are switched by that mode's row (for a
  // mode outside the three, none is). A rejected text does not stop the
  // switch: its message is shown and the mode read before it is applied.
  void OnModeClicked();

  // Field `id` was entered by a left-button press or a Tab key release. In a
  // mode that uses its group, a duration or size field becomes the group's
  // source and its only editable field; any other id or mode changes nothing.
  void OnFieldEntered(int id);

 private:
  CCalcValues& m_values;
  IFormWindow& m_window;
};
