#include "plan/risk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "plan/storage.h"

namespace dravelin::plan {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A repair (replacement and rebuild) takes at least this long, so that the
// repair rate stays finite for a disk of 0 bytes replaced at once.
constexpr double kShortestRepairHours = 1e-9;

// The most transient states of a redundancy group: 0, 1 and 2 failed disks.
constexpr int kMaxTransient = 3;
// With the absorbing state, data lost.
constexpr int kMaxStates = kMaxTransient + 1;

using Matrix = std::array<std::array<double, kMaxStates>, kMaxStates>;

// The chance of at least one unrecoverable read error while reading
// `disks_read` disks of `disk_bytes` bytes: 1 - e^(-bits * ure).
double ReadErrorChance(double disks_read, double disk_bytes, double ure_per_bit) {
  if (!(disks_read > 0) || !(disk_bytes > 0) || !(ure_per_bit > 0)) {
    return 0;
  }
  return -std::expm1(-(disks_read * disk_bytes * 8 * ure_per_bit));
}

// A redundancy group's chain: transient states 0..states-1 (disks failed),
// the rates between them and the rates into loss, all non-negative.
struct Chain {
  int states = 1;
  double rate[kMaxTransient][kMaxTransient] = {};  // [from][to], from != to
  double loss[kMaxTransient] = {};                 // [from] into loss

