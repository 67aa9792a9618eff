/*
 * Runs ExchangeValues in both directions, load (false) from the record to the window and save
 * (true) from the window to the record, and checks the values, the texts and the exact calls that
 * the window saw. The fixture shares one record and one fake window; a test prepares both, runs an
 * exchange and compares the outcome. Bindings are made by the first exchange on a window, so tests
 * of later behaviour call Open first, while the failure tests skip it to let binding faults occur.
 * Table-driven tests assign a new record and window per row, because the fixture lasts for the
 * whole test. Small setup functions supply the changed control lists and the injected faults that
 * the tables name.
 */
#include "form/value_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/form/fake_window.h"
#include "text/value_text.h"

namespace {

using Events = std::vector<FakeEvent>;

// Widens char by char, which gives correct UTF-16 for ASCII input only; a byte above 127 would
// become a wrong unit.
std::u16string Utf16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::u16string IdText(int id) {
  return Utf16(std::to_string(id));
}

const FakeEvent kHold = {FakeOp::HoldNotifications, 0, true};
// Matches the end of an exchange only when no hold was in force before it. Where one was, the
// closing call carries true instead, and the last test builds that event itself.
const FakeEvent kRelease = {FakeOp::HoldNotifications, 0, false};
const FakeEvent kWarning = {FakeOp::ShowWarning};

class ExchangeTest : public ::testing::Test {
 protected:
  // Every field IDC_BITRATE to IDC_HDD_1000G shows its own id as text;
  // radio `checkedId` is the one checked.
  void ShowIds(int checkedId) {
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      window.SetText(id, IdText(id));
    }
    // Passing 0 leaves the three radios unchecked, since no radio has that id. Radios that a test
    // adds outside this id range keep their state.
    for (int id = kFirstModeId; id <= kLastModeId; ++id) {
      window.SetChecked(id, id == checkedId);
    }
  }

  // Binds the fields with a first load of the start values, then forgets
  // what the window recorded.
  void Open() {
    // A failed ASSERT leaves this function only, not the calling test. After success the texts and
    // radios match the record, so a following load has nothing to write until a test changes one
    // side.
    ASSERT_TRUE(ExchangeValues(values, window, false));
    window.ClearEvents();
  }

  CCalcValues values;
  FakeWindow window;
};

// The calls of one exchange in RecordSize mode on the calculator window:
// the radio group, the bindings, then the texts in ascending order, inside
// the hold. The first exchange binds every input field and, when it loads,
// writes every text; later ones bind nothing and find every text equal.
Events ExchangeCalls(bool save, bool first) {
  Events events = {kHold, {FakeOp::GetRadioGroup, IDC_MODE_SIZE}};
  for (int id = kFirstModeId; id <= kLastModeId; ++id) {
    // A save asks for the state of the radios; a load sets them, with the flag true just for the
    // radio of RecordSize, the mode this sequence assumes.
    events.push_back(save ? FakeEvent{FakeOp::IsRadioChecked, id}
                          : FakeEvent{FakeOp::SetRadioChecked, id, id == IDC_MODE_SIZE});
  }
  // With `first` false the condition fails at once and no binding is expected.
  for (int id = kFirstBoundId; first && id <= kLastBoundId; ++id) {
    events.push_back({FakeOp::BindField, id});
  }
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    // A load reads the field before it writes, because it compares the shown text with the new
    // one. On a new window the edit fields are empty and differ from any number, so the write
    // follows each read.
    events.push_back({FakeOp::GetFieldText, id});
    if (first && !save) {
      events.push_back({FakeOp::SetFieldText, id});
    }
  }
  events.push_back(kRelease);
  return events;
}

