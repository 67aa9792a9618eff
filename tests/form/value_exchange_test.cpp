#include "form/value_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/value_text.h"
#include "tests/form/fake_window.h"

namespace {

using Lines = std::vector<std::string>;

std::u16string Utf16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::u16string IdText(int id) {
  return Utf16(std::to_string(id));
}

std::string Line(const char* name, int id) {
  return std::string(name) + "(" + std::to_string(id) + ")";
}

std::string Line(const char* name, int id, const std::string& argument) {
  return std::string(name) + "(" + std::to_string(id) + "," + argument + ")";
}

const std::string kHold = "HoldNotifications(1)";
const std::string kRelease = "HoldNotifications(0)";
const std::string kEnterNumber = "ShowWarning(\"Enter a number.\")";

// The lines of `log` after the first line equal to `line`; empty when absent.
Lines After(const Lines& log, const std::string& line) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == line) {
      return Lines(log.begin() + static_cast<std::ptrdiff_t>(i) + 1, log.end());
    }
  }
  return {};
}

bool Contains(const Lines& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

class ExchangeTest : public ::testing::Test {
 protected:
  // Every field 1003..1016 shows its own id as text; radio `checkedId` is
  // the one checked.
  void ShowIds(int checkedId) {
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      window.SetText(id, IdText(id));
    }
    for (int id = kFirstModeId; id <= kLastModeId; ++id) {
      window.SetChecked(id, id == checkedId);
    }
  }

  // Binds the fields with a first load of the start values, then forgets
  // the log.
  void Open() {
    ASSERT_TRUE(ExchangeValues(values, window, false));
    window.ClearLog();
  }

  CCalcValues values;
  FakeWindow window;
};

TEST_F(ExchangeTest, FirstLoadShowsTheStartValuesAndBindsTheInputFields) {
  ASSERT_TRUE(ExchangeValues(values, window, false));

  Lines expected = {kHold, "GetRadioGroup(1000)", "SetRadioChecked(1000,1)",
                    "SetRadioChecked(1001,0)", "SetRadioChecked(1002,0)"};
  for (int id = IDC_BITRATE; id <= IDC_CHANNELS; ++id) {
    expected.push_back(Line("IsFieldBound", id));
    expected.push_back(Line("BindField", id));
  }
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    expected.push_back(Line("GetFieldText", id, "255"));
    expected.push_back(Line("SetFieldText", id, id == IDC_CHANNELS ? "\"1\"" : "\"0\""));
  }
  expected.push_back(kRelease);
  EXPECT_EQ(window.Log(), expected);

  EXPECT_TRUE(window.IsChecked(IDC_MODE_SIZE));
  EXPECT_FALSE(window.IsChecked(IDC_MODE_TIME));
  EXPECT_FALSE(window.IsChecked(IDC_MODE_BITRATE));
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    EXPECT_EQ(window.Text(id), id == IDC_CHANNELS ? u"1" : u"0") << id;
    EXPECT_EQ(window.IsBound(id), id <= IDC_CHANNELS) << id;
  }
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_TRUE(window.DeliveredNotifications().empty());
  EXPECT_FALSE(window.IsHeld());
}

TEST_F(ExchangeTest, LaterExchangesBindNothingAndLoadWritesNoEqualText) {
  Open();

  ASSERT_TRUE(ExchangeValues(values, window, false));
  Lines expected = {kHold, "GetRadioGroup(1000)", "SetRadioChecked(1000,1)",
                    "SetRadioChecked(1001,0)", "SetRadioChecked(1002,0)"};
  for (int id = IDC_BITRATE; id <= IDC_CHANNELS; ++id) {
    expected.push_back(Line("IsFieldBound", id));
  }
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    expected.push_back(Line("GetFieldText", id, "255"));
  }
  expected.push_back(kRelease);
  EXPECT_EQ(window.Log(), expected);
}

