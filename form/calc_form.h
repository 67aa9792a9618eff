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
  // bound the fields: 1003..1006 editable, 1007 and 1008 read-only.
  void OnInitForm();

  // The OK command. Runs a save exchange and, when it succeeds, the current
  // mode's calculation; a completed calculation is shown by a load exchange,
  // and the fields are read back into the record. A rejected field ends the
  // command after its one message, so every typed text stays on screen.
  void OnCalculate();

  // A click on a mode radio: a save exchange reads the new mode, then the
  // fields 1003..1008 are switched by that mode's row.
  void OnModeClicked();

  // Field `id` was entered by a left-button press or a Tab key release. In a
  // mode that uses its group, a duration or size field becomes the group's
  // source and its only editable field; any other id or mode changes nothing.
  void OnFieldEntered(int id);

 private:
  CCalcValues& m_values;
  IFormWindow& m_window;
};
