/*
 * Drives the calculator form through a fake window and checks both the window calls it makes and
 * the record it leaves behind. A typical test opens a FakeCalculator, performs some user actions,
 * clears the recorded events, performs one more action and compares what that action alone caused.
 * The comparisons cover the window's texts, read-only flags and focus, the record's values, mode
 * and sources, and the order of save and load exchanges. Read-only flags are written as strings of
 * 'e' and 'r': States builds them from the window, Switches turns them into expected events.
 * Injected faults and a removed control exercise the failure paths.
 */
#include "form/calc_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "form/value_exchange.h"
#include "tests/form/fake_window.h"
#include "text/value_text.h"

using dravelin::text::FormatValue;
using dravelin::text::ParseValue;

namespace {

using Events = std::vector<FakeEvent>;
using Texts = std::vector<std::u16string>;

// One action of the user on the window.
struct Action {
  // The kind decides which of the other two members Perform reads: Type uses both, Ok uses
  // neither, and the rest use only arg.
  enum Kind { Click, Tab, ShiftTab, Radio, Type, Ok } kind;
  int arg = 0;  // the control, or the number of Tab moves
  // A view, not a copy, so the text must outlive the action; the tables pass string literals,
  // which do.
  std::u16string_view text;
};

Action Click(int id) {
  return {Action::Click, id, {}};
}
Action Tab(int moves = 1) {
  return {Action::Tab, moves, {}};
}
Action ShiftTab(int moves = 1) {
  return {Action::ShiftTab, moves, {}};
}
Action Radio(int id) {
  return {Action::Radio, id, {}};
}
// Clicks field `id` and types `text` over its text.
Action Type(int id, std::u16string_view text) {
  return {Action::Type, id, text};
}
Action Ok() {
  return {Action::Ok, 0, {}};
}

// Runs the actions in order against one calculator, so each starts from the state the previous one
// left. Read-only flags, sources and focus carry over, which lets a table row describe a whole
// session.
void Perform(FakeCalculator& calc, const std::vector<Action>& actions) {
  for (const Action& action : actions) {
    switch (action.kind) {
      case Action::Click:
        calc.ClickField(action.arg);
        break;
      case Action::Tab:
        calc.PressTab(action.arg);
        break;
      case Action::ShiftTab:
        calc.PressShiftTab(action.arg);
        break;
      case Action::Radio:
        calc.ClickRadio(action.arg);
        break;
      case Action::Type:
        // TypeInto clicks the field first, which may make it editable, and returns false if it
        // stays read-only. A table row that types into a field its mode keeps locked therefore
        // fails here instead of quietly testing nothing.
        EXPECT_TRUE(calc.TypeInto(action.arg, action.text)) << "field " << action.arg;
        break;
      case Action::Ok:
        calc.PressOk();
        break;
    }
  }
}

// The read-only states of the fields IDC_BITRATE to IDC_HDD_1000G, 'e'
// editable and 'r' read-only, grouped: bitrate, durations, sizes, channels,
// results.
std::string States(const FakeWindow& window) {
  // Builds one letter per field in ascending id order, with a space before the first field of each
  // later group. In RecordSize mode this gives "e eee rr e rrrrrrr": Kbps and the three durations
  // editable, GB and MB read-only, Channel editable, seven results read-only.
  std::string states;
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    if (id == IDC_DAYS || id == IDC_SIZE_GB || id == IDC_CHANNELS || id == IDC_HDD_160G) {
      states += ' ';
    }
    states += window.IsReadOnly(id) ? 'r' : 'e';
  }
  return states;
}

Texts AllTexts(const FakeWindow& window) {
  // The index of a text is its field id minus kFirstValueId; the rejected-field test relies on
  // this when it looks up the text of a field.
  Texts texts;
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    texts.push_back(window.Text(id));
  }
  return texts;
}

// The exchanges recorded, in order: "save" when an exchange reads the
// radios, "load" when it sets them, separated by spaces.
std::string Exchanges(const FakeWindow& window) {
  std::string outline;
  // Set when notifications are put on hold and cleared by the first radio call after it, so the
  // several radio calls of one exchange add a single word. An exchange that fails before it
  // touches a radio adds none.
  bool started = false;
  for (const FakeEvent& event : window.Events()) {
    if (event.op == FakeOp::HoldNotifications && event.flag) {
      started = true;
    } else if (started &&
               (event.op == FakeOp::IsRadioChecked || event.op == FakeOp::SetRadioChecked)) {
      outline += outline.empty() ? "" : " ";
      outline += event.op == FakeOp::IsRadioChecked ? "save" : "load";
      started = false;
    }
  }
  return outline;
}

// The read-only switches of the fields from `firstId` on, in ascending
// order: 'e' makes a field editable, 'r' read-only.
Events Switches(int firstId, std::string_view states) {
  Events events;
  for (const char state : states) {
    // In a SetFieldReadOnly event the flag means read-only, hence true for 'r'. Switches(IDC_DAYS,
    // "rer") expects three calls: Day read-only, Hour editable, Minute read-only. An empty string
    // expects no call.
    events.push_back({FakeOp::SetFieldReadOnly, firstId++, state == 'r'});
  }
  return events;
}

// The row of each mode: the switches of the fields IDC_BITRATE to
// IDC_SIZE_MB.
const Events kRecordSizeRow = Switches(IDC_BITRATE, "eeeerr");
// The durations are the results of this mode and stay locked, while both sizes are open until the
// user enters one of them.
const Events kRecordTimeRow = Switches(IDC_BITRATE, "errree");
// Only Kbps is locked, because it is the result here; a duration and a size are both inputs.
const Events kBitrateRow = Switches(IDC_BITRATE, "reeeee");

// Widens byte by byte, which is correct for ASCII only. The expected texts are digits, points and
// exponents, so nothing more is needed.
std::u16string Utf16(const char* ascii) {
  return std::u16string(ascii, ascii + std::strlen(ascii));
}

// Compared with the whole message list, so a test using it also fails when the warning is shown
// twice or another message joins it.
const std::vector<std::u16string> kEnterNumberOnce = {std::u16string(kEnterNumberMessage)};

