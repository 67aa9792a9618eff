#include "plan/risk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace dravelin::plan {
namespace {

constexpr double kYear = 8760;

// The failure rate per disk-hour of an annualised failure rate in percent.
double Lambda(double afr_percent) {
  return -std::log(1 - afr_percent / 100) / kYear;
}

// The repair rate per hour: replacement, then a rebuild of one disk.
double Mu(const DiskReliability& d, double disk_bytes) {
  return 1 / (d.replace_hours + disk_bytes / (d.rebuild_mb_per_s * 1e6) / 3600);
}

DiskReliability Disks(double afr_percent, double ure, double mb_per_s, double replace_hours) {
  DiskReliability d;
  d.afr_percent = afr_percent;
  d.ure_per_bit = ure;
  d.rebuild_mb_per_s = mb_per_s;
  d.replace_hours = replace_hours;
  return d;
}

ArrayShape Shape(RaidLevel raid, std::int64_t disks, double disk_tb, int set_size = 0) {
  ArrayShape a;
  a.raid = raid;
  a.disks = disks;
  a.set_size = set_size;
  a.disk_bytes = disk_tb * 1e12;
  return a;
}

std::string Name(const ArrayShape& a) {
  static const char* const kLevels[] = {"none",  "raid0",  "raid1",  "raid5",
                                        "raid6", "raid10", "raid50", "raid60"};
  std::string name = kLevels[static_cast<int>(a.raid)];
  name += " of ";
  name += std::to_string(a.disks);
  if (a.set_size > 0) {
    name += " in sets of ";
    name += std::to_string(a.set_size);
  }
  name += ", ";
  name += std::to_string(a.disk_bytes / 1e12);
  name += " TB";
  return name;
}

// The chance of reaching loss within `hours` in the chain of `n` disks
// tolerating `t` failures, by fourth-order Runge-Kutta integration of the
// forward equations dP/dt = P Q with a fixed step, states 0..t then loss.
double IntegratedLoss(double n, int t, double lambda, double mu, double p, double hours,
                      double step) {
  const int size = t + 2;
  std::vector<std::vector<double>> q(size, std::vector<double>(size, 0));
  for (int k = 0; k <= t; ++k) {
    // The failure into state t meets a read error with chance p: a loss.
    const double fail = (n - k) * lambda;
    q[k][k + 1] += k + 1 == t ? fail * (1 - p) : fail;
    q[k][t + 1] += k + 1 == t ? fail * p : 0;
    q[k][k] -= fail;
    if (k >= 1) {
      q[k][k - 1] += mu;
      q[k][k] -= mu;
    }
  }
  auto derivative = [&](const std::vector<double>& x) {
    std::vector<double> d(size, 0);
    for (int i = 0; i < size; ++i) {
      for (int j = 0; j < size; ++j) {
        d[j] += x[i] * q[i][j];
      }
    }
    return d;
  };
  auto plus = [&](const std::vector<double>& x, const std::vector<double>& d, double f) {
    std::vector<double> r(size);
    for (int i = 0; i < size; ++i) {
      r[i] = x[i] + f * d[i];
    }
    return r;
  };
  std::vector<double> x(size, 0);
  x[0] = 1;
  const long steps = std::lround(hours / step);
  const double h = hours / static_cast<double>(steps);
  for (long s = 0; s < steps; ++s) {
    const auto k1 = derivative(x);
    const auto k2 = derivative(plus(x, k1, h / 2));
    const auto k3 = derivative(plus(x, k2, h / 2));
    const auto k4 = derivative(plus(x, k3, h));
    for (int i = 0; i < size; ++i) {
      x[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
  }
  return x[t + 1];
}

TEST(ArrayRisk, Raid5MttdlIsTheClosedFormWithoutReadErrors) {
  struct {
    std::int64_t disks;
    double disk_tb, afr_percent, mb_per_s, replace_hours;
  } cases[] = {
      {3, 4, 1.7, 100, 24},  {4, 8, 1.7, 100, 24},  {6, 12, 2.5, 150, 48},  {8, 20, 1.0, 80, 0},
      {12, 16, 5.0, 200, 8}, {16, 24, 0.5, 50, 72}, {30, 8, 20.0, 100, 24},
  };
  for (const auto& c : cases) {
    const ArrayShape shape = Shape(RaidLevel::kRaid5, c.disks, c.disk_tb);
    SCOPED_TRACE(Name(shape));
    const DiskReliability d = Disks(c.afr_percent, 0, c.mb_per_s, c.replace_hours);
    const double n = static_cast<double>(c.disks);
    const double l = Lambda(c.afr_percent);
    const double mu = Mu(d, shape.disk_bytes);
    const double expected = ((2 * n - 1) * l + mu) / (n * (n - 1) * l * l);
    const ArrayRisk r = RiskOf(shape, d);
    EXPECT_NEAR(r.mttdl_hours / expected, 1, 1e-12);
    EXPECT_EQ(r.read_error_one_failed, 0);
    EXPECT_EQ(r.read_error_no_redundancy, 0);
  }
}

TEST(ArrayRisk, Raid6MttdlIsTheSolvedChain) {
  // The four-state chain solved by Cramer's rule in long double:
  // (nl) t0 - (nl) t1 = 1; -mu t0 + ((n-1)l + mu) t1 - (n-1)l q t2 = 1;
  // -mu t1 + ((n-2)l + mu) t2 = 1, q = 1 - p.
  struct {
    std::int64_t disks;
    double disk_tb, afr_percent, ure;
  } cases[] = {
      {4, 8, 1.7, 0}, {5, 8, 1.7, 1e-15}, {8, 20, 3, 1e-14}, {12, 12, 1, 1e-15}, {16, 4, 10, 0},
  };
  for (const auto& c : cases) {
    const ArrayShape shape = Shape(RaidLevel::kRaid6, c.disks, c.disk_tb);
    SCOPED_TRACE(Name(shape));
    const DiskReliability d = Disks(c.afr_percent, c.ure, 100, 24);
    const long double n = c.disks;
    const long double l = Lambda(c.afr_percent);
    const long double mu = Mu(d, shape.disk_bytes);
    const long double q = std::exp(-static_cast<long double>(n - 2) * shape.disk_bytes * 8 * c.ure);
    const long double m[3][3] = {
        {n * l, -n * l, 0}, {-mu, (n - 1) * l + mu, -(n - 1) * l * q}, {0, -mu, (n - 2) * l + mu}};
    auto det = [](const long double a[3][3]) {
      return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
             a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    long double first[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        first[i][j] = j == 0 ? 1 : m[i][j];
      }
    }
    const double expected = static_cast<double>(det(first) / det(m));
    EXPECT_NEAR(RiskOf(shape, d).mttdl_hours / expected, 1, 1e-9);
  }
}

TEST(ArrayRisk, WorkedExampleRaid6OfFiveEightTbDisks) {
  const ArrayRisk r = RiskOf(Shape(RaidLevel::kRaid6, 5, 8), DiskReliability{});
  EXPECT_NEAR(r.rebuild_hours, 22.2222, 1e-4);
  EXPECT_DOUBLE_EQ(r.rebuild_hours, 8e12 / 100e6 / 3600);
  // One failed: 4 disks read, 2.56e14 bits.
  EXPECT_DOUBLE_EQ(r.read_error_one_failed, 1 - std::exp(-2.56e14 * 1e-15));
  EXPECT_NEAR(r.read_error_one_failed, 0.2259, 5e-5);
  // Two failed: 3 disks read, 1.92e14 bits.
  EXPECT_DOUBLE_EQ(r.read_error_no_redundancy, 1 - std::exp(-1.92e14 * 1e-15));
  EXPECT_NEAR(r.read_error_no_redundancy, 0.1747, 5e-5);
  EXPECT_GT(r.loss_chance_year, 0);
  EXPECT_LT(r.loss_chance_year, 1e-3);
}

TEST(ArrayRisk, HotSparesStartTheRebuildsTheyCoverAtOnce) {
  // A RAID 6 array of 7 disks of 16 TB at the defaults: the wait of 24 h
  // before a rebuild, or none for the failures at a time the spares cover.
  const ArrayShape shape = Shape(RaidLevel::kRaid6, 7, 16);
  DiskReliability at_once;
  at_once.replace_hours = 0;
  const ArrayRisk waiting = RiskOf(shape, DiskReliability{});
  const ArrayRisk immediate = RiskOf(shape, at_once);
  EXPECT_NEAR(waiting.loss_chance_year * 100, 0.00452, 5e-6);
  EXPECT_NEAR(immediate.loss_chance_year * 100, 0.00295, 5e-6);
  struct Case {
    int covered;
    const ArrayRisk* same_as;  // null: between the two
  };
  // clang-format off
  const Case cases[] = {
      {0, &waiting},
      {1, nullptr},
      {2, &immediate},
      {3, &immediate},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.covered);
    DiskReliability d;
    d.spare_covered_failures = c.covered;
    const ArrayRisk r = RiskOf(shape, d);
    EXPECT_EQ(r.rebuild_hours, waiting.rebuild_hours);
    if (c.same_as) {
      EXPECT_EQ(r.loss_chance_year, c.same_as->loss_chance_year);
      EXPECT_EQ(r.mttdl_hours, c.same_as->mttdl_hours);
    } else {
      EXPECT_LT(r.loss_chance_year, waiting.loss_chance_year);
      EXPECT_GT(r.loss_chance_year, immediate.loss_chance_year);
      EXPECT_GT(r.mttdl_hours, waiting.mttdl_hours);
      EXPECT_LT(r.mttdl_hours, immediate.mttdl_hours);
    }
  }
  // A RAID 5 set and a mirrored pair tolerate one failure: one spare covers
  // it, as if the disk were replaced at once.
  for (const ArrayShape& one : {Shape(RaidLevel::kRaid5, 5, 8), Shape(RaidLevel::kRaid10, 8, 8)}) {
    DiskReliability spare;
    spare.spare_covered_failures = 1;
    EXPECT_EQ(RiskOf(one, spare).loss_chance_year, RiskOf(one, at_once).loss_chance_year);
  }
}

TEST(ArrayRisk, SparesCoverFailuresOfTheArraysTheyServe) {
  struct Case {
    std::int64_t spares;
    std::int64_t arrays;
    int covered;
  };
  // clang-format off
  const Case cases[] = {
      {0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {5, 1, 5},
      {1, 2, 0}, {1, 3, 0}, {2, 2, 1}, {3, 2, 1}, {4, 2, 2},
      {1, 0, 0}, {-1, 1, 0}, {3, -1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.spares) + " spares, " + std::to_string(c.arrays) + " arrays");
    EXPECT_EQ(SpareCoveredFailures(c.spares, c.arrays), c.covered);
  }
}

TEST(ArrayRisk, LossChanceMatchesAnIntegrationOfTheChain) {
  struct {
    RaidLevel raid;
    std::int64_t disks;
    double disk_tb, afr_percent, ure, replace_hours;
  } cases[] = {
      {RaidLevel::kRaid5, 3, 4, 1.7, 0, 24},     {RaidLevel::kRaid5, 4, 8, 1.7, 1e-15, 24},
      {RaidLevel::kRaid5, 8, 20, 5, 1e-14, 72},  {RaidLevel::kRaid5, 12, 12, 1, 1e-15, 0},
      {RaidLevel::kRaid5, 6, 16, 30, 1e-15, 24}, {RaidLevel::kRaid1, 2, 8, 1.7, 1e-15, 24},
      {RaidLevel::kRaid6, 5, 8, 1.7, 1e-15, 24}, {RaidLevel::kRaid6, 10, 20, 3, 1e-14, 48},
      {RaidLevel::kRaid6, 16, 4, 0.5, 0, 24},
  };
  for (const auto& c : cases) {
    const ArrayShape shape = Shape(c.raid, c.disks, c.disk_tb);
    SCOPED_TRACE(Name(shape));
    const DiskReliability d = Disks(c.afr_percent, c.ure, 100, c.replace_hours);
    const int t = c.raid == RaidLevel::kRaid6 ? 2 : 1;
    const double n = static_cast<double>(c.disks);
    const double p = 1 - std::exp(-(n - t) * shape.disk_bytes * 8 * c.ure);
    const double expected =
        IntegratedLoss(n, t, Lambda(c.afr_percent), Mu(d, shape.disk_bytes), p, kYear, 0.02);
    const ArrayRisk r = RiskOf(shape, d);
    EXPECT_NEAR(r.loss_chance_year / expected, 1, 1e-8) << r.loss_chance_year;
    // Rare losses arrive nearly as a Poisson process of rate 1 / MTTDL.
    if (expected < 1e-2) {
      EXPECT_NEAR(r.loss_chance_year / -std::expm1(-kYear / r.mttdl_hours), 1, 0.05);
    }
  }
}

TEST(ArrayRisk, TinyChancesKeepTheirPrecision) {
  // RAID 6 of 4 small disks at a low failure rate: about 1e-13 a year. The
  // chance is the integrated one to 1e-8, not 0 or a difference of ones.
  const ArrayShape shape = Shape(RaidLevel::kRaid6, 4, 0.5);
  const DiskReliability d = Disks(0.1, 0, 200, 2);
  const double expected =
      IntegratedLoss(4, 2, Lambda(0.1), Mu(d, shape.disk_bytes), 0, kYear, 0.01);
  const ArrayRisk r = RiskOf(shape, d);
  EXPECT_LT(r.loss_chance_year, 1e-11);
  EXPECT_NEAR(r.loss_chance_year / expected, 1, 1e-8) << r.loss_chance_year;
}

// A double-double number: hi + lo with |lo| at most half an ulp of hi, about
// 106 bits; sums and products by the error-free transformations (Dekker's
// split, so that no fused multiply-add is needed).
struct Wide {
  double hi = 0;
  double lo = 0;
  Wide() = default;
  Wide(double v) : hi(v) {}  // NOLINT: a double is an exact Wide
  Wide(double h, double l) : hi(h), lo(l) {}
};

Wide QuickSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

Wide TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

Wide TwoProduct(double a, double b) {
  auto split = [](double v) {
    const double c = 134217729.0 * v;  // 2^27 + 1
    const double high = c - (c - v);
    return Wide(high, v - high);
  };
  const double p = a * b;
  const Wide x = split(a);
  const Wide y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide operator+(Wide a, Wide b) {
  Wide s = TwoSum(a.hi, b.hi);
  const Wide t = TwoSum(a.lo, b.lo);
  s = QuickSum(s.hi, s.lo + t.hi);
  return QuickSum(s.hi, s.lo + t.lo);
}

Wide operator-(Wide a) {
  return {-a.hi, -a.lo};
}
Wide operator-(Wide a, Wide b) {
  return a + -b;
}

Wide operator*(Wide a, Wide b) {
  const Wide p = TwoProduct(a.hi, b.hi);
  return QuickSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Wide operator/(Wide a, Wide b) {
  const double q1 = a.hi / b.hi;
  Wide r = a - b * q1;
  const double q2 = r.hi / b.hi;
  r = r - b * q2;
  const double q3 = r.hi / b.hi;
  return QuickSum(q1, q2) + q3;
}

// A redundancy group's chain in double-double: states 0..t failed disks,
// then loss (t + 1), with the same rules as RiskOf (docs/plan/risk.md): a
// failure from k to k + 1 at (n - k) lambda, the one that leaves no
// redundancy a loss with chance p, a repair from k at spare_mu while k is
// at most `covered`, else at mu.
struct WideChain {
  int size = 0;
  Wide q[4][4];  // the generator, rows summing to 0
};

WideChain MakeWideChain(double n, int t, double lambda, double mu, double spare_mu, int covered,
                        double p, double keep) {
  WideChain c;
  c.size = t + 2;
  for (int k = 0; k <= t; ++k) {
    const Wide fail = Wide(n - k) * lambda;
    if (k + 1 == t) {
      c.q[k][k + 1] = fail * keep;
      c.q[k][t + 1] = fail * p;
    } else {
      c.q[k][k + 1] = fail;  // k == t: into loss
    }
    if (k >= 1) {
      c.q[k][k - 1] = k <= covered ? spare_mu : mu;
    }
    Wide out;
    for (int j = 0; j < c.size; ++j) {
      if (j != k) {
        out = out + c.q[k][j];
      }
    }
    c.q[k][k] = -out;
  }
  return c;
}

// The chance of loss within `hours` from state 0: exp(Q hours) by its
// Taylor series on a step of at most 1/8 of the largest outflow's time,
// then squared back; at 106 bits the 2^s growth of the rounding stays far
// below the double's.
double WideLossChance(const WideChain& c, double hours) {
  const int size = c.size;
  double largest = 0;
  for (int i = 0; i < size; ++i) {
    largest = std::max(largest, -c.q[i][i].hi);
  }
  int squarings = 0;
  double h = hours;
  while (largest * h > 0.125) {
    h /= 2;
    ++squarings;
  }
  using M = std::array<std::array<Wide, 4>, 4>;
  M a{};
  M sum{};
  M term{};
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) {
      a[i][j] = c.q[i][j] * h;
    }
    sum[i][i] = 1;
    term[i][i] = 1;
  }
  auto multiply = [&](const M& x, const M& y) {
    M r{};
    for (int i = 0; i < size; ++i) {
      for (int k = 0; k < size; ++k) {
        for (int j = 0; j < size; ++j) {
          r[i][j] = r[i][j] + x[i][k] * y[k][j];
        }
      }
    }
    return r;
  };
  for (int k = 1; k <= 40; ++k) {
    term = multiply(term, a);
    for (int i = 0; i < size; ++i) {
      for (int j = 0; j < size; ++j) {
        term[i][j] = term[i][j] / static_cast<double>(k);
        sum[i][j] = sum[i][j] + term[i][j];
      }
    }
  }
  for (int s = 0; s < squarings; ++s) {
    sum = multiply(sum, sum);
  }
  return sum[0][size - 1].hi + sum[0][size - 1].lo;
}

// The mean time to loss from state 0: -Q tau = 1 on the transient states,
// by elimination from the highest state down, each remaining diagonal the
// sum of its row's remaining outflows.
double WideMeanTimeToLoss(WideChain c) {
  const int lost = c.size - 1;
  Wide time[3] = {1, 1, 1};
  for (int m = lost - 1; m >= 1; --m) {
    Wide out = c.q[m][lost];
    for (int j = 0; j < m; ++j) {
      out = out + c.q[m][j];
    }
    for (int i = 0; i < m; ++i) {
      const Wide share = c.q[i][m] / out;
      c.q[i][lost] = c.q[i][lost] + share * c.q[m][lost];
      time[i] = time[i] + share * time[m];
      for (int j = 0; j < m; ++j) {
        if (j != i) {
          c.q[i][j] = c.q[i][j] + share * c.q[m][j];
        }
      }
    }
  }
  const Wide t = time[0] / c.q[0][lost];
  return t.hi + t.lo;
}

TEST(ArrayRisk, LossChanceAndMttdlMatchAHighPrecisionSolution) {
  struct Case {
    const char* name;
    ArrayShape array;
    DiskReliability disks;
    int covered = 0;
  };
  const double kRepairFloorBytes = 1;  // a rebuild of 1 byte at 10^6 MB/s: under 1e-9 h
  // clang-format off
  const Case cases[] = {
      {"raid5 of 3 x 1 TB rebuilt at 1e6 MB/s at once", Shape(RaidLevel::kRaid5, 3, 1), Disks(1.7, 0, 1e6, 0)},
      {"the same with read errors", Shape(RaidLevel::kRaid5, 3, 1), Disks(1.7, 1e-15, 1e6, 0)},
      {"raid5 of tiny disks at the repair floor", Shape(RaidLevel::kRaid5, 3, kRepairFloorBytes / 1e12), Disks(1.7, 0, 1e6, 0)},
      {"raid6 of tiny disks at the repair floor", Shape(RaidLevel::kRaid6, 6, kRepairFloorBytes / 1e12), Disks(1.7, 1e-15, 1e6, 0)},
      {"raid6 of 8 x 1 TB rebuilt at 1e6 MB/s at once", Shape(RaidLevel::kRaid6, 8, 1), Disks(1.7, 1e-15, 1e6, 0)},
      {"raid1 of 16 TB", Shape(RaidLevel::kRaid1, 2, 16), DiskReliability{}},
      {"raid5 of 6 x 16 TB", Shape(RaidLevel::kRaid5, 6, 16), DiskReliability{}},
      {"raid5 of 6 x 16 TB, no read errors", Shape(RaidLevel::kRaid5, 6, 16), Disks(1.7, 0, 100, 24)},
      {"raid6 of 8 x 16 TB", Shape(RaidLevel::kRaid6, 8, 16), DiskReliability{}},
      {"raid6 of 8 x 16 TB, no read errors", Shape(RaidLevel::kRaid6, 8, 16), Disks(1.7, 0, 100, 24)},
      {"raid10 of 8 x 16 TB", Shape(RaidLevel::kRaid10, 8, 16), DiskReliability{}},
      {"raid60 of 24 x 16 TB in sets of 8", Shape(RaidLevel::kRaid60, 24, 16, 8), DiskReliability{}},
      {"raid60 with many read errors", Shape(RaidLevel::kRaid60, 24, 16, 8), Disks(1.7, 1e-14, 100, 24)},
      {"raid6 of 7 x 16 TB, one spare", Shape(RaidLevel::kRaid6, 7, 16), DiskReliability{}, 1},
      {"raid6 of 7 x 16 TB, two spares", Shape(RaidLevel::kRaid6, 7, 16), DiskReliability{}, 2},
      {"raid5 of 6 x 16 TB, a spare, fast", Shape(RaidLevel::kRaid5, 6, 16), Disks(1.7, 1e-15, 1e5, 72), 1},
      {"raid6 of 12 x 1 TB, a spare, fast", Shape(RaidLevel::kRaid6, 12, 1), Disks(1.7, 0, 1e6, 720), 1},
      {"raid6, nearly always failing", Shape(RaidLevel::kRaid6, 12, 8), Disks(99.9, 1e-15, 100, 24)},
      {"raid5, nearly never failing", Shape(RaidLevel::kRaid5, 4, 8), Disks(1e-6, 0, 100, 24)},
      {"raid6, nearly never failing, fast", Shape(RaidLevel::kRaid6, 4, 1), Disks(1e-6, 0, 1e6, 0)},
      {"raid5, a slow rebuild", Shape(RaidLevel::kRaid5, 12, 20), Disks(1.7, 1e-15, 1e-3, 24)},
      {"raid6, a read error almost certain", Shape(RaidLevel::kRaid6, 8, 24), Disks(5, 1e-12, 100, 24)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskReliability d = c.disks;
    d.spare_covered_failures = c.covered;
    // The chain's rates as RiskOf derives them (docs/plan/risk.md).
    const double lambda = -std::log1p(-d.afr_percent / 100) / kYear;
    const double rebuild = c.array.disk_bytes / (d.rebuild_mb_per_s * 1e6) / 3600;
    const double mu = 1 / std::max(d.replace_hours + rebuild, 1e-9);
    const double spare_mu = 1 / std::max(rebuild, 1e-9);
    double n = static_cast<double>(c.array.disks);
    int t = 1;
    double groups = 1;
    switch (c.array.raid) {
      case RaidLevel::kRaid1:
        break;
      case RaidLevel::kRaid5:
        break;
      case RaidLevel::kRaid6:
        t = 2;
        break;
      case RaidLevel::kRaid10:
        groups = n / 2;
        n = 2;
        break;
      case RaidLevel::kRaid60:
        t = 2;
        groups = std::floor(n / c.array.set_size);
        n = c.array.set_size;
        break;
      default:
        FAIL() << "not in the table";
    }
    const double bits = (n - t) * c.array.disk_bytes * 8 * d.ure_per_bit;
    const WideChain chain =
        MakeWideChain(n, t, lambda, mu, spare_mu, c.covered, -std::expm1(-bits), std::exp(-bits));
    const double group_loss = WideLossChance(chain, kYear);
    const double loss = -std::expm1(groups * std::log1p(-group_loss));
    const double mttdl = WideMeanTimeToLoss(chain) / groups;

    const ArrayRisk r = RiskOf(c.array, d);
    EXPECT_NEAR(r.loss_chance_year / loss, 1, 1e-13) << r.loss_chance_year << " " << loss;
    EXPECT_NEAR(r.mttdl_hours / mttdl, 1, 1e-13) << r.mttdl_hours << " " << mttdl;
  }
}

std::vector<ArrayShape> ShapeTable() {
  std::vector<ArrayShape> shapes;
  for (double tb : {1.0, 8.0, 24.0}) {
    shapes.push_back(Shape(RaidLevel::kRaid1, 2, tb));
    for (std::int64_t n : {4, 5, 8, 12, 16}) {
      shapes.push_back(Shape(RaidLevel::kRaid5, n, tb));
      shapes.push_back(Shape(RaidLevel::kRaid6, n, tb));
    }
    shapes.push_back(Shape(RaidLevel::kRaid10, 8, tb));
    shapes.push_back(Shape(RaidLevel::kRaid50, 12, tb, 4));
    shapes.push_back(Shape(RaidLevel::kRaid60, 24, tb, 8));
    shapes.push_back(Shape(RaidLevel::kRaid0, 4, tb));
    shapes.push_back(Shape(RaidLevel::kNone, 1, tb));
  }
  return shapes;
}

TEST(ArrayRisk, PropertiesOverShapes) {
  const double rates[] = {25, 50, 100, 200, 400, 1000};
  for (const ArrayShape& shape : ShapeTable()) {
    for (double ure : {0.0, 1e-15, 1e-14}) {
      for (double afr : {0.5, 1.7, 8.0}) {
        std::string trace = Name(shape);
        trace += ", ure ";
        trace += std::to_string(ure * 1e15);
        trace += "e-15, afr ";
        trace += std::to_string(afr);
        SCOPED_TRACE(trace);
        ArrayRisk previous;
        for (std::size_t i = 0; i < std::size(rates); ++i) {
          const ArrayRisk r = RiskOf(shape, Disks(afr, ure, rates[i], 24));
          EXPECT_FALSE(std::isnan(r.loss_chance_year));
          EXPECT_FALSE(std::isnan(r.mttdl_hours));
          EXPECT_GE(r.loss_chance_year, 0);
          EXPECT_LE(r.loss_chance_year, 1);
          EXPECT_GT(r.mttdl_hours, 0);
          EXPECT_GE(r.read_error_one_failed, r.read_error_no_redundancy);
          EXPECT_LE(r.read_error_one_failed, 1);
          if (i > 0 && r.read_error_no_redundancy < 0.5) {
            // A faster rebuild never raises the risk, unless a rebuild
            // without redundancy almost surely meets a read error: then
            // nearly every failure is a loss, and the time a faster repair
            // moves from n - 1 disks at risk to n adds a little.
            EXPECT_LE(r.loss_chance_year, previous.loss_chance_year * (1 + 1e-12));
            EXPECT_GE(r.mttdl_hours, previous.mttdl_hours * (1 - 1e-12));
          }
          previous = r;
          // A higher failure rate never lowers it.
          const ArrayRisk worse = RiskOf(shape, Disks(afr * 2, ure, rates[i], 24));
          EXPECT_GE(worse.loss_chance_year, r.loss_chance_year);
          EXPECT_LE(worse.mttdl_hours, r.mttdl_hours);
          // More parity on the same disks never raises it.
          if (shape.raid == RaidLevel::kRaid5 || shape.raid == RaidLevel::kRaid50) {
            ArrayShape more = shape;
            more.raid = shape.raid == RaidLevel::kRaid5 ? RaidLevel::kRaid6 : RaidLevel::kRaid60;
            const ArrayRisk safer = RiskOf(more, Disks(afr, ure, rates[i], 24));
            EXPECT_LE(safer.loss_chance_year, r.loss_chance_year);
            EXPECT_GE(safer.mttdl_hours, r.mttdl_hours);
          }
        }
      }
    }
  }
}

TEST(ArrayRisk, NestedLevelsCombineIndependentGroups) {
  struct {
    ArrayShape array, group;
    double groups;
  } cases[] = {
      {Shape(RaidLevel::kRaid10, 8, 8), Shape(RaidLevel::kRaid1, 2, 8), 4},
      {Shape(RaidLevel::kRaid10, 9, 8), Shape(RaidLevel::kRaid1, 2, 8), 4},
      {Shape(RaidLevel::kRaid10, 40, 20), Shape(RaidLevel::kRaid1, 2, 20), 20},
      {Shape(RaidLevel::kRaid50, 12, 8, 4), Shape(RaidLevel::kRaid5, 4, 8), 3},
      {Shape(RaidLevel::kRaid50, 30, 12, 6), Shape(RaidLevel::kRaid5, 6, 12), 5},
      {Shape(RaidLevel::kRaid60, 12, 8, 6), Shape(RaidLevel::kRaid6, 6, 8), 2},
      {Shape(RaidLevel::kRaid60, 64, 20, 8), Shape(RaidLevel::kRaid6, 8, 20), 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.array));
    const DiskReliability d = Disks(3, 1e-15, 100, 24);
    const ArrayRisk array = RiskOf(c.array, d);
    const ArrayRisk group = RiskOf(c.group, d);
    EXPECT_NEAR(array.loss_chance_year / (1 - std::pow(1 - group.loss_chance_year, c.groups)), 1,
                1e-12);
    EXPECT_DOUBLE_EQ(array.mttdl_hours, group.mttdl_hours / c.groups);
    EXPECT_EQ(array.read_error_one_failed, group.read_error_one_failed);
    EXPECT_EQ(array.read_error_no_redundancy, group.read_error_no_redundancy);
    EXPECT_EQ(array.rebuild_hours, group.rebuild_hours);
  }
  // A mirrored pair reads its one other disk; a RAID 5 set tolerates one.
  const ArrayRisk pair = RiskOf(Shape(RaidLevel::kRaid1, 2, 8), DiskReliability{});
  EXPECT_DOUBLE_EQ(pair.read_error_one_failed, 1 - std::exp(-8e12 * 8 * 1e-15));
  EXPECT_EQ(pair.read_error_no_redundancy, pair.read_error_one_failed);
  const ArrayRisk raid5 = RiskOf(Shape(RaidLevel::kRaid5, 6, 8), DiskReliability{});
  EXPECT_DOUBLE_EQ(raid5.read_error_one_failed, 1 - std::exp(-5 * 8e12 * 8 * 1e-15));
  EXPECT_EQ(raid5.read_error_no_redundancy, raid5.read_error_one_failed);
}

TEST(ArrayRisk, SingleDisksAndStripesAreLostAtTheFirstFailure) {
  struct {
    ArrayShape array;
    double afr_percent;
    double disks_lost_with;  // disks whose first failure loses the array
  } cases[] = {
      {Shape(RaidLevel::kNone, 1, 8), 1.7, 1}, {Shape(RaidLevel::kNone, 12, 8), 1.7, 1},
      {Shape(RaidLevel::kNone, 1, 20), 25, 1}, {Shape(RaidLevel::kRaid0, 2, 8), 1.7, 2},
      {Shape(RaidLevel::kRaid0, 8, 12), 3, 8}, {Shape(RaidLevel::kRaid0, 100, 4), 50, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.array));
    const ArrayRisk r = RiskOf(c.array, Disks(c.afr_percent, 1e-15, 100, 24));
    const double a = c.afr_percent / 100;
    EXPECT_NEAR(r.loss_chance_year, 1 - std::pow(1 - a, c.disks_lost_with), 1e-15);
    EXPECT_NEAR(r.mttdl_hours * c.disks_lost_with * Lambda(c.afr_percent), 1, 1e-14);
    EXPECT_EQ(r.read_error_one_failed, 0);
    EXPECT_EQ(r.read_error_no_redundancy, 0);
    EXPECT_DOUBLE_EQ(r.rebuild_hours, c.array.disk_bytes / 100e6 / 3600);
  }
}

TEST(ArrayRisk, ExtremesStayInRange) {
  struct {
    const char* name;
    ArrayShape array;
    DiskReliability disks;
  } cases[] = {
      {"no read errors", Shape(RaidLevel::kRaid6, 16, 24), Disks(1.7, 0, 100, 24)},
      {"a read error certain", Shape(RaidLevel::kRaid5, 8, 24), Disks(1.7, 1, 100, 24)},
      {"huge disks", Shape(RaidLevel::kRaid6, 8, 1e18), Disks(1.7, 1e-15, 100, 24)},
      {"huge disks, no read errors", Shape(RaidLevel::kRaid60, 16, 1e18, 8),
       Disks(1.7, 0, 100, 24)},
      {"empty disks replaced at once", Shape(RaidLevel::kRaid5, 4, 0), Disks(1.7, 1e-15, 100, 0)},
      {"tiny disks", Shape(RaidLevel::kRaid10, 4, 1e-12), Disks(1.7, 1e-15, 1e6, 0)},
      {"nearly always failing", Shape(RaidLevel::kRaid6, 12, 8), Disks(99.999, 1e-15, 100, 24)},
      {"nearly never failing", Shape(RaidLevel::kRaid6, 12, 8), Disks(1e-9, 1e-15, 100, 24)},
      {"slow rebuild", Shape(RaidLevel::kRaid5, 12, 20), Disks(1.7, 1e-15, 1e-6, 24)},
      {"ten million disks", Shape(RaidLevel::kRaid60, 10'000'000, 20, 10),
       Disks(1.7, 1e-15, 100, 24)},
      {"a raid5 of ten million", Shape(RaidLevel::kRaid5, 10'000'000, 20),
       Disks(1.7, 1e-15, 100, 24)},
      {"raid50 without a set size", Shape(RaidLevel::kRaid50, 8, 8, 0), Disks(1.7, 1e-15, 100, 24)},
      {"raid60 of fewer disks than a set", Shape(RaidLevel::kRaid60, 4, 8, 8),
       Disks(1.7, 1e-15, 100, 24)},
      {"no disks", Shape(RaidLevel::kRaid10, 0, 8), Disks(1.7, 1e-15, 100, 24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ArrayRisk r = RiskOf(c.array, c.disks);
    for (double chance :
         {r.loss_chance_year, r.read_error_one_failed, r.read_error_no_redundancy}) {
      EXPECT_FALSE(std::isnan(chance));
      EXPECT_GE(chance, 0);
      EXPECT_LE(chance, 1);
    }
    EXPECT_FALSE(std::isnan(r.mttdl_hours));
    EXPECT_GE(r.mttdl_hours, 0);
    EXPECT_FALSE(std::isnan(r.rebuild_hours));
  }
  // A certain read error makes the first failure a loss, as in a stripe.
  const ArrayRisk certain = RiskOf(Shape(RaidLevel::kRaid5, 8, 24), Disks(1.7, 1, 100, 24));
  EXPECT_EQ(certain.read_error_one_failed, 1);
  const ArrayRisk stripe = RiskOf(Shape(RaidLevel::kRaid0, 8, 24), Disks(1.7, 1, 100, 24));
  EXPECT_NEAR(certain.loss_chance_year / stripe.loss_chance_year, 1, 1e-13);
}

TEST(SiteRisk, CombinesIndependentArrays) {
  ArrayRisk a;
  a.loss_chance_year = 1e-4;
  a.mttdl_hours = 8e7;
  ArrayRisk b;
  b.loss_chance_year = 0.02;
  b.mttdl_hours = 4e5;
  ArrayRisk never;
  never.loss_chance_year = 0;
  never.mttdl_hours = std::numeric_limits<double>::infinity();
  ArrayRisk certain;
  certain.loss_chance_year = 1;
  certain.mttdl_hours = 100;

  const SiteRisk site = CombinedRisk({a, b, never}, {10, 3, 5});
  EXPECT_NEAR(site.loss_chance_year / (1 - std::pow(1 - 1e-4, 10) * std::pow(1 - 0.02, 3)), 1,
              1e-13);
  EXPECT_DOUBLE_EQ(site.mttdl_hours, 1 / (10 / 8e7 + 3 / 4e5));

  // One array of each gives its own figures.
  const SiteRisk one = CombinedRisk({b}, {1});
  EXPECT_DOUBLE_EQ(one.loss_chance_year, b.loss_chance_year);
  EXPECT_DOUBLE_EQ(one.mttdl_hours, b.mttdl_hours);
  // Tiny chances add up without rounding away: 1000 arrays of 1e-15.
  ArrayRisk tiny;
  tiny.loss_chance_year = 1e-15;
  tiny.mttdl_hours = 1e19;
  EXPECT_NEAR(CombinedRisk({tiny}, {1000}).loss_chance_year / 1e-12, 1, 1e-9);
  // No arrays, none counted, or none that can fail: no loss.
  const SiteRisk none = CombinedRisk({}, {});
  EXPECT_EQ(none.loss_chance_year, 0);
  EXPECT_TRUE(std::isinf(none.mttdl_hours));
  EXPECT_EQ(CombinedRisk({certain, a}, {0, 0}).loss_chance_year, 0);
  EXPECT_TRUE(std::isinf(CombinedRisk({never}, {7}).mttdl_hours));
  // A certain loss stays certain.
  EXPECT_EQ(CombinedRisk({a, certain}, {4, 1}).loss_chance_year, 1);
  // A missing count adds nothing.
  EXPECT_DOUBLE_EQ(CombinedRisk({a, b}, {2}).mttdl_hours, a.mttdl_hours / 2);
}

}  // namespace
}  // namespace dravelin::plan