TEST_F(ExchangeTest, AnExchangeRunsTheGroupTheBindingsThenTheFieldsInOrder) {
  ASSERT_TRUE(ExchangeValues(values, window, false));
  EXPECT_EQ(window.Events(), ExchangeCalls(false, true));
  EXPECT_TRUE(window.IsChecked(IDC_MODE_SIZE));
  EXPECT_FALSE(window.IsChecked(IDC_MODE_TIME));
  EXPECT_FALSE(window.IsChecked(IDC_MODE_BITRATE));
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    // The start record holds 1 for the channels and 0 for the other values.
    EXPECT_EQ(window.Text(id), id == IDC_CHANNELS ? u"1" : u"0") << id;
    // The bound range is narrower than the value range: the result fields are exchanged but stay
    // unbound.
    EXPECT_EQ(window.IsBound(id), id >= kFirstBoundId && id <= kLastBoundId) << id;
  }
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_TRUE(window.DeliveredNotifications().empty());

  window.ClearEvents();
  ASSERT_TRUE(ExchangeValues(values, window, false));
  // The second load still sets the radios but writes no text, since the fields already show what
  // the record would print.
  EXPECT_EQ(window.Events(), ExchangeCalls(false, false));

  window.ClearEvents();
  ASSERT_TRUE(ExchangeValues(values, window, true));
  EXPECT_EQ(window.Events(), ExchangeCalls(true, false));
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(ExchangeTest, SaveReadsTheModeAndEveryFieldAndNothingElse) {
  Open();
  // The ids serve as values that differ from field to field, so a text stored in a neighbouring
  // member would be noticed. The checked radio differs from the one that Open left checked.
  ShowIds(IDC_MODE_BITRATE);
  values.m_nTimeSource = TimeSource::Hours;
  values.m_nSizeSource = SizeSource::Megabytes;

  ASSERT_TRUE(ExchangeValues(values, window, true));

  EXPECT_EQ(values.m_nMode, CalcMode::Bitrate);
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    EXPECT_EQ(*FieldValue(values, id), static_cast<float>(id)) << id;
    EXPECT_EQ(window.Text(id), IdText(id)) << "a save writes no text";
  }
  EXPECT_TRUE(window.EventsOf(FakeOp::SetFieldText).empty());
  EXPECT_TRUE(window.EventsOf(FakeOp::SetRadioChecked).empty());
  EXPECT_EQ(values.m_nTimeSource, TimeSource::Hours);
  EXPECT_EQ(values.m_nSizeSource, SizeSource::Megabytes);
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(ExchangeTest, SaveStoresParsedTextsAndTheNextLoadWritesTheirOwnText) {
  // With "5" added the text has 399 units and is accepted; with " 5" it has 400 units and is
  // rejected, although both hold the same number. The pair pins the length limit from both sides.
  const std::u16string spaces398(398, u' ');
  // clang-format off
  struct {
    // Parsing takes the longest number at the start and ignores what follows, so "12abc" gives 12.
    // Infinity does not survive a round trip: 1e39 exceeds the float range and is written as
    // "1.#INF", which a later save reads as 1, stopping at the '#'. Written texts have six
    // significant digits, so 1234567 becomes "1.23457e+006". In rejected rows the last two columns
    // are not used.
    std::u16string text;
    bool accepted;
    float stored;
    std::u16string writtenBack;
  } cases[] = {
      {u"12abc",            true,  12.0f,      u"12"},
      {u" 7",               true,  7.0f,       u"7"},
      {u"\t7",              true,  7.0f,       u"7"},
      {u"\u00A07",          true,  7.0f,       u"7"},
      {u"-0",               true,  -0.0f,      u"-0"},
      {u"1e3",              true,  1000.0f,    u"1000"},
      {u"0.1",              true,  0.1f,       u"0.1"},
      {u"1234567",          true,  1234567.0f, u"1.23457e+006"},
      {u"1.#INF",           true,  1.0f,       u"1"},
      {u"1e39",             true,  std::numeric_limits<float>::infinity(), u"1.#INF"},
      {spaces398 + u"5",    true,  5.0f,       u"5"},
      {spaces398 + u" 5",   false, 0.0f,       u""},
      {u"",                 false, 0.0f,       u""},
      {u"   ",              false, 0.0f,       u""},
      {u"abc",              false, 0.0f,       u""},
      {u"- 5",              false, 0.0f,       u""},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The trace shows at most 40 units, so the two long rows of spaces look alike and are told
    // apart by their unit counts.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()).substr(0, 40) + " (" +
                 std::to_string(c.text.size()) + " units)");
    values = CCalcValues();
    window = FakeWindow();
    Open();
    // Differs from the stored value of the rows, so an unchanged 42 proves that a rejected text
    // left the member alone.
    values.m_fHours = 42.0f;
    window.SetText(IDC_HOURS, c.text);

    EXPECT_EQ(ExchangeValues(values, window, true), c.accepted);
    EXPECT_EQ(window.Text(IDC_HOURS), c.text) << "a save writes no text";
    EXPECT_TRUE(window.EventsOf(FakeOp::SetFieldText).empty());
    if (!c.accepted) {
      EXPECT_EQ(values.m_fHours, 42.0f);
      EXPECT_EQ(window.Messages(),
                std::vector<std::u16string>{std::u16string(kEnterNumberMessage)});
      continue;
    }
    EXPECT_EQ(values.m_fHours, c.stored);
    // The comparison above treats -0 and 0 as equal; the sign bit tells them apart for the "-0"
    // row.
    EXPECT_EQ(std::signbit(values.m_fHours), std::signbit(c.stored));
    EXPECT_TRUE(window.Messages().empty());

    // The user's spelling lasts until this load, which prints the stored number and replaces a
    // text that differs, such as " 7" by "7".
    ASSERT_TRUE(ExchangeValues(values, window, false));
    EXPECT_EQ(window.Text(IDC_HOURS), c.writtenBack);
  }
}