// Opens `calc` as the window does (the first load exchange, then
// OnInitForm) and forgets what it recorded.
void Open(FakeCalculator& calc) {
  // ASSERT_TRUE returns from the enclosing function, so this helper has to return void. Clearing
  // afterwards drops events, messages and notifications but keeps texts, flags, focus and record
  // as opening left them.
  ASSERT_TRUE(calc.Open());
  calc.ClearEvents();
}

// Pins the starting point the other tests build on: the first load writes the record's start
// values to the fields, and OnInitForm then applies the RecordSize row.
TEST(CalcFormTest, AFreshWindowShowsTheStartValuesInRecordSizeMode) {
  FakeCalculator fresh;
  ASSERT_TRUE(fresh.Open());

  // The list of all read-only switches equals one row, so the load exchange itself switched no
  // field. The next check adds that the row comes last.
  EXPECT_EQ(fresh.EventsOf(FakeOp::SetFieldReadOnly), kRecordSizeRow);
  EXPECT_EQ(fresh.LastEvents(kRecordSizeRow.size()), kRecordSizeRow)
      << "OnInitForm runs after the exchange";
  EXPECT_EQ(Exchanges(fresh), "load");

  EXPECT_EQ(States(fresh), "e eee rr e rrrrrrr");
  EXPECT_TRUE(fresh.IsChecked(IDC_MODE_SIZE));
  EXPECT_FALSE(fresh.IsChecked(IDC_MODE_TIME));
  EXPECT_FALSE(fresh.IsChecked(IDC_MODE_BITRATE));
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    // Channel starts at 1 and the other thirteen fields at 0.
    EXPECT_EQ(fresh.Text(id), id == IDC_CHANNELS ? u"1" : u"0") << id;
  }
  EXPECT_EQ(fresh.Focus(), kIdOk);
  EXPECT_EQ(fresh.Values().m_nTimeSource, TimeSource::None);
  EXPECT_EQ(fresh.Values().m_nSizeSource, SizeSource::None);
  EXPECT_TRUE(fresh.Messages().empty());
}

// Sets the record to Bitrate first to show that OnInitForm does not consult the mode: it still
// applies the RecordSize row and leaves the mode alone.
TEST(CalcFormTest, OnInitFormSwitchesAllSixFieldsWhateverTheirStateAndMode) {
  FakeCalculator calc;
  Open(calc);
  calc.Values().m_nMode = CalcMode::Bitrate;
  calc.Form().OnInitForm();
  calc.Form().OnInitForm();
  // Two calls must give twelve switches. The second finds the fields already in the wanted state,
  // so a form that skipped unchanged fields would fail here.
  Events twice = kRecordSizeRow;
  twice.insert(twice.end(), kRecordSizeRow.begin(), kRecordSizeRow.end());
  EXPECT_EQ(calc.Events(), twice);
  EXPECT_EQ(calc.Values().m_nMode, CalcMode::Bitrate);
}

TEST(CalcFormTest, EnteringAFieldSetsItsSourceOnlyInTheModesThatUseItsGroup) {
  // clang-format off
  struct {
    // 0 is RecordSize, 1 RecordTime and 2 Bitrate. RecordSize takes a duration as input,
    // RecordTime a size, and Bitrate both, which is why the size rows of mode 0 and the duration
    // rows of mode 1 expect nothing.
    int mode;
    int id;
    int timeSource;  // afterwards; -9: unchanged
    int sizeSource;
    // Entering a field switches only its own group: three calls for a duration, two for a size.
    // The entered field becomes editable and its neighbours read-only.
    Events switches;
  } cases[] = {
      {0, IDC_DAYS,    1, -9, Switches(IDC_DAYS, "err")},
      {0, IDC_HOURS,   2, -9, Switches(IDC_DAYS, "rer")},
      {0, IDC_MINUTES, 3, -9, Switches(IDC_DAYS, "rre")},
      {0, IDC_SIZE_GB, -9, -9, {}},
      {0, IDC_SIZE_MB, -9, -9, {}},
      {1, IDC_DAYS,    -9, -9, {}},
      {1, IDC_HOURS,   -9, -9, {}},
      {1, IDC_MINUTES, -9, -9, {}},
      {1, IDC_SIZE_GB, -9, 1, Switches(IDC_SIZE_GB, "er")},
      {1, IDC_SIZE_MB, -9, 2, Switches(IDC_SIZE_GB, "re")},
      {2, IDC_DAYS,    1, -9, Switches(IDC_DAYS, "err")},
      {2, IDC_HOURS,   2, -9, Switches(IDC_DAYS, "rer")},
      {2, IDC_MINUTES, 3, -9, Switches(IDC_DAYS, "rre")},
      {2, IDC_SIZE_GB, -9, 1, Switches(IDC_SIZE_GB, "er")},
      {2, IDC_SIZE_MB, -9, 2, Switches(IDC_SIZE_GB, "re")},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", field " + std::to_string(c.id));
    FakeCalculator calc;
    Open(calc);
    CCalcValues& values = calc.Values();
    values.m_nMode = static_cast<CalcMode>(c.mode);
    // 7 is no value the form sets, so an untouched source can be told from one that was set, even
    // one reset to None.
    values.m_nTimeSource = static_cast<TimeSource>(7);
    values.m_nSizeSource = static_cast<SizeSource>(7);
    const CCalcValues before = values;
    const Texts texts = AllTexts(calc);

    // Calls the form directly instead of clicking, so that the fake's own focus and caret changes
    // play no part.
    calc.Form().OnFieldEntered(c.id);

    EXPECT_EQ(calc.Events(), c.switches);
    EXPECT_EQ(static_cast<int>(values.m_nTimeSource), c.timeSource == -9 ? 7 : c.timeSource);
    EXPECT_EQ(static_cast<int>(values.m_nSizeSource), c.sizeSource == -9 ? 7 : c.sizeSource);
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      // Entering a field may change a source but no number, so each value is compared with the
      // copy taken before the call.
      EXPECT_EQ(*FieldValue(values, id), *FieldValue(before, id)) << id;
    }
    EXPECT_EQ(values.m_nMode, before.m_nMode);
    EXPECT_EQ(AllTexts(calc), texts);
  }
}