  double Out(int k) const {
    double out = loss[k];
    for (int j = 0; j < states; ++j) {
      if (j != k) {
        out += rate[k][j];
      }
    }
    return out;
  }
};

// The chain of `n` disks tolerating `t` (1 or 2) failures, each failing at
// `lambda` per hour, repaired one at a time: at `spare_mu` per hour while
// at most `covered` disks have failed (hot spares stand in for them), else
// at `mu`. The failure
// that leaves no redundancy starts a rebuild that must read the n - t
// others; with chance `p` it meets a read error, counted as a loss at that
// failure (`keep` = 1 - p, passed separately to keep it exact), so that a
// faster rebuild never brings a loss forward.
Chain GroupChain(double n, int t, double lambda, double mu, double spare_mu, int covered, double p,
                 double keep) {
  Chain c;
  c.states = t + 1;
  for (int k = 0; k <= t; ++k) {
    const double fail = (n - k) * lambda;
    if (k + 1 < t) {
      c.rate[k][k + 1] = fail;
    } else if (k + 1 == t) {
      c.rate[k][k + 1] = fail * keep;
      c.loss[k] += fail * p;
    } else {
      c.loss[k] += fail;
    }
    if (k >= 1) {
      c.rate[k][k - 1] = k <= covered ? spare_mu : mu;
    }
  }
  return c;
}

// The mean time from state 0 to loss: the solution of -Q tau = 1 on the
// transient states, by Gaussian elimination of the states from the highest
// down, in the form that keeps every quantity a sum of non-negative terms
// (each diagonal is recomputed as the sum of its row's remaining outflows
// instead of by subtraction), so that it is exact to rounding even when
// repairs are millions of times faster than failures.
double MeanTimeToLoss(Chain c) {
  double time[kMaxTransient] = {1, 1, 1};  // hours spent per visit, accumulated
  for (int m = c.states - 1; m >= 1; --m) {
    c.states = m + 1;
    const double out = c.Out(m);
    c.states = m;
    if (!(out > 0)) {
      // Only when disks never fail: every state's outflow holds a failure.
      return kInfinity;
    }
    for (int i = 0; i < m; ++i) {
      const double share = c.rate[i][m] / out;
      if (share == 0) {
        continue;
      }
      c.loss[i] += share * c.loss[m];
      time[i] += share * time[m];
      for (int j = 0; j < m; ++j) {
        if (j != i) {
          c.rate[i][j] += share * c.rate[m][j];
        }
      }
      c.rate[i][m] = 0;
    }
  }
  const double out = c.loss[0];
  return out > 0 ? time[0] / out : kInfinity;
}

// A transition matrix P(h) of the chain with loss as its last state, kept
// in the form whose squaring does not lose relative precision: the entries
// off the diagonal, and for each state both its entry on the diagonal and
// its complement, the chance of having left (the sum of the row's other
// entries, as each row sums to 1). A diagonal entry near 1 is taken as 1
// less its complement, whose rounding does not compound; squaring one
// directly would double its relative error each time, 2^s in all.
struct Transitions {
  Matrix off{};  // [from][to], from != to; the diagonal holds 0
  std::array<double, kMaxStates> stay{};
  std::array<double, kMaxStates> left{};
};

// The diagonal entry of a state that has left with chance `left`: 1 less it
// while that keeps its relative precision (left at most 1/2), else the
// entry computed directly, a sum of non-negative terms.
double Stay(double left, double direct) {
  return left <= 0.5 ? 1 - left : direct;
}

// P(2h) = P(h)^2: every entry a sum of non-negative products.
Transitions Square(const Transitions& p, int size) {
  auto at = [&](int i, int j) { return i == j ? p.stay[i] : p.off[i][j]; };
  Transitions r;
  for (int i = 0; i < size; ++i) {
    double left = 0;
    for (int j = 0; j < size; ++j) {
      if (j == i) {
        continue;
      }
      double v = 0;
      for (int k = 0; k < size; ++k) {
        v += at(i, k) * at(k, j);
      }
      r.off[i][j] = v;
      left += v;
    }
    double direct = p.stay[i] * p.stay[i];
    for (int k = 0; k < size; ++k) {
      if (k != i) {
        direct += p.off[i][k] * p.off[k][i];
      }
    }
    r.left[i] = left;
    r.stay[i] = Stay(left, direct);
  }
  return r;
}

Matrix Multiply(const Matrix& a, const Matrix& b, int size) {
  Matrix r{};
  for (int i = 0; i < size; ++i) {
    for (int k = 0; k < size; ++k) {
      const double aik = a[i][k];
      if (aik == 0) {
        continue;
      }
      for (int j = 0; j < size; ++j) {
        r[i][j] += aik * b[k][j];
      }
    }
  }
  return r;
}

// The chance of reaching loss from state 0 within `hours`: the entry of
// exp(Q hours), Q the generator with loss as its last state. Uniformised:
// with L the largest outflow, A = Q + L I has no negative entry and
// exp(Q h) = e^(-L h) sum_k (A h)^k / k!; h = hours / 2^s with L h at most
// 1/2, then squared s times as Transitions. Every term is non-negative and
// no diagonal entry near 1 is squared, so that the relative error grows by
// a few roundings a squaring: a tiny chance keeps its relative precision
// however fast the repairs.
double LossChance(const Chain& c, double hours) {
  const int size = c.states + 1;
  const int lost = c.states;
  double largest = 0;
  double out[kMaxTransient] = {};
  for (int k = 0; k < c.states; ++k) {
    out[k] = c.Out(k);
    largest = std::max(largest, out[k]);
  }
  if (!(largest > 0) || !(hours > 0)) {
    return 0;
  }
  const double span = largest * hours;
  // span / 2^squarings < 1/2; the rates are finite and at most 10^9 per
  // hour or so, far below the cap.
  const int squarings = span > 0.5 ? std::min(std::ilogb(span * 2), 1999) + 1 : 0;
  const double h = std::ldexp(hours, -squarings);

  Matrix a{};
  for (int i = 0; i < c.states; ++i) {
    for (int j = 0; j < c.states; ++j) {
      a[i][j] = (i == j ? largest - out[i] : c.rate[i][j]) * h;
    }
    a[i][lost] = c.loss[i] * h;
  }
  a[lost][lost] = largest * h;

  Matrix sum{};
  Matrix term{};
  for (int i = 0; i < size; ++i) {
    sum[i][i] = 1;
    term[i][i] = 1;
  }
  constexpr double kNegligible = 0x1p-60;
  for (int k = 1; k <= 64; ++k) {
    term = Multiply(term, a, size);
    bool converged = k >= size - 1;
    for (int i = 0; i < size; ++i) {
      for (int j = 0; j < size; ++j) {
        term[i][j] /= k;
        sum[i][j] += term[i][j];
        if (term[i][j] > kNegligible * sum[i][j]) {
          converged = false;
        }
      }
    }
    if (converged) {
      break;
    }
  }
  const double scale = std::exp(-largest * h);
  Transitions p;
  for (int i = 0; i < size; ++i) {
    double left = 0;
    for (int j = 0; j < size; ++j) {
      if (j != i) {
        p.off[i][j] = sum[i][j] * scale;
        left += p.off[i][j];
      }
    }
    p.left[i] = left;
    p.stay[i] = Stay(left, sum[i][i] * scale);
  }
  for (int s = 0; s < squarings; ++s) {
    p = Square(p, size);
  }
  return std::clamp(p.off[0][lost], 0.0, 1.0);
}

// The chance that at least one of `groups` independent groups, each losing
// data with chance `p`, loses data: 1 - (1 - p)^groups.
double AnyOf(double p, double groups) {
  if (!(p > 0)) {
    return 0;
  }
  if (p >= 1) {
    return 1;
  }
  return std::clamp(-std::expm1(groups * std::log1p(-p)), 0.0, 1.0);
}

}  // namespace