// A save is not undone when it meets a bad text: the mode and the fields with lower ids are
// already stored, while the bad field and those after it keep their old values. With bad texts in
// both IDC_DAYS and IDC_CHANNELS the save stops at IDC_DAYS, so the second is never reached and
// one message appears. Read-only fields and result fields are parsed and rejected like the others.
TEST_F(ExchangeTest, ARejectedTextEndsTheSaveWithOneMessageAndTheFocusOnIt) {
  struct BadText {
    int id;
    const char16_t* text;
  };
  // clang-format off
  struct {
    const char* name;
    std::vector<BadText> bad;
    bool readOnly;  // the first bad field has been made read-only
    int stopId;
  } cases[] = {
      {"first field",                     {{IDC_BITRATE, u"abc"}},                    false, IDC_BITRATE},
      {"channel field",                   {{IDC_CHANNELS, u"x"}},                     false, IDC_CHANNELS},
      {"only the first of two is reported", {{IDC_DAYS, u"abc"}, {IDC_CHANNELS, u"x"}}, false, IDC_DAYS},
      {"read-only input field",           {{IDC_SIZE_GB, u"abc"}},                    true,  IDC_SIZE_GB},
      {"last result field",               {{IDC_HDD_1000G, u"?"}},                    false, IDC_HDD_1000G},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    values = CCalcValues();
    window = FakeWindow();
    Open();
    ShowIds(IDC_MODE_TIME);
    for (const BadText& bad : c.bad) {
      window.SetText(bad.id, bad.text);
    }
    if (c.readOnly) {
      // This setter belongs to the window interface and is recorded, unlike the test accessors, so
      // its event is dropped before the exchange.
      window.SetFieldReadOnly(c.bad.front().id, true);
      window.ClearEvents();
    }
    // Starts the focus away from the fields, so that finding it on the rejected field shows that
    // the exchange moved it.
    window.SetFocus(kIdOk);
    // Taken after the bad texts are in place; the entry for a field is at its id minus
    // kFirstValueId.
    const std::vector<std::u16string> textsBefore = [&] {
      std::vector<std::u16string> texts;
      for (int id = kFirstValueId; id <= kLastValueId; ++id) {
        texts.push_back(window.Text(id));
      }
      return texts;
    }();

    EXPECT_FALSE(ExchangeValues(values, window, true));

    EXPECT_EQ(values.m_nMode, CalcMode::RecordTime) << "the mode is read before any field";
    const CCalcValues start;
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      // Below the stop the value is the id that the field showed; from the stop on it is the start
      // value. With stopId IDC_BITRATE, the first field, no value changes.
      const float expected = id < c.stopId ? static_cast<float>(id) : *FieldValue(start, id);
      EXPECT_EQ(*FieldValue(values, id), expected) << id;
      EXPECT_EQ(window.Text(id), textsBefore[static_cast<std::size_t>(id - kFirstValueId)]) << id;
    }
    EXPECT_EQ(window.Messages(), std::vector<std::u16string>{std::u16string(kEnterNumberMessage)});
    EXPECT_TRUE(window.HasFocusWithTextSelected(c.stopId));
    // The message comes before the focus move, and both come before the hold ends. No other field
    // is read after the rejected one.
    const Events last = {
        {FakeOp::GetFieldText, c.stopId}, kWarning, {FakeOp::FocusField, c.stopId}, kRelease};
    EXPECT_EQ(window.LastEvents(last.size()), last)
        << "the field last read is reported, inside the hold";
    EXPECT_TRUE(window.EventsOf(FakeOp::SetFieldText).empty());
  }
}

using ControlsEdit = void (*)(std::vector<FakeControl>&);