// Crosses ids the form must ignore with modes it must ignore. Neither the events nor the sources
// are reset inside the loop, so one wrong reaction also fails the iterations after it; the first
// failure in the log is the one to look at.
TEST(CalcFormTest, OtherFieldsAndModesOutsideTheThreeReactToNothing) {
  FakeCalculator calc;
  Open(calc);
  // Ids other than the Day, Hour, Minute, GB and MB fields; in a mode
  // outside the three, those as well.
  std::vector<int> otherIds = {kNoControlId, 0, kIdOk, kIdCancel, 999, IDC_BITRATE};
  for (int id = kFirstModeId; id <= kLastModeId; ++id) {
    otherIds.push_back(id);
  }
  // Runs one past the last field to catch a range check that is off by one.
  for (int id = IDC_CHANNELS; id <= kLastValueId + 1; ++id) {
    otherIds.push_back(id);
  }
  otherIds.push_back(IDC_DAYS + 1000);
  // Covers the three modes, the numbers just below and just above them, and a field id used as a
  // mode, in case the two kinds of number were ever mixed up.
  for (const int mode : {0, 1, 2, -1, 3, IDC_DAYS}) {
    calc.Values().m_nMode = static_cast<CalcMode>(mode);
    std::vector<int> ids = otherIds;
    if (mode < 0 || mode > 2) {
      // Within the three modes these five ids can cause a reaction, so they join the list only
      // when the mode itself is out of range.
      for (int id = IDC_DAYS; id <= IDC_SIZE_MB; ++id) {
        ids.push_back(id);
      }
    }
    for (const int id : ids) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", id " + std::to_string(id));
      calc.Form().OnFieldEntered(id);
      EXPECT_TRUE(calc.Events().empty());
      EXPECT_EQ(calc.Values().m_nTimeSource, TimeSource::None);
      EXPECT_EQ(calc.Values().m_nSizeSource, SizeSource::None);
    }
  }
  EXPECT_EQ(States(calc), "e eee rr e rrrrrrr");
}

