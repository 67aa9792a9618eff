// The fake window stands in for the calculator window: these tests pin down
// the parts of its behaviour that the form tests rely on.
#include "tests/form/fake_window.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace {

// The list starts at the control asked about, not at the start of its group, so asking from the
// second radio gives two ids. The expectations compare just the first `count` entries, because the
// rest of the four-element array is not filled.
TEST(FakeWindowTest, TheModeGroupHoldsTheThreeRadios) {
  FakeWindow window;
  int radios[4];
  std::size_t count = 0;
  ASSERT_EQ(window.GetRadioGroup(IDC_MODE_SIZE, radios, count), WindowStatus::Ok);
  EXPECT_EQ(std::vector<int>(radios, radios + count),
            (std::vector<int>{IDC_MODE_SIZE, IDC_MODE_TIME, IDC_MODE_BITRATE}));
  EXPECT_EQ(window.GetRadioGroup(IDC_MODE_TIME, radios, count), WindowStatus::Ok);
  EXPECT_EQ(std::vector<int>(radios, radios + count),
            (std::vector<int>{IDC_MODE_TIME, IDC_MODE_BITRATE}));
  // With room for two of the three radios the call still answers Ok and reports two. The status
  // alone does not tell a caller that the group went on.
  EXPECT_EQ(window.GetRadioGroup(IDC_MODE_SIZE, std::span(radios, 2), count), WindowStatus::Ok);
  EXPECT_EQ(std::vector<int>(radios, radios + count),
            (std::vector<int>{IDC_MODE_SIZE, IDC_MODE_TIME}));
  EXPECT_EQ(window.GetRadioGroup(999, radios, count), WindowStatus::MissingControl);
}

// The tab order wraps: after the last disk field come OK and Cancel, then the bitrate field again.
// No radio is among the stops, and Tab from a radio leads on to OK. Read-only fields are stops
// too, such as IDC_SIZE_GB after IDC_MINUTES in the mode that Open leaves.
TEST(FakeWindowTest, TabFollowsTheTabOrderBothWays) {
  // clang-format off
  struct {
    int from;
    bool backwards;
    std::vector<int> visited;
  } cases[] = {
      {IDC_MINUTES,   false, {IDC_SIZE_GB, IDC_SIZE_MB, IDC_CHANNELS, IDC_HDD_160G}},
      {IDC_HDD_1000G, false, {kIdOk, kIdCancel, IDC_BITRATE, IDC_DAYS}},
      {IDC_BITRATE,   true,  {kIdCancel, kIdOk, IDC_HDD_1000G, IDC_HDD_750G}},
      {IDC_MODE_TIME, false, {kIdOk, kIdCancel, IDC_BITRATE}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from));
    FakeCalculator calc;
    ASSERT_TRUE(calc.Open());
    // Sets the starting point directly, so the controller hears nothing of it and no text gets
    // selected.
    calc.SetFocus(c.from);
    for (const int expected : c.visited) {
      if (c.backwards) {
        calc.PressShiftTab();
      } else {
        calc.PressTab();
      }
      EXPECT_EQ(calc.Focus(), expected);
      if (IsEditKind(calc.Find(expected)->kind)) {
        EXPECT_TRUE(calc.HasFocusWithTextSelected(expected));
      }
    }
  }
}

TEST(FakeWindowTest, UserActionsChangeWhatAUserCouldChange) {
  FakeCalculator calc;
  ASSERT_TRUE(calc.Open());
  EXPECT_EQ(calc.Focus(), kIdOk);
  EXPECT_FALSE(calc.TypeText(u"1")) << "OK takes no text";
  // TypeInto clicks first and types second. The click moves the focus even where the typing is
  // refused, so a false result still leaves the focus changed.
  EXPECT_FALSE(calc.TypeInto(IDC_SIZE_GB, u"5")) << "read-only in RecordSize";
  EXPECT_EQ(calc.Text(IDC_SIZE_GB), u"0");
  EXPECT_EQ(calc.Focus(), IDC_SIZE_GB) << "a read-only field takes the focus";
  EXPECT_TRUE(calc.TypeInto(IDC_CHANNELS, u"4"));
  EXPECT_EQ(calc.Text(IDC_CHANNELS), u"4");

  // After the click the record holds both the new mode and the channel count typed before it, as
  // the last two expectations check.
  calc.ClickRadio(IDC_MODE_BITRATE);
  EXPECT_FALSE(calc.IsChecked(IDC_MODE_SIZE));
  EXPECT_TRUE(calc.IsChecked(IDC_MODE_BITRATE));
  EXPECT_EQ(calc.Values().m_nMode, CalcMode::Bitrate);
  EXPECT_EQ(calc.Values().m_fChannels, 4.0f);
}

TEST(FakeWindowTest, RecordsCallsAndDeliversChangeNotificationsOnlyWithoutHold) {
  FakeWindow window;
  // U+00A0 is one UTF-16 unit, so this text has two. The one-unit buffer used below gets just the
  // "3", and the call still answers Ok.
  EXPECT_EQ(window.SetFieldText(IDC_DAYS, u"3\u00A0"), WindowStatus::Ok);
  window.HoldNotifications(true);
  EXPECT_EQ(window.SetFieldText(IDC_HOURS, u"4"), WindowStatus::Ok);
  // The call returns the hold that was in force before it, here true, which lets a caller put the
  // earlier state back.
  EXPECT_TRUE(window.HoldNotifications(false));
  window.SetFieldReadOnly(IDC_HOURS, true);
  char16_t text[1];
  std::size_t length = 0;
  EXPECT_EQ(window.GetFieldText(IDC_DAYS, text, length), WindowStatus::Ok);
  EXPECT_EQ(std::u16string_view(text, length), u"3");
  window.RemoveControl(IDC_DAYS);
  EXPECT_EQ(window.GetFieldText(IDC_DAYS, text, length), WindowStatus::MissingControl);
  window.InjectFault(FakeOp::BindField, FakeWindow::kAnyId, WindowStatus::Refused);
  EXPECT_EQ(window.BindField(IDC_BITRATE), WindowStatus::Refused);
  EXPECT_FALSE(window.IsFieldBound(IDC_BITRATE));

  EXPECT_EQ(window.Text(IDC_HOURS), u"4");
  EXPECT_TRUE(window.IsReadOnly(IDC_HOURS));
  EXPECT_EQ(window.DeliveredNotifications(), std::vector<int>{IDC_DAYS});
  // Calls that fail are recorded as well: the second GetFieldText went to a removed control and
  // BindField met the injected fault. IsFieldBound and the test-side accessors leave no event.
  EXPECT_EQ(window.Events(), (std::vector<FakeEvent>{
                                 {FakeOp::SetFieldText, IDC_DAYS},
                                 {FakeOp::HoldNotifications, 0, true},
                                 {FakeOp::SetFieldText, IDC_HOURS},
                                 {FakeOp::HoldNotifications, 0, false},
                                 {FakeOp::SetFieldReadOnly, IDC_HOURS, true},
                                 {FakeOp::GetFieldText, IDC_DAYS},
                                 {FakeOp::GetFieldText, IDC_DAYS},
                                 {FakeOp::BindField, IDC_BITRATE},
                             }));
}

}  // namespace
