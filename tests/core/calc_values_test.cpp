/*
 * Checks a fresh record's defaults, the integer codes of its enums, and the lookup from control
 * ids to value fields. The tests step through ids from kFirstValueId, so they rely on the value
 * ids forming one unbroken run. Outside that run FieldValue yields a null pointer, though
 * FieldIdName can still know a name, as it does for the mode ids.
 */
#include "core/calc_values.h"

#include <gtest/gtest.h>

#include <string>

TEST(CalcValues, DefaultsAreTheFreshForm) {
  const CCalcValues v;
  EXPECT_EQ(v.m_nMode, CalcMode::RecordSize);
  EXPECT_EQ(v.m_nTimeSource, TimeSource::None);
  EXPECT_EQ(v.m_nSizeSource, SizeSource::None);
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    SCOPED_TRACE(id);
    // The channel count starts at 1 and the other values at 0. The pointer is dereferenced
    // unchecked, so a gap in the id run would crash here.
    EXPECT_EQ(*FieldValue(v, id), id == IDC_CHANNELS ? 1.0f : 0.0f);
  }
}

TEST(CalcValues, CodesAreThirtyTwoBitIntegers) {
  static_assert(sizeof(CalcMode) == 4 && sizeof(TimeSource) == 4 && sizeof(SizeSource) == 4);
  EXPECT_EQ(static_cast<int>(CalcMode::Bitrate), 2);
  EXPECT_EQ(static_cast<int>(TimeSource::Minutes), 3);
  EXPECT_EQ(static_cast<int>(SizeSource::Megabytes), 2);
}

TEST(CalcValues, FieldIdsMapToTheValuesInDeclarationOrder) {
  CCalcValues v;
  // clang-format off
  struct { int id; const char* name; float* field; } const cases[] = {
    {IDC_BITRATE, "IDC_BITRATE", &v.m_fBitrate},    {IDC_DAYS, "IDC_DAYS", &v.m_fDays},
    {IDC_HOURS, "IDC_HOURS", &v.m_fHours},          {IDC_MINUTES, "IDC_MINUTES", &v.m_fMinutes},
    {IDC_SIZE_GB, "IDC_SIZE_GB", &v.m_fSizeGB},     {IDC_SIZE_MB, "IDC_SIZE_MB", &v.m_fSizeMB},
    {IDC_CHANNELS, "IDC_CHANNELS", &v.m_fChannels}, {IDC_HDD_160G, "IDC_HDD_160G", &v.m_fHdd[0]},
    {IDC_HDD_250G, "IDC_HDD_250G", &v.m_fHdd[1]},   {IDC_HDD_320G, "IDC_HDD_320G", &v.m_fHdd[2]},
    {IDC_HDD_400G, "IDC_HDD_400G", &v.m_fHdd[3]},   {IDC_HDD_500G, "IDC_HDD_500G", &v.m_fHdd[4]},
    {IDC_HDD_750G, "IDC_HDD_750G", &v.m_fHdd[5]},   {IDC_HDD_1000G, "IDC_HDD_1000G", &v.m_fHdd[6]},
  };
  // clang-format on
  int expectedId = kFirstValueId;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Advancing by one per row catches a gap or a swapped id as well as a wrong field.
    EXPECT_EQ(c.id, expectedId++);
    EXPECT_EQ(FieldValue(v, c.id), c.field);
    EXPECT_EQ(FieldIdName(c.id), c.name);
  }
  // Seven input values plus seven disk counts.
  EXPECT_EQ(kValueCount, 14);
}

TEST(CalcValues, IdsOutsideTheValueFieldsHaveNoValue) {
  CCalcValues v;
  for (int id : {0, -1, IDC_MODE_SIZE, IDC_MODE_BITRATE, 1017, 1}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(FieldValue(v, id), nullptr);
  }
  EXPECT_EQ(FieldIdName(IDC_MODE_SIZE), "IDC_MODE_SIZE");
  EXPECT_EQ(FieldIdName(IDC_MODE_TIME), "IDC_MODE_TIME");
  EXPECT_EQ(FieldIdName(999), "");
  EXPECT_EQ(FieldIdName(1017), "");
}