ArrayRisk RiskOf(const ArrayShape& array, const DiskReliability& disks) {
  ArrayRisk risk;
  const double afr = std::clamp(disks.afr_percent / 100, 0.0, 1.0);
  // -ln(1 - AFR): the failures per disk-year, so that a disk survives a year
  // with chance 1 - AFR.
  const double per_year = afr > 0 ? -std::log1p(-afr) : 0;
  const double lambda = per_year / kHoursPerYear;
  const bool certain = !(lambda < kInfinity);  // every disk fails at once
  const double disk_bytes = array.disk_bytes > 0 ? array.disk_bytes : 0;
  const double rate = disks.rebuild_mb_per_s > 0 ? disks.rebuild_mb_per_s * 1e6 : 0;
  risk.rebuild_hours = disk_bytes == 0 ? 0 : rate > 0 ? disk_bytes / rate / 3600 : kInfinity;

  const double ure = disks.ure_per_bit > 0 ? disks.ure_per_bit : 0;
  const double replace = disks.replace_hours > 0 ? disks.replace_hours : 0;
  const double repair = std::max(replace + risk.rebuild_hours, kShortestRepairHours);
  const double mu = 1 / repair;  // 0 when a rebuild never ends
  // With a hot spare standing in, the rebuild starts at once.
  const double spare_mu = 1 / std::max(risk.rebuild_hours, kShortestRepairHours);

  double n = 0;  // disks in one redundancy group
  int t = 0;     // failures it tolerates
  double groups = 1;
  const double array_disks = static_cast<double>(std::max<std::int64_t>(array.disks, 1));
  switch (array.raid) {
    case RaidLevel::kNone:
    case RaidLevel::kRaid0: {
      // Lost at the first failure of any disk; none: one disk.
      const double count = array.raid == RaidLevel::kNone ? 1 : array_disks;
      risk.loss_chance_year = AnyOf(afr, count);
      risk.mttdl_hours = certain ? 0 : lambda > 0 ? 1 / (count * lambda) : kInfinity;
      return risk;
    }
    case RaidLevel::kRaid1:
      n = 2;
      t = 1;
      break;
    case RaidLevel::kRaid5:
      n = std::max(array_disks, 2.0);
      t = 1;
      break;
    case RaidLevel::kRaid6:
      n = std::max(array_disks, 3.0);
      t = 2;
      break;
    case RaidLevel::kRaid10:
      n = 2;
      t = 1;
      groups = std::max(std::floor(array_disks / 2), 1.0);
      break;
    case RaidLevel::kRaid50:
    case RaidLevel::kRaid60:
      t = SetsOf(array.raid)->parity_disks;
      n = std::max(static_cast<double>(array.set_size), t + 1.0);
      groups = std::max(std::floor(array_disks / n), 1.0);
      break;
  }

  risk.read_error_one_failed = ReadErrorChance(n - 1, disk_bytes, ure);
  risk.read_error_no_redundancy = ReadErrorChance(n - t, disk_bytes, ure);
  const double bits_ure = ure > 0 && disk_bytes > 0 ? (n - t) * disk_bytes * 8 * ure : 0;
  const double keep = std::exp(-bits_ure);
  if (certain) {
    risk.loss_chance_year = 1;
    risk.mttdl_hours = 0;
    return risk;
  }

  const Chain chain = GroupChain(n, t, lambda, mu, spare_mu, disks.spare_covered_failures,
                                 risk.read_error_no_redundancy, keep);
  const double group_loss = LossChance(chain, kHoursPerYear);
  risk.loss_chance_year = AnyOf(group_loss, groups);
  // Independent groups: the standard approximation of their first loss.
  risk.mttdl_hours = MeanTimeToLoss(chain) / groups;
  return risk;
}

int SpareCoveredFailures(std::int64_t spares, std::int64_t arrays) {
  if (spares <= 0 || arrays <= 0) {
    return 0;
  }
  return static_cast<int>(std::min<std::int64_t>(spares / arrays, std::numeric_limits<int>::max()));
}

SiteRisk CombinedRisk(const std::vector<ArrayRisk>& arrays,
                      const std::vector<std::int64_t>& counts) {
  SiteRisk site;
  double log_keep = 0;  // ln of the chance that no array loses data
  double loss_rate = 0;
  const std::size_t n = std::min(arrays.size(), counts.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (counts[i] <= 0) {
      continue;
    }
    const double count = static_cast<double>(counts[i]);
    const double p = std::clamp(arrays[i].loss_chance_year, 0.0, 1.0);
    if (p >= 1) {
      log_keep = -kInfinity;
    } else if (p > 0) {
      log_keep += count * std::log1p(-p);
    }
    const double mttdl = arrays[i].mttdl_hours;
    loss_rate += mttdl > 0 ? count / mttdl : kInfinity;
  }
  site.loss_chance_year = std::clamp(-std::expm1(log_keep), 0.0, 1.0);
  site.mttdl_hours = loss_rate > 0 ? 1 / loss_rate : kInfinity;
  return site;
}

}  // namespace dravelin::plan