// The new control does not start a group, so it joins the group of the control before it. Without
// a control `beforeId` the search gives the end and the control is appended.
void Insert(std::vector<FakeControl>& controls, int beforeId, ControlKind kind, int id) {
  FakeControl control;
  control.kind = kind;
  control.id = id;
  auto it = std::find_if(controls.begin(), controls.end(),
                         [beforeId](const FakeControl& c) { return c.id == beforeId; });
  controls.insert(it, control);
}

void Erase(std::vector<FakeControl>& controls, int id) {
  std::erase_if(controls, [id](const FakeControl& c) { return c.id == id; });
}

void Unchanged(std::vector<FakeControl>&) {}
// Splits the mode group after its second radio, so the bitrate radio is no longer part of it and a
// check there is not seen. The search result is used directly, so the list must contain that
// radio.
void GroupAtBitrateRadio(std::vector<FakeControl>& controls) {
  std::find_if(controls.begin(), controls.end(), [](const FakeControl& c) {
    return c.id == IDC_MODE_BITRATE;
  })->startsGroup = true;
}
// Positions are counted over the radios present, not taken from the ids: without this radio the
// bitrate radio moves up to position 1, and a save stores 1 rather than 2.
void WithoutTimeRadio(std::vector<FakeControl>& controls) {
  Erase(controls, IDC_MODE_TIME);
}
// A fourth radio after OK and Cancel, still inside the group.
void RadioAfterButtons(std::vector<FakeControl>& controls) {
  // Right after Cancel, before the label "Bitrate:" that starts the next group.
  auto it = std::find_if(controls.begin(), controls.end(),
                         [](const FakeControl& c) { return c.id == kIdCancel; });
  // `startsGroup` stays false, which keeps this radio in the mode group. The two buttons in
  // between are not counted, so its position is 3.
  FakeControl radio;
  radio.kind = ControlKind::Radio;
  radio.id = 1020;
  controls.insert(it + 1, radio);
}
// A radio in the next group: not part of the mode group.
void RadioInNextGroup(std::vector<FakeControl>& controls) {
  // The place is behind the label that starts the bitrate group, so the search for mode radios has
  // ended before it gets here.
  Insert(controls, IDC_BITRATE, ControlKind::Radio, 1021);
}
// The first control is no radio: the group holds the radios after it.
void FirstIsAnEdit(std::vector<FakeControl>& controls) {
  auto first = std::find_if(controls.begin(), controls.end(),
                            [](const FakeControl& c) { return c.id == IDC_MODE_SIZE; });
  // Only the kind changes. The control keeps its id, so the exchange can still ask for the group
  // from it, and the time radio becomes position 0.
  first->kind = ControlKind::Edit;
}