TEST_F(ExchangeTest, SaveReadsTheRadiosThenEveryFieldInOrder) {
  Open();
  ShowIds(IDC_MODE_BITRATE);
  values.m_nTimeSource = TimeSource::Hours;
  values.m_nSizeSource = SizeSource::Megabytes;

  ASSERT_TRUE(ExchangeValues(values, window, true));

  Lines expected = {kHold, "GetRadioGroup(1000)", "IsRadioChecked(1000)", "IsRadioChecked(1001)",
                    "IsRadioChecked(1002)"};
  for (int id = IDC_BITRATE; id <= IDC_CHANNELS; ++id) {
    expected.push_back(Line("IsFieldBound", id));
  }
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    expected.push_back(Line("GetFieldText", id, "399"));
  }
  expected.push_back(kRelease);
  EXPECT_EQ(window.Log(), expected);

  EXPECT_EQ(values.m_nMode, CalcMode::Bitrate);
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    EXPECT_EQ(*FieldValue(values, id), static_cast<float>(id)) << id;
    EXPECT_EQ(window.Text(id), IdText(id)) << "a save writes no text";
  }
  EXPECT_EQ(values.m_nTimeSource, TimeSource::Hours);
  EXPECT_EQ(values.m_nSizeSource, SizeSource::Megabytes);
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(ExchangeTest, SaveStoresParsedTextsAndTheNextLoadWritesTheirOwnText) {
  const std::u16string spaces398(398, u' ');
  // clang-format off
  struct {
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
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()).substr(0, 40) + " (" +
                 std::to_string(c.text.size()) + " units)");
    values = CCalcValues();
    window = FakeWindow();
    Open();
    values.m_fHours = 42.0f;
    window.SetText(IDC_HOURS, c.text);

    EXPECT_EQ(ExchangeValues(values, window, true), c.accepted);
    EXPECT_EQ(window.Text(IDC_HOURS), c.text) << "a save writes no text";
    EXPECT_TRUE(window.LogOf("SetFieldText").empty());
    EXPECT_TRUE(Contains(window.Log(), "GetFieldText(1005,399)"));
    if (!c.accepted) {
      EXPECT_EQ(values.m_fHours, 42.0f);
      EXPECT_EQ(window.Messages(),
                std::vector<std::u16string>{std::u16string(kEnterNumberMessage)});
      continue;
    }
    EXPECT_EQ(values.m_fHours, c.stored);
    EXPECT_EQ(std::signbit(values.m_fHours), std::signbit(c.stored));
    EXPECT_TRUE(window.Messages().empty());

    ASSERT_TRUE(ExchangeValues(values, window, false));
    EXPECT_EQ(window.Text(IDC_HOURS), c.writtenBack);
  }
}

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
      window.SetFieldReadOnly(c.bad.front().id, true);
      window.ClearLog();
    }
    window.SetFocus(kIdOk);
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
      const float expected = id < c.stopId ? static_cast<float>(id) : *FieldValue(start, id);
      EXPECT_EQ(*FieldValue(values, id), expected) << id;
      EXPECT_EQ(window.Text(id), textsBefore[static_cast<std::size_t>(id - kFirstValueId)]) << id;
    }
    EXPECT_EQ(window.Messages().size(), 1u);
    EXPECT_TRUE(window.HasFocusWithTextSelected(c.stopId));
    EXPECT_EQ(After(window.Log(), Line("GetFieldText", c.stopId, "399")),
              (Lines{kEnterNumber, Line("FocusField", c.stopId), kRelease}));
    EXPECT_TRUE(window.LogOf("SetFieldText").empty());
  }
}

using ControlsEdit = void (*)(std::vector<FakeControl>&);

