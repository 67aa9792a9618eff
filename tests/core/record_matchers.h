#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/calc_values.h"

// Describes a single-precision value with its bit pattern, so that -0, NaN
// payloads and the last bit of a mantissa show in a failure message.
inline std::string DescribeFloat(float value) {
  std::ostringstream out;
  out.precision(9);
  out << value << " [0x" << std::hex << std::bit_cast<std::uint32_t>(value) << "]";
  return out.str();
}

// Passes when both records hold the same bits in every field.
inline ::testing::AssertionResult SameRecord(const CCalcValues& actual,
                                             const CCalcValues& expected) {
  std::ostringstream diff;
  auto ints = [&](const char* name, std::int32_t a, std::int32_t e) {
    if (a != e)
      diff << "\n  " << name << ": " << a << ", expected " << e;
  };
  ints("m_nMode", static_cast<std::int32_t>(actual.m_nMode),
       static_cast<std::int32_t>(expected.m_nMode));
  for (int id = kFirstValueId; id <= kLastValueId; ++id) {
    const float a = *FieldValue(actual, id);
    const float e = *FieldValue(expected, id);
    if (std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(e)) {
      diff << "\n  " << FieldIdName(id) << ": " << DescribeFloat(a) << ", expected "
           << DescribeFloat(e);
    }
  }
  ints("m_nTimeSource", static_cast<std::int32_t>(actual.m_nTimeSource),
       static_cast<std::int32_t>(expected.m_nTimeSource));
  ints("m_nSizeSource", static_cast<std::int32_t>(actual.m_nSizeSource),
       static_cast<std::int32_t>(expected.m_nSizeSource));
  if (diff.str().empty())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "records differ:" << diff.str();
}