// The stored mode is a bare position, not checked against the known modes: a fourth radio gives 3,
// and no checked radio gives -1. Neither makes the save fail. When several are checked, the later
// one replaces the earlier, so the first and third together give 2.
TEST_F(ExchangeTest, SaveTakesThePositionOfTheLastCheckedRadioOfTheGroup) {
  // clang-format off
  struct {
    const char* name;
    ControlsEdit edit;
    std::vector<int> checked;
    int mode;
  } cases[] = {
      {"first",                             Unchanged,           {IDC_MODE_SIZE},                                     0},
      {"second",                            Unchanged,           {IDC_MODE_TIME},                                     1},
      {"third",                             Unchanged,           {IDC_MODE_BITRATE},                                  2},
      {"none checked",                      Unchanged,           {},                                                 -1},
      {"two checked: the last",             Unchanged,           {IDC_MODE_SIZE, IDC_MODE_BITRATE},                   2},
      {"all checked: the last",             Unchanged,           {IDC_MODE_SIZE, IDC_MODE_TIME, IDC_MODE_BITRATE},    2},
      {"group ends before the third",       GroupAtBitrateRadio, {IDC_MODE_BITRATE},                                 -1},
      {"group ends before the third, second", GroupAtBitrateRadio, {IDC_MODE_TIME},                                   1},
      {"second missing",                    WithoutTimeRadio,    {IDC_MODE_BITRATE},                                  1},
      {"radio after the buttons",           RadioAfterButtons,   {1020},                                              3},
      {"radio in the next group",           RadioInNextGroup,    {1021},                                             -1},
      {"first control no radio",            FirstIsAnEdit,       {IDC_MODE_TIME},                                     0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FakeControl> controls = FakeWindow::CalculatorControls();
    // Edits the list before the window is built from it, so that the exchange in Open already
    // works with the changed controls and must succeed with them.
    c.edit(controls);
    window = FakeWindow(controls);
    values = CCalcValues();
    Open();
    ShowIds(0);
    for (int id : c.checked) {
      window.SetChecked(id, true);
    }
    // The rows that expect -1, 0 or 1 thereby show that the save replaces the old mode, even when
    // no radio is checked.
    values.m_nMode = CalcMode::Bitrate;

    EXPECT_TRUE(ExchangeValues(values, window, true));
    EXPECT_EQ(static_cast<int>(values.m_nMode), c.mode);
  }
}

// A mode without a matching position, 3 or -1 here, is no error for a load: it clears the three
// radios and leaves the mode in the record as it was.
TEST_F(ExchangeTest, LoadSetsEveryRadioOfTheGroupCheckedOnlyAtTheMode) {
  // clang-format off
  struct {
    int mode;
    bool checked[3];
  } cases[] = {
      {0,  {true,  false, false}},
      {1,  {false, true,  false}},
      {2,  {false, false, true }},
      {3,  {false, false, false}},
      {-1, {false, false, false}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Starting with the radios all clear and then all checked shows that the result does not
    // depend on what was checked before.
    for (const bool startChecked : {false, true}) {
      window = FakeWindow();
      values = CCalcValues();
      Open();
      for (int id = kFirstModeId; id <= kLastModeId; ++id) {
        // Not recorded, so the events compared below come from the exchange alone.
        window.SetChecked(id, startChecked);
      }
      values.m_nMode = static_cast<CalcMode>(c.mode);

      EXPECT_TRUE(ExchangeValues(values, window, false));
      Events expected;
      for (int position = 0; position < 3; ++position) {
        const int id = kFirstModeId + position;
        EXPECT_EQ(window.IsChecked(id), c.checked[position]) << id;
        expected.push_back({FakeOp::SetRadioChecked, id, c.checked[position]});
      }
      EXPECT_EQ(window.EventsOf(FakeOp::SetRadioChecked), expected) << "every radio is set";
      EXPECT_EQ(static_cast<int>(values.m_nMode), c.mode);
    }
  }
}

// The comparison is between texts, not numbers: "512.0" is the same value as "512" but is
// rewritten. A field that already shows the right text gets no SetFieldText call, which keeps the
// user's selection in it.
TEST_F(ExchangeTest, LoadWritesAFieldOnlyWhenItsTextDiffers) {
  // clang-format off
  struct {
    std::u16string shown;
    bool written;
  } cases[] = {
      {u"512",                       false},
      {u"512.0",                     true},
      {u" 512",                      true},
      {u"512 ",                      true},
      {u"",                          true},
      {u"51",                        true},
      {u"512" + std::u16string(300, u' '), true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shown.begin(), c.shown.end()).substr(0, 10) + " (" +
                 std::to_string(c.shown.size()) + " units)");
    window = FakeWindow();
    values = CCalcValues();
    Open();
    values.m_fBitrate = 512.0f;
    window.SetText(IDC_BITRATE, c.shown);
    // Selects the second character, a state that differs from a caret at either end and would show
    // a disturbed selection.
    window.Find(IDC_BITRATE)->selStart = 1;
    window.Find(IDC_BITRATE)->selEnd = 2;

    EXPECT_TRUE(ExchangeValues(values, window, false));
    EXPECT_EQ(window.Text(IDC_BITRATE), u"512");
    const Events written = {{FakeOp::SetFieldText, IDC_BITRATE}};
    // Open has already brought the other fields in line with the record, so the bitrate field is
    // the one that can be written here.
    EXPECT_EQ(window.EventsOf(FakeOp::SetFieldText), c.written ? written : Events{});
    // Holds for the rewritten rows as well, because the write happens while notifications are
    // held.
    EXPECT_TRUE(window.DeliveredNotifications().empty());
    if (!c.written) {
      EXPECT_EQ(window.Find(IDC_BITRATE)->selStart, 1u) << "the selection stays";
      EXPECT_EQ(window.Find(IDC_BITRATE)->selEnd, 2u);
    }
  }
}

// The read-only state limits the user, not the exchange: a load writes such fields and a save
// reads them back, result fields included.
TEST_F(ExchangeTest, ReadOnlyFieldsAreExchangedInBothDirections) {
  Open();
  window.SetFieldReadOnly(IDC_DAYS, true);
  ASSERT_TRUE(window.IsReadOnly(IDC_HDD_160G));
  values.m_fDays = 30.0f;
  values.m_fHdd[0] = 3.95508f;

  ASSERT_TRUE(ExchangeValues(values, window, false));
  EXPECT_EQ(window.Text(IDC_DAYS), u"30");
  EXPECT_EQ(window.Text(IDC_HDD_160G), u"3.95508");

  window.SetText(IDC_DAYS, u"12");
  // The save parses this text like any other, and just its leading 1 counts, so a result field can
  // change its value in the record by being saved.
  window.SetText(IDC_HDD_160G, u"1.#INF");
  ASSERT_TRUE(ExchangeValues(values, window, true));
  EXPECT_EQ(values.m_fDays, 12.0f);
  EXPECT_EQ(values.m_fHdd[0], 1.0f);
}

// The record's two source members must come through a load, a rejected save and a completed save
// with the numbers cast into them here.
TEST_F(ExchangeTest, NeitherDirectionTouchesTheSources) {
  values.m_nTimeSource = static_cast<TimeSource>(7);
  values.m_nSizeSource = static_cast<SizeSource>(-1);
  Open();
  window.SetText(IDC_MINUTES, u"abc");
  EXPECT_FALSE(ExchangeValues(values, window, true));
  window.SetText(IDC_MINUTES, u"5");
  EXPECT_TRUE(ExchangeValues(values, window, true));
  EXPECT_EQ(static_cast<int>(values.m_nTimeSource), 7);
  EXPECT_EQ(static_cast<int>(values.m_nSizeSource), -1);
}

using WindowSetup = void (*)(FakeWindow&);

void NoFault(FakeWindow&) {}
// Has to run after ShowIds, which would overwrite the bad text with the field's id.
void BadMinuteText(FakeWindow& w) {
  w.SetText(IDC_MINUTES, u"abc");
}
// The group is asked for from this radio, so the exchange fails at that call, before the mode or a
// field is touched.
void MissingSizeRadio(FakeWindow& w) {
  w.RemoveControl(IDC_MODE_SIZE);
}
// An input field is bound before the texts are exchanged, so its absence ends the exchange at
// BindField with no field read or written.
void MissingHourField(FakeWindow& w) {
  w.RemoveControl(IDC_HOURS);
}
// Result fields are not bound, so this absence is noticed later, at the field's own GetFieldText,
// when the fields before it have already been exchanged.
void Missing320GField(FakeWindow& w) {
  w.RemoveControl(IDC_HDD_320G);
}
// A refusal leads to the same message as a missing control.
void RefusedDayBinding(FakeWindow& w) {
  w.InjectFault(FakeOp::BindField, IDC_DAYS, WindowStatus::Refused);
}
void OutOfMemoryReadingMinutes(FakeWindow& w) {
  w.InjectFault(FakeOp::GetFieldText, IDC_MINUTES, WindowStatus::OutOfMemory);
}
void OutOfMemorySettingTimeRadio(FakeWindow& w) {
  w.InjectFault(FakeOp::SetRadioChecked, IDC_MODE_TIME, WindowStatus::OutOfMemory);
}
void FailedWriting160G(FakeWindow& w) {
  w.InjectFault(FakeOp::SetFieldText, IDC_HDD_160G, WindowStatus::Failed);
}
void FailedAskingBitrateRadio(FakeWindow& w) {
  w.InjectFault(FakeOp::IsRadioChecked, IDC_MODE_BITRATE, WindowStatus::Failed);
}
void RefusedAskingTimeRadio(FakeWindow& w) {
  w.InjectFault(FakeOp::IsRadioChecked, IDC_MODE_TIME, WindowStatus::Refused);
}
// The exception must lead to the same message as the OutOfMemory status, and must not leave
// ExchangeValues.
void BadAllocReadingMegabytes(FakeWindow& w) {
  w.InjectBadAlloc(FakeOp::GetFieldText, IDC_SIZE_MB);
}
void BadAllocInGroup(FakeWindow& w) {
  w.InjectBadAlloc(FakeOp::GetRadioGroup, FakeWindow::kAnyId);
}
void OutOfMemoryInGroup(FakeWindow& w) {
  w.InjectFault(FakeOp::GetRadioGroup, IDC_MODE_SIZE, WindowStatus::OutOfMemory);
}
// Any exception used here other than std::bad_alloc ends in the internal error message, as the
// Failed status does.
void ThrowReadingHours(FakeWindow& w) {
  w.InjectThrow(FakeOp::GetFieldText, IDC_HOURS);
}
void ThrowWriting500G(FakeWindow& w) {
  w.InjectThrow(FakeOp::SetFieldText, IDC_HDD_500G);
}
void ThrowBindingChannels(FakeWindow& w) {
  w.InjectThrow(FakeOp::BindField, IDC_CHANNELS);
}

// A fresh window (nothing bound yet) whose fields show their ids, with
// radio IDC_MODE_TIME checked and the record holding each field's id as
// value.
struct FailureCase {
  const char* name;
  WindowSetup setup;
  bool save;
  std::u16string_view message;
  FakeEvent failingCall;  // the last call before the message
  int firstUntouched;     // the first field not read (save) or written (load)
  int mode;               // m_nMode afterwards
};

// How far the exchange got follows from its order: group, radios, bindings, fields. A failure in
// the first three steps leaves the fields untouched, while one at a field keeps what was done for
// the fields before it. Unlike a rejected text, such a failure shows the message that fits its
// cause and does not move the focus.
TEST_F(ExchangeTest, AnInternalFailureEndsTheExchangeAfterItsOwnMessage) {
  const auto unsupported = kUnsupportedOperationMessage;
  const auto memory = kOutOfMemoryMessage;
  const auto internal = kInternalErrorMessage;
  using Op = FakeOp;
  // clang-format off
  const FailureCase cases[] = {
      {"size radio missing, load",       MissingSizeRadio,            false, unsupported, {Op::GetRadioGroup, IDC_MODE_SIZE},          IDC_BITRATE,   2},
      {"size radio missing, save",       MissingSizeRadio,            true,  unsupported, {Op::GetRadioGroup, IDC_MODE_SIZE},          IDC_BITRATE,   2},
      {"hour field missing, load",       MissingHourField,            false, unsupported, {Op::BindField, IDC_HOURS},                  IDC_BITRATE,   2},
      {"hour field missing, save",       MissingHourField,            true,  unsupported, {Op::BindField, IDC_HOURS},                  IDC_BITRATE,   1},
      {"320G field missing, load",       Missing320GField,            false, unsupported, {Op::GetFieldText, IDC_HDD_320G},            IDC_HDD_320G,  2},
      {"320G field missing, save",       Missing320GField,            true,  unsupported, {Op::GetFieldText, IDC_HDD_320G},            IDC_HDD_320G,  1},
      {"day binding refused",            RefusedDayBinding,           false, unsupported, {Op::BindField, IDC_DAYS},                   IDC_BITRATE,   2},
      {"asking the time radio refused",  RefusedAskingTimeRadio,      true,  unsupported, {Op::IsRadioChecked, IDC_MODE_TIME},         IDC_BITRATE,  -1},
      {"no memory reading minutes",      OutOfMemoryReadingMinutes,   true,  memory,      {Op::GetFieldText, IDC_MINUTES},             IDC_MINUTES,   1},
      {"no memory setting time radio",   OutOfMemorySettingTimeRadio, false, memory,      {Op::SetRadioChecked, IDC_MODE_TIME, false}, IDC_BITRATE,   2},
      {"no memory for the group",        OutOfMemoryInGroup,          true,  memory,      {Op::GetRadioGroup, IDC_MODE_SIZE},          IDC_BITRATE,   2},
      {"bad_alloc reading megabytes",    BadAllocReadingMegabytes,    true,  memory,      {Op::GetFieldText, IDC_SIZE_MB},             IDC_SIZE_MB,   1},
      {"bad_alloc for the group",        BadAllocInGroup,             false, memory,      {Op::GetRadioGroup, IDC_MODE_SIZE},          IDC_BITRATE,   2},
      {"writing 160G failed",            FailedWriting160G,           false, internal,    {Op::SetFieldText, IDC_HDD_160G},            IDC_HDD_160G,  2},
      {"asking the bitrate radio failed", FailedAskingBitrateRadio,   true,  internal,    {Op::IsRadioChecked, IDC_MODE_BITRATE},      IDC_BITRATE,   1},
      {"exception reading hours",        ThrowReadingHours,           true,  internal,    {Op::GetFieldText, IDC_HOURS},               IDC_HOURS,     1},
      {"exception writing 500G",         ThrowWriting500G,            false, internal,    {Op::SetFieldText, IDC_HDD_500G},            IDC_HDD_500G,  2},
      {"exception binding channels",     ThrowBindingChannels,        true,  internal,    {Op::BindField, IDC_CHANNELS},               IDC_BITRATE,   1},
  };
  // clang-format on
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Open is left out on purpose of the binding rows: on a window already bound, the exchange
    // would make no BindField call and those faults would not occur.
    window = FakeWindow();
    values = CCalcValues();
    ShowIds(IDC_MODE_TIME);
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      // The side to be written starts with a marker, 0.5 in the record for a save or empty texts
      // for a load, and the other side holds the ids. Marker and id differ, so the checks below
      // can tell which fields were reached.
      if (c.save) {
        *FieldValue(values, id) = 0.5f;
      } else {
        *FieldValue(values, id) = static_cast<float>(id);
        window.SetText(id, u"");
      }
    }
    // Mode 2 differs from the checked time radio, which stands for 1, so a save that got as far as
    // the radios is visible. In a load it makes the time radio's call carry false, as the table
    // expects.
    values.m_nMode = CalcMode::Bitrate;
    window.SetFocus(kIdOk);
    c.setup(window);

    EXPECT_FALSE(ExchangeValues(values, window, c.save));

    EXPECT_EQ(window.Messages(), std::vector<std::u16string>{std::u16string(c.message)});
    EXPECT_EQ(window.LastEvents(3), (Events{c.failingCall, kWarning, kRelease}))
        << "the failing call ends the exchange; its message comes inside the hold";
    EXPECT_TRUE(window.EventsOf(FakeOp::FocusField).empty());
    EXPECT_EQ(window.Focus(), kIdOk);
    EXPECT_FALSE(window.IsHeld());
    // A failing save may already have changed the mode. It is set to -1 before the radios are
    // asked, so a refusal at the time radio leaves -1. A failure at the bitrate radio leaves 1,
    // because the checked time radio was seen just before. If the group itself is not obtained,
    // the old 2 remains.
    EXPECT_EQ(static_cast<int>(values.m_nMode), c.mode);
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      // The field named in `firstUntouched` is itself not reached. With IDC_BITRATE, the lowest
      // id, the result is false for the whole range.
      const bool reached = id < c.firstUntouched;
      if (c.save) {
        EXPECT_EQ(*FieldValue(values, id), reached ? static_cast<float>(id) : 0.5f) << id;
      } else {
        EXPECT_EQ(window.Text(id), reached ? IdText(id) : u"") << id;
      }
    }
  }
}