// Covers field entry through real user moves instead of direct calls, including entry into a
// read-only field, which is how the user changes the source within a group. Clicking Hour after
// Day, for example, must unlock Hour and lock Day.
TEST(CalcFormTest, ClickAndTabSequencesFromAFreshWindow) {
  // clang-format off
  struct {
    const char* name;
    std::vector<Action> before;
    // Kept apart from the earlier actions because events are cleared between the two; the switches
    // column then describes this action alone.
    Action last;
    const char* states;   // afterwards
    TimeSource time;
    SizeSource size;
    int focus;
    Events switches;      // every call of the last action
  } cases[] = {
      {"click Hour",                        {},                                   Click(IDC_HOURS),   "e rer rr e rrrrrrr", TimeSource::Hours,   SizeSource::None,      IDC_HOURS,    Switches(IDC_DAYS, "rer")},
      {"then read-only Minute",             {Click(IDC_HOURS)},                   Click(IDC_MINUTES), "e rre rr e rrrrrrr", TimeSource::Minutes, SizeSource::None,      IDC_MINUTES,  Switches(IDC_DAYS, "rre")},
      {"Day again while it is the source",  {Click(IDC_DAYS)},                    Click(IDC_DAYS),    "e err rr e rrrrrrr", TimeSource::Days,    SizeSource::None,      IDC_DAYS,     Switches(IDC_DAYS, "err")},
      {"GB in RecordSize",                  {},                                   Click(IDC_SIZE_GB), "e eee rr e rrrrrrr", TimeSource::None,    SizeSource::None,      IDC_SIZE_GB,  {}},
      {"MB in RecordSize",                  {},                                   Click(IDC_SIZE_MB), "e eee rr e rrrrrrr", TimeSource::None,    SizeSource::None,      IDC_SIZE_MB,  {}},
      {"Day in RecordTime",                 {Radio(IDC_MODE_TIME)},               Click(IDC_DAYS),    "e rrr ee e rrrrrrr", TimeSource::None,    SizeSource::None,      IDC_DAYS,     {}},
      {"MB in RecordTime",                  {Radio(IDC_MODE_TIME)},               Click(IDC_SIZE_MB), "e rrr re e rrrrrrr", TimeSource::None,    SizeSource::Megabytes, IDC_SIZE_MB,  Switches(IDC_SIZE_GB, "re")},
      {"Hour in Bitrate after MB",          {Radio(IDC_MODE_TIME), Click(IDC_SIZE_MB), Radio(IDC_MODE_BITRATE)},
                                                                                  Click(IDC_HOURS),   "r rer ee e rrrrrrr", TimeSource::Hours,   SizeSource::Megabytes, IDC_HOURS,    Switches(IDC_DAYS, "rer")},
      {"Hour after an OK that stopped",    {Radio(IDC_MODE_TIME), Click(IDC_SIZE_MB), Radio(IDC_MODE_BITRATE), Ok()},
                                                                                  Click(IDC_HOURS),   "r rer ee e rrrrrrr", TimeSource::Hours,   SizeSource::Megabytes, IDC_HOURS,    Switches(IDC_DAYS, "rer")},
      {"GB in Bitrate",                     {Radio(IDC_MODE_BITRATE)},            Click(IDC_SIZE_GB), "r eee er e rrrrrrr", TimeSource::None,    SizeSource::Gigabytes, IDC_SIZE_GB,  Switches(IDC_SIZE_GB, "er")},
      {"read-only Kbps in Bitrate",         {Radio(IDC_MODE_BITRATE)},            Click(IDC_BITRATE), "r eee ee e rrrrrrr", TimeSource::None,    SizeSource::None,      IDC_BITRATE,  {}},
      {"Channel",                           {},                                   Click(IDC_CHANNELS),"e eee rr e rrrrrrr", TimeSource::None,    SizeSource::None,      IDC_CHANNELS, {}},
      {"a result field",                    {},                                   Click(IDC_HDD_500G),"e eee rr e rrrrrrr", TimeSource::None,    SizeSource::None,      IDC_HDD_500G, {}},
      {"Tab from Kbps into Day",            {Click(IDC_BITRATE)},                 Tab(),              "e err rr e rrrrrrr", TimeSource::Days,    SizeSource::None,      IDC_DAYS,     Switches(IDC_DAYS, "err")},
      {"Tab on into read-only Hour",        {Click(IDC_BITRATE), Tab()},          Tab(),              "e rer rr e rrrrrrr", TimeSource::Hours,   SizeSource::None,      IDC_HOURS,    Switches(IDC_DAYS, "rer")},
      {"Shift+Tab back into Day",           {Click(IDC_BITRATE), Tab(), Tab()},   ShiftTab(),         "e err rr e rrrrrrr", TimeSource::Days,    SizeSource::None,      IDC_DAYS,     Switches(IDC_DAYS, "err")},
      {"Tab held from Kbps to Minute",      {Click(IDC_BITRATE)},                 Tab(3),             "e rre rr e rrrrrrr", TimeSource::Minutes, SizeSource::None,      IDC_MINUTES,  Switches(IDC_DAYS, "rre")},
      {"Tab from Minute into GB",           {Click(IDC_MINUTES)},                 Tab(),              "e rre rr e rrrrrrr", TimeSource::Minutes, SizeSource::None,      IDC_SIZE_GB,  {}},
      {"Tab from MB into Channel",          {Radio(IDC_MODE_TIME), Click(IDC_SIZE_MB)},
                                                                                  Tab(),              "e rrr re e rrrrrrr", TimeSource::None,    SizeSource::Megabytes, IDC_CHANNELS, {}},
      {"Shift+Tab from Channel into MB",    {Radio(IDC_MODE_BITRATE), Click(IDC_CHANNELS)},
                                                                                  ShiftTab(),         "r eee re e rrrrrrr", TimeSource::None,    SizeSource::Megabytes, IDC_SIZE_MB,  Switches(IDC_SIZE_GB, "re")},
      {"Tab from OK into Cancel",           {},                                   Tab(),              "e eee rr e rrrrrrr", TimeSource::None,    SizeSource::None,      kIdCancel,    {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCalculator calc;
    Open(calc);
    Perform(calc, c.before);
    // Without this the switches made by the preparing actions would count as calls of the last
    // one.
    calc.ClearEvents();
    const Texts texts = AllTexts(calc);

    Perform(calc, {c.last});

    EXPECT_EQ(States(calc), c.states);
    EXPECT_EQ(calc.Values().m_nTimeSource, c.time);
    EXPECT_EQ(calc.Values().m_nSizeSource, c.size);
    EXPECT_EQ(calc.Focus(), c.focus);
    // Compares all events, not only the switches. For the held Tab from Kbps to Minute it expects
    // just the three calls for Minute, so passing over Day and Hour must not enter them.
    EXPECT_EQ(calc.Events(), c.switches);
    EXPECT_EQ(AllTexts(calc), texts) << "entering a field changes no text";
    EXPECT_TRUE(calc.Messages().empty());
  }
}

// A mode click saves the window into the record first and applies the new mode's row afterwards.
// The whole row is applied, so locks left by an earlier field entry disappear: after a click on
// Hour the durations go from "rer" back to "eee", yet the source stays Hours.
TEST(CalcFormTest, AModeClickReadsTheModeThenAppliesItsWholeRow) {
  // clang-format off
  struct {
    const char* name;
    std::vector<Action> before;
    int radio;
    const char* states;
    TimeSource time;
    SizeSource size;
    Events switches;
  } cases[] = {
      {"RecordTime from the start",       {},                                     IDC_MODE_TIME,    "e rrr ee e rrrrrrr", TimeSource::None,  SizeSource::None,      kRecordTimeRow},
      {"Bitrate from the start",          {},                                     IDC_MODE_BITRATE, "r eee ee e rrrrrrr", TimeSource::None,  SizeSource::None,      kBitrateRow},
      {"RecordSize again after Hour",     {Click(IDC_HOURS)},                     IDC_MODE_SIZE,    "e eee rr e rrrrrrr", TimeSource::Hours, SizeSource::None,      kRecordSizeRow},
      {"Bitrate after MB in RecordTime",  {Radio(IDC_MODE_TIME), Click(IDC_SIZE_MB)}, IDC_MODE_BITRATE, "r eee ee e rrrrrrr", TimeSource::None, SizeSource::Megabytes, kBitrateRow},
      {"RecordTime with both sources",    {Radio(IDC_MODE_BITRATE), Click(IDC_MINUTES), Click(IDC_SIZE_GB)},
                                                                                  IDC_MODE_TIME,    "e rrr ee e rrrrrrr", TimeSource::Minutes, SizeSource::Gigabytes, kRecordTimeRow},
      {"RecordSize with both sources",    {Radio(IDC_MODE_BITRATE), Click(IDC_DAYS), Click(IDC_SIZE_MB)},
                                                                                  IDC_MODE_SIZE,    "e eee rr e rrrrrrr", TimeSource::Days,  SizeSource::Megabytes, kRecordSizeRow},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCalculator calc;
    Open(calc);
    Perform(calc, c.before);
    // Channel is editable in all three modes and belongs to no source group, so it can be typed
    // into here without disturbing the row under test. The record learns of the 4 only through the
    // exchange.
    ASSERT_TRUE(calc.TypeInto(IDC_CHANNELS, u"4"));
    calc.ClearEvents();

    calc.ClickRadio(c.radio);

    // The radio ids follow one another in the order of the mode values, so the offset from the
    // first radio is the mode.
    EXPECT_EQ(static_cast<int>(calc.Values().m_nMode), c.radio - IDC_MODE_SIZE);
    EXPECT_EQ(calc.Values().m_fChannels, 4.0f) << "the exchange read the fields too";
    EXPECT_EQ(States(calc), c.states);
    EXPECT_EQ(calc.Values().m_nTimeSource, c.time);
    EXPECT_EQ(calc.Values().m_nSizeSource, c.size);
    EXPECT_EQ(Exchanges(calc), "save");
    EXPECT_EQ(calc.EventsOf(FakeOp::SetFieldReadOnly), c.switches);
    EXPECT_EQ(calc.LastEvents(c.switches.size()), c.switches)
        << "the row is applied after the exchange";
    // A mode click only reads; a text written here would overwrite what the user typed.
    EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldText).empty());
  }
}

