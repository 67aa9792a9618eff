/*
 * Checks the placement arithmetic and the path rules of shell_rules on plain numbers and strings,
 * with no window or real file involved. Four of the tests walk a table, and SCOPED_TRACE puts the
 * current row into any failure message. The last one instead runs in sequence on a single buffer,
 * whose content carries over from one call to the next.
 */
#include "win/shell_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace shell_rules;

// An icon larger than the client area gets a negative offset: client 0 gives (0 - 32 + 1) / 2 =
// -31 / 2 = -15.
TEST(IconOffset, CentresAndTruncatesTowardZero) {
  // clang-format off
  struct { int client, icon, offset; } cases[] = {
      {160, 32, 64},   // (160 - 32 + 1) / 2 = 64
      {28,  32, -1},   // (28 - 32 + 1) / 2 = -3 / 2 = -1, not -2
      {32,  32, 0},
      {33,  32, 1},
      {31,  32, 0},
      {0,   32, -15},
      {48,  48, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "client " << c.client << ", icon " << c.icon);
    EXPECT_EQ(IconOffset(c.client, c.icon), c.offset);
  }
}

// Centring comes first, then the limits. For the owner at 1100 to 1400, (1100 + 1400 - 200) / 2 =
// 1150 would end at 1350, so the start moves back to 1280 - 200 = 1080. When the extent exceeds
// the area, the near edge wins: 0, not 800 - 1000 = -200.
TEST(CentredStart, CentresThenKeepsInsideTheArea) {
  // clang-format off
  struct { const char* name; int from, to, extent, areaFrom, areaTo, start; } cases[] = {
      {"centred on the area",           0,    1280, 600,  0,   1280, 340},
      {"odd extent",                    0,    1280, 601,  0,   1280, 340},
      {"centred over an owner",         100,  700,  200,  0,   1280, 300},
      {"owner near the far edge",       1100, 1400, 200,  0,   1280, 1080},
      {"owner near the near edge",      -300, 100,  300,  0,   1280, 0},
      {"area with an offset",           40,   1000, 300,  40,  1000, 370},
      {"larger than the area",          0,    800,  1000, 0,   800,  0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CentredStart(c.from, c.to, c.extent, c.areaFrom, c.areaTo), c.start);
  }
}

// Backslash, slash and a drive colon all end the folder part, and only the last dot of the file
// name starts the extension.
TEST(ModuleNames, AppNameIsTheFileNameWithoutExtension) {
  // clang-format off
  struct { std::wstring_view path, name; } cases[] = {
      {L"C:\\Program Files\\Dravelin\\Dravelin.exe", L"Dravelin"},
      {L"Z:/work/build/Storage.exe",                 L"Storage"},
      {L"C:\\dir.with.dots\\Dravelin",               L"Dravelin"},
      {L"C:\\a\\my.calc.exe",                        L"my.calc"},
      {L"Dravelin.exe",                              L"Dravelin"},
      {L"C:Dravelin.EXE",                            L"Dravelin"},
      {L"",                                          L""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(AppNameOf(c.path), c.name);
  }
}

TEST(ModuleNames, SiblingPathReplacesTheExtension) {
  // clang-format off
  struct { std::wstring_view path, suffix, sibling; } cases[] = {
      {L"C:\\bin\\Dravelin.exe",       L".HLP",    L"C:\\bin\\Dravelin.HLP"},
      {L"C:\\bin\\Storage.exe",        L".HLP",    L"C:\\bin\\Storage.HLP"},
      {L"C:\\bin.d\\Dravelin",         L".HLP",    L"C:\\bin.d\\Dravelin.HLP"},
      {L"C:\\bin\\Dravelin.exe",       L"LOC.dll", L"C:\\bin\\DravelinLOC.dll"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sibling.begin(), c.sibling.end()));
    wchar_t out[64];
    // ASSERT, since out is uninitialised and must not be read after a failure.
    ASSERT_TRUE(SiblingPath(out, std::size(out), c.path, c.suffix));
    EXPECT_EQ(std::wstring_view(out), c.sibling);
  }
}

TEST(ModuleNames, JoinIntoRefusesWhatDoesNotFit) {
  wchar_t out[8] = L"keep";
  EXPECT_FALSE(JoinInto(out, std::size(out), L"Drave", L"lin"));  // 8 characters and the zero
  // A refused join leaves the buffer as it was.
  EXPECT_EQ(std::wstring_view(out), L"keep");
  // Seven characters and the zero fill the buffer exactly.
  EXPECT_TRUE(JoinInto(out, std::size(out), L"Drave", L"li"));
  EXPECT_EQ(std::wstring_view(out), L"Draveli");
}

}  // namespace