// The exchange must put back the hold it found rather than simply release it, so that a caller
// already holding notifications stays protected from them afterwards. The rows cover success, a
// rejected text, error statuses and exceptions.
TEST_F(ExchangeTest, TheHoldIsLiftedAndThePreviousHoldRestoredOnEveryPath) {
  // clang-format off
  struct {
    const char* name;
    WindowSetup setup;
    bool save;
    bool result;
  } cases[] = {
      {"load",                 NoFault,                   false, true},
      {"save",                 NoFault,                   true,  true},
      {"rejected text",        BadMinuteText,             true,  false},
      {"missing control",      MissingHourField,          true,  false},
      {"refused binding",      RefusedDayBinding,         false, false},
      {"out of memory",        OutOfMemoryReadingMinutes, true,  false},
      {"bad_alloc",            BadAllocReadingMegabytes,  true,  false},
      {"failed text routine",  FailedWriting160G,         false, false},
      {"other exception",      ThrowReadingHours,         true,  false},
  };
  // clang-format on
  for (const auto& c : cases) {
    for (const bool heldBefore : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (heldBefore ? ", held before" : ", not held before"));
      window = FakeWindow();
      values = CCalcValues();
      ShowIds(IDC_MODE_SIZE);
      c.setup(window);
      // Set without an event, so the first HoldNotifications recorded is the one made by the
      // exchange.
      window.SetHeld(heldBefore);

      EXPECT_EQ(ExchangeValues(values, window, c.save), c.result);

      EXPECT_EQ(window.IsHeld(), heldBefore);
      // When a hold was in force before, the closing call passes true, so both recorded calls look
      // the same; otherwise the second passes false.
      const FakeEvent restore = {FakeOp::HoldNotifications, 0, heldBefore};
      EXPECT_EQ(window.EventsOf(FakeOp::HoldNotifications), (Events{kHold, restore}));
      ASSERT_FALSE(window.Events().empty());
      EXPECT_EQ(window.Events().front(), kHold);
      EXPECT_EQ(window.Events().back(), restore)
          << "the message box and the focus step come while the hold is in force";
      EXPECT_EQ(window.Messages().size(), c.result ? 0u : 1u);
      // In the plain load row the fields show their ids while the new record prints 0 or 1, so the
      // texts are all rewritten, and still no change may be reported.
      EXPECT_TRUE(window.DeliveredNotifications().empty());
    }
  }
}

}  // namespace