// The radios are read before the fields, so the new mode is already in the record when Channel is
// rejected. The form must then apply the row all the same, or the locks would no longer match the
// checked radio.
TEST(CalcFormTest, AModeClickAfterARejectedFieldStillAppliesTheNewMode) {
  FakeCalculator calc;
  Open(calc);
  ASSERT_TRUE(calc.TypeInto(IDC_CHANNELS, u"four"));
  // Moves the focus away from Channel, where typing left it. Only then does finding it there again
  // show that the exchange moved it.
  calc.SetFocus(kIdOk);
  const Texts texts = AllTexts(calc);
  calc.ClearEvents();

  calc.ClickRadio(IDC_MODE_BITRATE);

  EXPECT_EQ(calc.Messages(), kEnterNumberOnce);
  EXPECT_TRUE(calc.HasFocusWithTextSelected(IDC_CHANNELS));
  EXPECT_EQ(calc.Values().m_nMode, CalcMode::Bitrate);
  // A rejected text leaves the old value in the record, here the start value 1.
  EXPECT_EQ(calc.Values().m_fChannels, 1.0f);
  EXPECT_EQ(States(calc), "r eee ee e rrrrrrr");
  EXPECT_EQ(AllTexts(calc), texts);
  EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldText).empty());
  EXPECT_EQ(calc.Values().m_nTimeSource, TimeSource::None) << "the focus step enters nothing";
}

TEST(CalcFormTest, AModeOutsideTheThreeSwitchesNothingAndOkOnlyReadsBack) {
  FakeCalculator calc;
  Open(calc);
  for (int id = kFirstModeId; id <= kLastModeId; ++id) {
    // Unchecks the radio behind the form's back, with no click handler run. With no radio checked,
    // the next exchange reads the mode as -1.
    calc.SetChecked(id, false);
  }
  ASSERT_TRUE(calc.TypeInto(IDC_BITRATE, u"512"));
  // The record still says RecordSize at this point, since no exchange has read the radios yet.
  // Typing into Day therefore still makes it the time source, which explains the "err" group
  // expected below.
  ASSERT_TRUE(calc.TypeInto(IDC_DAYS, u"30"));
  calc.ClearEvents();

  // Called directly because ClickRadio would check a radio and so give a valid mode again.
  calc.Form().OnModeClicked();
  EXPECT_EQ(static_cast<int>(calc.Values().m_nMode), -1);
  EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldReadOnly).empty());
  EXPECT_EQ(States(calc), "e err rr e rrrrrrr");

  calc.ClearEvents();
  const Texts texts = AllTexts(calc);
  // A value that exists only in the record. If OK reads the fields back, the text "0" of the MB
  // field replaces it; if OK did nothing, 99 would remain.
  calc.Values().m_fSizeMB = 99.0f;
  calc.PressOk();
  // One save only: a mode outside the three skips the usual first exchange, the calculation and
  // the load, and leaves just the read-back.
  EXPECT_EQ(Exchanges(calc), "save");
  EXPECT_EQ(AllTexts(calc), texts);
  EXPECT_EQ(static_cast<int>(calc.Values().m_nMode), -1);
  EXPECT_EQ(calc.Values().m_fSizeMB, 0.0f) << "read back from the field";
  EXPECT_TRUE(calc.Messages().empty());

  // A bad text: the read-back reports it once.
  ASSERT_TRUE(calc.TypeInto(IDC_CHANNELS, u"x"));
  calc.ClearEvents();
  calc.PressOk();
  EXPECT_EQ(Exchanges(calc), "save");
  EXPECT_EQ(calc.Messages(), kEnterNumberOnce);
  EXPECT_TRUE(calc.HasFocusWithTextSelected(IDC_CHANNELS));
}

// Here the radios are intact and only the record's mode is wrong. OK decides by the record before
// it reads the window, so this press does not calculate; its read-back restores RecordSize from
// the radios, and a later press finds a valid mode.
TEST(CalcFormTest, AModeSetOutsideTheThreeInTheRecordMakesOkOnlyReadBack) {
  FakeCalculator calc;
  Open(calc);
  calc.Values().m_nMode = static_cast<CalcMode>(3);
  calc.Values().m_fSizeMB = 99.0f;
  calc.PressOk();
  EXPECT_EQ(Exchanges(calc), "save");
  EXPECT_EQ(calc.Values().m_fSizeMB, 0.0f);
  EXPECT_EQ(calc.Values().m_nMode, CalcMode::RecordSize) << "read again from the radios";
  EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldText).empty());
}

// The text one field must show after OK. A table row lists only the fields that matter to it; the
// loops after the row cover the others in a general way.
struct Shown {
  int id;
  const char* text;
};