void Insert(std::vector<FakeControl>& controls, int beforeId, FakeControlKind kind, int id) {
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
void GroupAt1002(std::vector<FakeControl>& controls) {
  std::find_if(controls.begin(), controls.end(), [](const FakeControl& c) {
    return c.id == IDC_MODE_BITRATE;
  })->startsGroup = true;
}
void Without1001(std::vector<FakeControl>& controls) {
  Erase(controls, IDC_MODE_TIME);
}
// A fourth radio after OK and Cancel, still inside the group.
void RadioAfterButtons(std::vector<FakeControl>& controls) {
  // Right after Cancel, before the label "Bitrate:" that starts the next group.
  auto it = std::find_if(controls.begin(), controls.end(),
                         [](const FakeControl& c) { return c.id == kIdCancel; });
  FakeControl radio;
  radio.kind = FakeControlKind::Radio;
  radio.id = 1020;
  controls.insert(it + 1, radio);
}
// A radio in the next group: not part of the mode group.
void RadioInNextGroup(std::vector<FakeControl>& controls) {
  Insert(controls, IDC_BITRATE, FakeControlKind::Radio, 1021);
}
// The first control is no radio: the group holds the radios after it.
void FirstIsAnEdit(std::vector<FakeControl>& controls) {
  auto first = std::find_if(controls.begin(), controls.end(),
                            [](const FakeControl& c) { return c.id == IDC_MODE_SIZE; });
  first->kind = FakeControlKind::Edit;
}

TEST_F(ExchangeTest, SaveTakesThePositionOfTheLastCheckedRadioOfTheGroup) {
  // clang-format off
  struct {
    const char* name;
    ControlsEdit edit;
    std::vector<int> checked;
    int mode;
    Lines asked;  // the radios asked, in order
  } cases[] = {
      {"first",                   Unchanged,         {1000},       0, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
      {"second",                  Unchanged,         {1001},       1, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
      {"third",                   Unchanged,         {1002},       2, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
      {"none checked",            Unchanged,         {},          -1, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
      {"two checked: the last",   Unchanged,         {1000, 1002}, 2, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
      {"all checked: the last",   Unchanged,         {1000, 1001, 1002}, 2, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
      {"group ends before 1002",  GroupAt1002,       {1002},      -1, {"IsRadioChecked(1000)", "IsRadioChecked(1001)"}},
      {"group ends before 1002, 1001", GroupAt1002,  {1001},       1, {"IsRadioChecked(1000)", "IsRadioChecked(1001)"}},
      {"1001 missing",            Without1001,       {1002},       1, {"IsRadioChecked(1000)", "IsRadioChecked(1002)"}},
      {"radio after the buttons", RadioAfterButtons, {1020},       3, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)", "IsRadioChecked(1020)"}},
      {"radio in the next group", RadioInNextGroup,  {1021},      -1, {"IsRadioChecked(1000)", "IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
      {"first control no radio",  FirstIsAnEdit,     {1001},       0, {"IsRadioChecked(1001)", "IsRadioChecked(1002)"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FakeControl> controls = FakeWindow::CalculatorControls();
    c.edit(controls);
    window = FakeWindow(controls);
    values = CCalcValues();
    Open();
    ShowIds(0);
    for (int id : c.checked) {
      window.SetChecked(id, true);
    }
    values.m_nMode = CalcMode::Bitrate;

    EXPECT_TRUE(ExchangeValues(values, window, true));
    EXPECT_EQ(static_cast<int>(values.m_nMode), c.mode);
    EXPECT_EQ(window.LogOf("IsRadioChecked"), c.asked);
  }
}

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
    for (const bool startChecked : {false, true}) {
      window = FakeWindow();
      values = CCalcValues();
      Open();
      for (int id = kFirstModeId; id <= kLastModeId; ++id) {
        window.SetChecked(id, startChecked);
      }
      values.m_nMode = static_cast<CalcMode>(c.mode);

      EXPECT_TRUE(ExchangeValues(values, window, false));
      Lines expected;
      for (int position = 0; position < 3; ++position) {
        const int id = kFirstModeId + position;
        EXPECT_EQ(window.IsChecked(id), c.checked[position]) << id;
        expected.push_back(Line("SetRadioChecked", id, c.checked[position] ? "1" : "0"));
      }
      EXPECT_EQ(window.LogOf("SetRadioChecked"), expected) << "every radio is set";
      EXPECT_EQ(static_cast<int>(values.m_nMode), c.mode);
    }
  }
}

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
    window.Find(IDC_BITRATE)->selStart = 1;
    window.Find(IDC_BITRATE)->selEnd = 2;

    EXPECT_TRUE(ExchangeValues(values, window, false));
    EXPECT_EQ(window.Text(IDC_BITRATE), u"512");
    EXPECT_EQ(window.LogOf("SetFieldText"),
              c.written ? Lines{"SetFieldText(1003,\"512\")"} : Lines{});
    EXPECT_TRUE(window.DeliveredNotifications().empty());
    if (!c.written) {
      EXPECT_EQ(window.Find(IDC_BITRATE)->selStart, 1u) << "the selection stays";
      EXPECT_EQ(window.Find(IDC_BITRATE)->selEnd, 2u);
    }
  }
}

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
  window.SetText(IDC_HDD_160G, u"1.#INF");
  ASSERT_TRUE(ExchangeValues(values, window, true));
  EXPECT_EQ(values.m_fDays, 12.0f);
  EXPECT_EQ(values.m_fHdd[0], 1.0f);
}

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
void BadTextIn1006(FakeWindow& w) {
  w.SetText(IDC_MINUTES, u"abc");
}
void Missing1000(FakeWindow& w) {
  w.RemoveControl(IDC_MODE_SIZE);
}
void Missing1005(FakeWindow& w) {
  w.RemoveControl(IDC_HOURS);
}
void Missing1012(FakeWindow& w) {
  w.RemoveControl(IDC_HDD_320G);
}
void Refused1004(FakeWindow& w) {
  w.InjectFault(FakeOp::BindField, IDC_DAYS, WindowStatus::Refused);
}
void OutOfMemoryReading1006(FakeWindow& w) {
  w.InjectFault(FakeOp::GetFieldText, IDC_MINUTES, WindowStatus::OutOfMemory);
}
void OutOfMemorySetting1001(FakeWindow& w) {
  w.InjectFault(FakeOp::SetRadioChecked, IDC_MODE_TIME, WindowStatus::OutOfMemory);
}
void FailedWriting1010(FakeWindow& w) {
  w.InjectFault(FakeOp::SetFieldText, IDC_HDD_160G, WindowStatus::Failed);
}
void FailedAsking1002(FakeWindow& w) {
  w.InjectFault(FakeOp::IsRadioChecked, IDC_MODE_BITRATE, WindowStatus::Failed);
}
void RefusedAsking1001(FakeWindow& w) {
  w.InjectFault(FakeOp::IsRadioChecked, IDC_MODE_TIME, WindowStatus::Refused);
}
void BadAllocReading1008(FakeWindow& w) {
  w.InjectBadAlloc(FakeOp::GetFieldText, IDC_SIZE_MB);
}
void BadAllocInGroup(FakeWindow& w) {
  w.InjectBadAlloc(FakeOp::GetRadioGroup, FakeWindow::kAnyId);
}
void OutOfMemoryInGroup(FakeWindow& w) {
  w.InjectFault(FakeOp::GetRadioGroup, IDC_MODE_SIZE, WindowStatus::OutOfMemory);
}

// A fresh window (nothing bound yet) whose fields show their ids, with
// radio 1001 checked and the record holding each field's id as value.
struct FailureCase {
  const char* name;
  WindowSetup setup;
  bool save;
  std::u16string_view message;
  std::string failingCall;  // the last call before the message
  int firstUntouched;       // the first field not read (save) or written (load)
  int mode;                 // m_nMode afterwards
};

TEST_F(ExchangeTest, AnInternalFailureEndsTheExchangeAfterItsOwnMessage) {
  const auto unsupported = kUnsupportedOperationMessage;
  const auto memory = kOutOfMemoryMessage;
  const auto internal = kInternalErrorMessage;
  // clang-format off
  const FailureCase cases[] = {
      {"radio 1000 missing, load",       Missing1000,            false, unsupported, "GetRadioGroup(1000)",          IDC_BITRATE,   2},
      {"radio 1000 missing, save",       Missing1000,            true,  unsupported, "GetRadioGroup(1000)",          IDC_BITRATE,   2},
      {"field 1005 missing, load",       Missing1005,            false, unsupported, "BindField(1005)",              IDC_BITRATE,   2},
      {"field 1005 missing, save",       Missing1005,            true,  unsupported, "BindField(1005)",              IDC_BITRATE,   1},
      {"result 1012 missing, load",      Missing1012,            false, unsupported, "GetFieldText(1012,255)",       IDC_HDD_320G,  2},
      {"result 1012 missing, save",      Missing1012,            true,  unsupported, "GetFieldText(1012,399)",       IDC_HDD_320G,  1},
      {"binding 1004 refused",           Refused1004,            false, unsupported, "BindField(1004)",              IDC_BITRATE,   2},
      {"asking 1001 refused",            RefusedAsking1001,      true,  unsupported, "IsRadioChecked(1001)",         IDC_BITRATE,  -1},
      {"no memory reading 1006",         OutOfMemoryReading1006, true,  memory,      "GetFieldText(1006,399)",       IDC_MINUTES,   1},
      {"no memory setting 1001",         OutOfMemorySetting1001, false, memory,      "SetRadioChecked(1001,0)",      IDC_BITRATE,   2},
      {"no memory for the group",        OutOfMemoryInGroup,     true,  memory,      "GetRadioGroup(1000)",          IDC_BITRATE,   2},
      {"bad_alloc reading 1008",         BadAllocReading1008,    true,  memory,      "GetFieldText(1008,399)",       IDC_SIZE_MB,   1},
      {"bad_alloc for the group",        BadAllocInGroup,        false, memory,      "GetRadioGroup(1000)",          IDC_BITRATE,   2},
      {"writing 1010 failed",            FailedWriting1010,      false, internal,    "SetFieldText(1010,\"1010\")",  IDC_HDD_160G,  2},
      {"asking 1002 failed",             FailedAsking1002,       true,  internal,    "IsRadioChecked(1002)",         IDC_BITRATE,   1},
  };
  // clang-format on
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    window = FakeWindow();
    values = CCalcValues();
    ShowIds(IDC_MODE_TIME);
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      if (c.save) {
        *FieldValue(values, id) = 0.5f;
      } else {
        *FieldValue(values, id) = static_cast<float>(id);
        window.SetText(id, u"");
      }
    }
    values.m_nMode = CalcMode::Bitrate;
    window.SetFocus(kIdOk);
    c.setup(window);

    EXPECT_FALSE(ExchangeValues(values, window, c.save));

    EXPECT_EQ(window.Messages(), std::vector<std::u16string>{std::u16string(c.message)});
    EXPECT_EQ(After(window.Log(), c.failingCall),
              (Lines{"ShowWarning(\"" + std::string(c.message.begin(), c.message.end()) + "\")",
                     kRelease}));
    EXPECT_TRUE(window.LogOf("FocusField").empty());
    EXPECT_EQ(window.Focus(), kIdOk);
    EXPECT_FALSE(window.IsHeld());
    EXPECT_EQ(static_cast<int>(values.m_nMode), c.mode);
    for (int id = kFirstValueId; id <= kLastValueId; ++id) {
      const bool reached = id < c.firstUntouched;
      if (c.save) {
        EXPECT_EQ(*FieldValue(values, id), reached ? static_cast<float>(id) : 0.5f) << id;
      } else {
        EXPECT_EQ(window.Text(id), reached ? IdText(id) : u"") << id;
      }
    }
  }
}

TEST_F(ExchangeTest, TheHoldIsLiftedAndThePreviousHoldRestoredOnEveryPath) {
  // clang-format off
  struct {
    const char* name;
    WindowSetup setup;
    bool save;
    bool result;
  } cases[] = {
      {"load",                 NoFault,             false, true},
      {"save",                 NoFault,             true,  true},
      {"rejected text",        BadTextIn1006,       true,  false},
      {"missing control",      Missing1005,         true,  false},
      {"refused binding",      Refused1004,         false, false},
      {"out of memory",        OutOfMemoryReading1006, true, false},
      {"bad_alloc",            BadAllocReading1008, true,  false},
      {"failed text routine",  FailedWriting1010,   false, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    for (const bool heldBefore : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (heldBefore ? ", held before" : ", not held before"));
      window = FakeWindow();
      values = CCalcValues();
      ShowIds(IDC_MODE_SIZE);
      c.setup(window);
      window.SetHeld(heldBefore);

      EXPECT_EQ(ExchangeValues(values, window, c.save), c.result);

      EXPECT_EQ(window.IsHeld(), heldBefore);
      const Lines holds = window.LogOf("HoldNotifications");
      EXPECT_EQ(holds, (Lines{kHold, heldBefore ? kHold : kRelease}));
      ASSERT_FALSE(window.Log().empty());
      EXPECT_EQ(window.Log().front(), kHold);
      EXPECT_EQ(window.Log().back(), heldBefore ? kHold : kRelease)
          << "the message box and the focus step come while the hold is in force";
      EXPECT_EQ(window.Messages().size(), c.result ? 0u : 1u);
      EXPECT_TRUE(window.DeliveredNotifications().empty());
    }
  }
}

TEST_F(ExchangeTest, TheHoldIsRestoredWhenTheWindowThrowsSomethingElse) {
  ShowIds(IDC_MODE_SIZE);
  window.InjectThrow(FakeOp::GetFieldText, IDC_HOURS);
  EXPECT_THROW(ExchangeValues(values, window, true), std::runtime_error);
  EXPECT_FALSE(window.IsHeld());
  EXPECT_EQ(window.Log().back(), kRelease);
  EXPECT_TRUE(window.Messages().empty());
}

}  // namespace