// Follows full calculations from typed text to shown text. In the first row 512 Kbps times 4
// channels is 256 KB per second; 30 days are 2,592,000 seconds, giving 663,552,000 KB, or 648,000
// MB, or 632.8125 GB, shown with six digits as 632.813. Divided by 160 that gives the 3.95508 of
// the first disk field.
TEST(CalcFormTest, OkCalculatesTheModeAndShowsTheResults) {
  // clang-format off
  struct {
    const char* name;
    // Typing clicks the field first, so it also selects the source: typing 720 into Hour makes
    // Hours the time source without a separate Click. Order matters where two fields of one group
    // are typed, as the last one entered becomes the source.
    std::vector<Action> actions;
    // Texts have at most six significant digits. 648000 still fits in plain form, while 1024000
    // needs seven digits and appears as 1.024e+006, with a three-digit exponent.
    std::vector<Shown> shown;
  } cases[] = {
      {"record size from days (30 days, 512 Kbps, 4 channels)",
       {Click(IDC_DAYS), Type(IDC_DAYS, u"30"), Type(IDC_BITRATE, u"512"), Type(IDC_CHANNELS, u"4")},
       {{IDC_BITRATE, "512"}, {IDC_DAYS, "30"}, {IDC_HOURS, "0"}, {IDC_MINUTES, "0"}, {IDC_SIZE_GB, "632.813"},
        {IDC_SIZE_MB, "648000"}, {IDC_CHANNELS, "4"}, {IDC_HDD_160G, "3.95508"}, {IDC_HDD_250G, "2.53125"}, {IDC_HDD_320G, "1.97754"},
        {IDC_HDD_400G, "1.58203"}, {IDC_HDD_500G, "1.26563"}, {IDC_HDD_750G, "0.84375"}, {IDC_HDD_1000G, "0.632813"}}},
      {"record size from hours",
       {Type(IDC_HOURS, u"720"), Type(IDC_BITRATE, u"512"), Type(IDC_CHANNELS, u"4")},
       {{IDC_HOURS, "720"}, {IDC_SIZE_GB, "632.813"}, {IDC_SIZE_MB, "648000"}, {IDC_HDD_160G, "3.95508"}}},
      {"record size from minutes, typed as 512.0",
       {Type(IDC_MINUTES, u"43200"), Type(IDC_BITRATE, u"512.0"), Type(IDC_CHANNELS, u"4")},
       {{IDC_BITRATE, "512"}, {IDC_MINUTES, "43200"}, {IDC_SIZE_GB, "632.813"}, {IDC_SIZE_MB, "648000"}, {IDC_HDD_160G, "3.95508"}}},
      {"record size without a time source",
       {Type(IDC_BITRATE, u"512"), Type(IDC_CHANNELS, u"4")},
       {{IDC_SIZE_GB, "0"}, {IDC_SIZE_MB, "0"}, {IDC_HDD_160G, "0"}}},
      {"record time from GB",
       {Radio(IDC_MODE_TIME), Type(IDC_SIZE_GB, u"1000"), Type(IDC_BITRATE, u"512"), Type(IDC_CHANNELS, u"4")},
       {{IDC_DAYS, "47.4074"}, {IDC_HOURS, "1137.78"}, {IDC_MINUTES, "68266.7"}, {IDC_SIZE_GB, "1000"}, {IDC_SIZE_MB, "0"},
        {IDC_HDD_160G, "6.25"}, {IDC_HDD_250G, "4"}, {IDC_HDD_320G, "3.125"}, {IDC_HDD_400G, "2.5"}, {IDC_HDD_500G, "2"},
        {IDC_HDD_750G, "1.33333"}, {IDC_HDD_1000G, "1"}}},
      {"record time from MB",
       {Radio(IDC_MODE_TIME), Type(IDC_SIZE_MB, u"1024000"), Type(IDC_BITRATE, u"512"), Type(IDC_CHANNELS, u"4")},
       {{IDC_DAYS, "47.4074"}, {IDC_HOURS, "1137.78"}, {IDC_MINUTES, "68266.7"}, {IDC_SIZE_GB, "0"}, {IDC_SIZE_MB, "1.024e+006"},
        {IDC_HDD_160G, "6.25"}}},
      {"bitrate from GB and days",
       {Radio(IDC_MODE_BITRATE), Type(IDC_SIZE_GB, u"1000"), Type(IDC_DAYS, u"30"), Type(IDC_CHANNELS, u"4")},
       {{IDC_BITRATE, "809.086"}, {IDC_DAYS, "30"}, {IDC_SIZE_GB, "1000"}, {IDC_HDD_160G, "6.25"}, {IDC_HDD_750G, "1.33333"}}},
      {"bitrate from MB and hours",
       {Radio(IDC_MODE_BITRATE), Type(IDC_SIZE_MB, u"512000"), Type(IDC_HOURS, u"168"), Type(IDC_CHANNELS, u"16")},
       {{IDC_BITRATE, "433.439"}, {IDC_HDD_160G, "3.125"}, {IDC_HDD_250G, "2"}, {IDC_HDD_320G, "1.5625"}, {IDC_HDD_400G, "1.25"},
        {IDC_HDD_500G, "1"}, {IDC_HDD_750G, "0.666667"}, {IDC_HDD_1000G, "0.5"}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCalculator calc;
    Open(calc);
    Perform(calc, c.actions);
    // Flags, sources and focus are taken just before OK, because a calculation may change the
    // values but none of these.
    const std::string states = States(calc);
    const TimeSource time = calc.Values().m_nTimeSource;
    const SizeSource size = calc.Values().m_nSizeSource;
    const int focus = calc.Focus();
    calc.ClearEvents();

    calc.PressOk();

    // The first save brings the typed texts into the record, the load shows the results, and the
    // last save reads the shown texts back into the record.
    EXPECT_EQ(Exchanges(calc), "save load save");
    for (const Shown& shown : c.shown) {
      EXPECT_EQ(calc.Text(shown.id), Utf16(shown.text)) << shown.id;
    }
    // Every field shows its value, and the record holds what the texts give.
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      // This check and the next work in opposite directions: the text is the formatted record
      // value, and the record value is the parsed text. Both hold only if the record was replaced
      // by the rounded value on screen.
      EXPECT_EQ(calc.Text(id), FormatValue(*FieldValue(calc.Values(), id))) << id;
      EXPECT_EQ(*FieldValue(calc.Values(), id), ParseValue(calc.Text(id)).value()) << id;
    }
    EXPECT_TRUE(calc.Messages().empty());
    EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldReadOnly).empty());
    EXPECT_EQ(States(calc), states);
    EXPECT_EQ(calc.Values().m_nTimeSource, time);
    EXPECT_EQ(calc.Values().m_nSizeSource, size);
    EXPECT_EQ(calc.Focus(), focus);
    // The load writes all texts while notifications are on hold. A notification delivered here
    // would mean a text was set outside the hold.
    EXPECT_TRUE(calc.DeliveredNotifications().empty());
  }
}

// 632.8125 has an exact float value, so the rounding is visible: the field shows 632.813, the
// read-back parses it, and the record ends up with 632.813 instead of the calculated number.
TEST(CalcFormTest, AfterOkTheRecordHoldsTheShownValuesNotTheFullResults) {
  FakeCalculator calc;
  Open(calc);
  Perform(calc, {Click(IDC_DAYS), Type(IDC_DAYS, u"30"), Type(IDC_BITRATE, u"512"),
                 Type(IDC_CHANNELS, u"4")});
  calc.PressOk();
  EXPECT_EQ(calc.Values().m_fSizeGB, 632.813f);
  EXPECT_NE(calc.Values().m_fSizeGB, 632.8125f);
  EXPECT_EQ(calc.Values().m_fHdd[0], 3.95508f);
  EXPECT_EQ(calc.Values().m_fSizeMB, 648000.0f);

  // A second OK on the shown values changes no text.
  calc.ClearEvents();
  // The second press calculates from 30 days, 512 Kbps and 4 channels again, not from the rounded
  // size, so the rounding does not build up.
  calc.PressOk();
  EXPECT_EQ(Exchanges(calc), "save load save");
  EXPECT_EQ(calc.Text(IDC_SIZE_GB), u"632.813");
}

// Each row lacks an input the calculation cannot do without: no duration chosen, zero channels to
// divide among, or a bitrate of zero that would never fill the disk. The form shows no warning for
// these; it skips the load and keeps the texts.
TEST(CalcFormTest, ACalculationThatStopsChangesNoTextAndIsReadBack) {
  // clang-format off
  struct {
    const char* name;
    std::vector<Action> actions;
  } cases[] = {
      {"bitrate without a time source", {Radio(IDC_MODE_TIME), Click(IDC_SIZE_MB), Radio(IDC_MODE_BITRATE), Type(IDC_SIZE_MB, u"1024000"), Type(IDC_CHANNELS, u"4")}},
      {"bitrate with zero channels",    {Radio(IDC_MODE_BITRATE), Type(IDC_SIZE_GB, u"1000"), Type(IDC_DAYS, u"30"), Type(IDC_CHANNELS, u"0")}},
      {"record time with zero bitrate", {Radio(IDC_MODE_TIME), Type(IDC_SIZE_GB, u"1000"), Type(IDC_CHANNELS, u"4")}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCalculator calc;
    Open(calc);
    Perform(calc, c.actions);
    const Texts texts = AllTexts(calc);
    calc.ClearEvents();

    calc.PressOk();

    // The second save directly follows the first because there is no result to load. It still has
    // to run, since the stopped calculation may already have changed the record.
    EXPECT_EQ(Exchanges(calc), "save save");
    EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldText).empty());
    EXPECT_EQ(AllTexts(calc), texts);
    EXPECT_TRUE(calc.Messages().empty());
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      EXPECT_EQ(*FieldValue(calc.Values(), id), ParseValue(calc.Text(id)).value())
          << id << ": the disk counts the calculation wrote are read back from the fields";
    }
  }
}

// A text that is no number ends OK in the first exchange, whichever field holds it. In the last
// row MB is rejected although GB is the chosen size source, because the exchange reads every field
// and not just the ones the mode needs.
TEST(CalcFormTest, ARejectedFieldEndsOkBeforeTheCalculation) {
  // clang-format off
  struct {
    const char* name;
    std::vector<Action> actions;
    int badId;
  } cases[] = {
      {"RecordSize, Kbps not a number",
       {Click(IDC_DAYS), Type(IDC_DAYS, u"30"), Type(IDC_CHANNELS, u"4"), Type(IDC_BITRATE, u"abc")}, IDC_BITRATE},
      {"RecordTime, Kbps not a number",
       {Radio(IDC_MODE_TIME), Click(IDC_SIZE_GB), Type(IDC_SIZE_GB, u"100"), Type(IDC_BITRATE, u"abc")}, IDC_BITRATE},
      {"RecordSize, Channel not a number",
       {Type(IDC_DAYS, u"30"), Type(IDC_BITRATE, u"512"), Type(IDC_CHANNELS, u"x4")}, IDC_CHANNELS},
      {"Bitrate, Day not a number",
       {Radio(IDC_MODE_BITRATE), Type(IDC_SIZE_GB, u"1000"), Type(IDC_CHANNELS, u"4"), Type(IDC_DAYS, u"")}, IDC_DAYS},
      {"RecordTime, MB not a number",
       {Radio(IDC_MODE_TIME), Type(IDC_BITRATE, u"512"), Type(IDC_SIZE_MB, u"-"), Type(IDC_SIZE_GB, u"1000")}, IDC_SIZE_MB},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCalculator calc;
    Open(calc);
    Perform(calc, c.actions);
    // Typing left the focus on the last field, in several rows the bad one. Moving it to OK makes
    // the later focus check meaningful.
    calc.SetFocus(kIdOk);
    const Texts texts = AllTexts(calc);
    const std::string states = States(calc);
    const CCalcValues before = calc.Values();
    calc.ClearEvents();

    calc.PressOk();

    EXPECT_EQ(calc.Messages(), kEnterNumberOnce);
    EXPECT_EQ(Exchanges(calc), "save") << "no calculation, no load, no read-back";
    // The release of the hold must be the very last event, after the warning and the focus change,
    // so that nothing follows it and the window is not left silent.
    EXPECT_EQ(calc.Events().back(), (FakeEvent{FakeOp::HoldNotifications, 0, false}));
    EXPECT_TRUE(calc.HasFocusWithTextSelected(c.badId));
    EXPECT_EQ(AllTexts(calc), texts);
    EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldText).empty());
    EXPECT_EQ(States(calc), states);
    const CCalcValues& values = calc.Values();
    EXPECT_EQ(values.m_nMode, before.m_nMode);
    EXPECT_EQ(values.m_nTimeSource, before.m_nTimeSource);
    EXPECT_EQ(values.m_nSizeSource, before.m_nSizeSource);
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      // Fields are read in ascending id order and reading stops at the bad one. Lower ids have new
      // values, while the bad field and the ones after it keep the old. In the first row Kbps is
      // bad and comes first, so Day keeps 0 in the record although the window shows 30.
      const float expected =
          id < c.badId ? ParseValue(texts[static_cast<std::size_t>(id - kFirstValueId)]).value()
                       : *FieldValue(before, id);
      EXPECT_EQ(*FieldValue(values, id), expected) << id;
    }
  }
}

TEST(CalcFormTest, ARejectedFieldAfterTheInputsStopsTheCalculationToo) {
  FakeCalculator calc;
  Open(calc);
  // Every input is a number; only a result field (which the user cannot
  // type into) is not. Without the stop, OK would calculate 648000 MB.
  Perform(calc, {Click(IDC_DAYS), Type(IDC_DAYS, u"30"), Type(IDC_BITRATE, u"512"),
                 Type(IDC_CHANNELS, u"4")});
  // SetText ignores the read-only flag and does not run the form, which is the only way for this
  // test to put a bad text into a result field.
  calc.SetText(IDC_HDD_1000G, u"?");
  calc.ClearEvents();

  calc.PressOk();

  EXPECT_EQ(calc.Messages(), kEnterNumberOnce);
  // Day and Channel come before the bad field, so their new values are already stored. MB staying
  // at 0 is what proves that no calculation followed.
  EXPECT_EQ(calc.Values().m_fDays, 30.0f);
  EXPECT_EQ(calc.Values().m_fChannels, 4.0f);
  EXPECT_EQ(calc.Values().m_fSizeMB, 0.0f);
  EXPECT_EQ(calc.Text(IDC_SIZE_MB), u"0");
  EXPECT_TRUE(calc.HasFocusWithTextSelected(IDC_HDD_1000G));
}

// A failure of one window operation, as the window reports it or throws it.
struct WindowFault {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything. All they need
  // arrives as arguments.
  void (*inject)(FakeWindow&, FakeOp, int);
  std::u16string_view message;
};

// Four ways to fail lead to two messages: lack of memory reads the same whether it is returned or
// thrown, and so does any other failure.
const WindowFault kWindowFaults[] = {
    {"status Failed",
     [](FakeWindow& w, FakeOp op, int id) { w.InjectFault(op, id, WindowStatus::Failed); },
     kInternalErrorMessage},
    {"status OutOfMemory",
     [](FakeWindow& w, FakeOp op, int id) { w.InjectFault(op, id, WindowStatus::OutOfMemory); },
     kOutOfMemoryMessage},
    {"std::bad_alloc thrown", [](FakeWindow& w, FakeOp op, int id) { w.InjectBadAlloc(op, id); },
     kOutOfMemoryMessage},
    {"std::runtime_error thrown", [](FakeWindow& w, FakeOp op, int id) { w.InjectThrow(op, id); },
     kInternalErrorMessage},
};

// A failure of the window during the first save ends OK just as a rejected text does, with one
// message and no calculation.
TEST(CalcFormTest, AnInternalFailureInTheFirstExchangeEndsOk) {
  for (const WindowFault& fault : kWindowFaults) {
    SCOPED_TRACE(fault.name);
    FakeCalculator calc;
    Open(calc);
    Perform(calc, {Click(IDC_DAYS), Type(IDC_DAYS, u"30"), Type(IDC_BITRATE, u"512")});
    // GB is read after the durations, so Day must be stored before the failure. The fault is
    // injected after the typing and hits only reads of this one field.
    fault.inject(calc, FakeOp::GetFieldText, IDC_SIZE_GB);
    calc.ClearEvents();

    calc.PressOk();

    EXPECT_EQ(calc.Messages(), std::vector<std::u16string>{std::u16string(fault.message)});
    EXPECT_EQ(Exchanges(calc), "save");
    EXPECT_EQ(calc.Values().m_fDays, 30.0f) << "read before the failure";
    EXPECT_EQ(calc.Values().m_fSizeMB, 0.0f);
    EXPECT_TRUE(calc.EventsOf(FakeOp::SetFieldText).empty());
    // Two of the four faults leave the call by an exception, so the hold has to be released on
    // that path as well as on a normal return.
    EXPECT_FALSE(calc.IsHeld());
  }
}

// Unlike a failed first save, a failed load does not end OK. The record holds full results by then
// while the window shows only some of them, and the read-back makes the record match the window
// again.
TEST(CalcFormTest, AFailedLoadAfterACompletedCalculationIsStillReadBack) {
  for (const WindowFault& fault : kWindowFaults) {
    SCOPED_TRACE(fault.name);
    FakeCalculator calc;
    Open(calc);
    Perform(calc, {Click(IDC_DAYS), Type(IDC_DAYS, u"30"), Type(IDC_BITRATE, u"512"),
                   Type(IDC_CHANNELS, u"4")});
    // Only writing this field fails. Reading it still works, so the read-back can complete and
    // adds no second message.
    fault.inject(calc, FakeOp::SetFieldText, IDC_HDD_160G);
    calc.ClearEvents();

    calc.PressOk();

    EXPECT_EQ(Exchanges(calc), "save load save");
    EXPECT_EQ(calc.Messages(), std::vector<std::u16string>{std::u16string(fault.message)});
    // The load wrote the fields before the failing one and none after it; the
    // read-back then took every field's text into the record.
    EXPECT_EQ(calc.Text(IDC_SIZE_GB), u"632.813");
    EXPECT_EQ(calc.Values().m_fSizeGB, 632.813f);
    for (int id = IDC_HDD_160G; id <= IDC_HDD_1000G; ++id) {
      EXPECT_EQ(calc.Text(id), u"0") << id;
      // The calculation had put a count near 3.96 into the first of these. The text was never
      // written, so the read-back replaces it with the 0 still on screen.
      EXPECT_EQ(*FieldValue(calc.Values(), id), 0.0f) << id;
    }
    EXPECT_FALSE(calc.IsHeld());
  }
}

TEST(CalcFormTest, AFailedFirstExchangeIsReportedByOpen) {
  FakeCalculator broken;
  // Removed before Open, so the very first load meets a missing control. That case has its own
  // message, different from the one for a failed call.
  broken.RemoveControl(IDC_HOURS);
  EXPECT_FALSE(broken.Open());
  EXPECT_EQ(broken.Messages(),
            std::vector<std::u16string>{std::u16string(kUnsupportedOperationMessage)});
}

}  // namespace
