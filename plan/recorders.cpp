#include "plan/recorders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "plan/limit.h"
#include "text/quoting.h"

namespace dravelin::plan {

namespace {

// The figures the limits bind: cameras, peak bit/s and stored bytes.
constexpr int kFigures = 3;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

struct Figures {
  double v[kFigures] = {0, 0, 0};
};

// What one recorder may hold of each figure; infinite where no limit
// binds (so that a finite sum always fits). The bitrate and the bytes are
// widened by the limits' tolerance (Widened), so that every comparison
// below is AtMost; the cameras are whole and compared as they are.
struct Bounds {
  double limit[kFigures] = {kInfinite, kInfinite, kInfinite};

  // Whether `load` plus `add` stays within every limit, compared as summed.
  bool Fit(const Figures& load, const Figures& add) const {
    return (load.v[0] + add.v[0] <= limit[0]) & (load.v[1] + add.v[1] <= limit[1]) &
           (load.v[2] + add.v[2] <= limit[2]);
  }
  bool Binds(int k) const { return limit[k] < kInfinite; }

  // `f` with 0 for the figures no limit binds, which take no part.
  Figures Bound(Figures f) const {
    for (int k = 0; k < kFigures; ++k) {
      if (!Binds(k)) {
        f.v[k] = 0;
      }
    }
    return f;
  }
};

// The open recorders' loads, to find the first recorder that still takes a
// load. The recorders are in blocks of kBlock, under a tree over the
// blocks. Every node keeps, for each shape of load (the figure a recorder
// is fullest in, as a share of its limit), the least of each figure over
// its recorders of that shape. A node where for every shape some figure's least plus the load
// exceeds its limit holds no recorder that takes the load (a rounded sum never falls as an addend
// grows), so the search passes it over; the blocks it reaches it scans in order. So it returns the
// same recorder as a scan of all in order; the shapes keep recorders full in different figures from
// making a node look as if it had room.
class FirstFit {
 public:
  // A load that takes nothing more: a recorder that is full.
  static constexpr Figures kFull{{kInfinite, kInfinite, kInfinite}};

  explicit FirstFit(const Bounds& bounds) : bounds_(bounds) {
    for (int k = 0; k < kFigures; ++k) {
      scale_[k] = bounds.Binds(k) && bounds.limit[k] > 0 ? 1 / bounds.limit[k] : 0;
    }
  }

  // The first recorder before `end` (at most the recorders set) whose load
  // plus `add` is within the limits, or `end` when there is none.
  std::size_t Find(const Figures& add, std::size_t end) const {
    if (end == 0) {
      return end;
    }
    const std::size_t found = Search(1, 0, blocks_, add, end);
    return found < end ? found : end;
  }

  // Sets recorder `i`'s load (kFull when it takes no more); `i` is at most
  // the number of recorders set so far (one more opens a recorder).
  void Set(std::size_t i, const Figures& load) {
    const std::size_t shape = ShapeOf(load);
    std::size_t was = shape;
    if (i == loads_.size()) {
      loads_.push_back(load);
      shapes_.push_back(static_cast<unsigned char>(shape));
    } else {
      loads_[i] = load;
      was = shapes_[i];
      shapes_[i] = static_cast<unsigned char>(shape);
    }
    const std::size_t block = i / kBlock;
    if (block >= blocks_) {
      Grow();
    }
    // Only the recorder's shape before and after change, and a node's
    // least only as far up as it changes.
    for (const std::size_t changed : {was, shape}) {
      Figures least = kFull;
      const std::size_t last = std::min(loads_.size(), (block + 1) * kBlock);
      for (std::size_t r = block * kBlock; r < last; ++r) {
        if (shapes_[r] == changed) {
          least = Least(least, loads_[r]);
        }
      }
      for (std::size_t node = blocks_ + block; node >= 1 && !Same(least_[node][changed], least);
           node /= 2) {
        least_[node][changed] = least;
        if (node > 1) {
          const std::size_t sibling = node ^ 1;
          least = Least(least, least_[sibling][changed]);
        }
      }
      if (was == shape) {
        break;
      }
    }
  }

 private:
  static constexpr std::size_t kBlock = 8;
  static constexpr int kShapes = kFigures;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  using Summary = std::array<Figures, kShapes>;
  static constexpr Summary kEmpty = [] {
    Summary s;
    s.fill(kFull);
    return s;
  }();

  static Figures Least(const Figures& a, const Figures& b) {
    Figures f;
    for (int k = 0; k < kFigures; ++k) {
      f.v[k] = std::min(a.v[k], b.v[k]);
    }
    return f;
  }

  static bool Same(const Figures& a, const Figures& b) {
    return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
  }

  static Summary Least(const Summary& a, const Summary& b) {
    Summary s;
    for (int i = 0; i < kShapes; ++i) {
      s[static_cast<std::size_t>(i)] =
          Least(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]);
    }
    return s;
  }

  // Which shape a load has: the figure it is fullest in, as a share of
  // its limit (the first of equals).
  std::size_t ShapeOf(const Figures& load) const {
    std::size_t fullest = 0;
    double most = load.v[0] * scale_[0];
    for (int k = 1; k < kFigures; ++k) {
      const double share = load.v[k] * scale_[k];
      if (share > most) {
        most = share;
        fullest = static_cast<std::size_t>(k);
      }
    }
    return fullest;
  }

  bool MayFit(const Summary& s, const Figures& add) const {
    for (const Figures& shape : s) {
      if (bounds_.Fit(shape, add)) {
        return true;
      }
    }
    return false;
  }

  // The first recorder before `end` that takes `add` in blocks [low, high)
  // under `node`, or kNone.
  std::size_t Search(std::size_t node, std::size_t low, std::size_t high, const Figures& add,
                     std::size_t end) const {
    if (low * kBlock >= end || !MayFit(least_[node], add)) {
      return kNone;
    }
    if (high - low == 1) {
      const std::size_t last = std::min(end, high * kBlock);
      for (std::size_t i = low * kBlock; i < last; ++i) {
        if (bounds_.Fit(loads_[i], add)) {
          return i;
        }
      }
      return kNone;
    }
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t left = Search(2 * node, low, middle, add, end);
    return left != kNone ? left : Search(2 * node + 1, middle, high, add, end);
  }

  // Doubles the blocks (at least 8); blocks not yet set hold no recorder
  // and never lower a least.
  void Grow() {
    const std::size_t old = blocks_;
    blocks_ = std::max<std::size_t>(8, 2 * blocks_);
    std::vector<Summary> least(2 * blocks_, kEmpty);
    std::copy(least_.begin() + static_cast<std::ptrdiff_t>(old), least_.end(),
              least.begin() + static_cast<std::ptrdiff_t>(blocks_));
    for (std::size_t node = blocks_ - 1; node >= 1; --node) {
      least[node] = Least(least[2 * node], least[2 * node + 1]);
    }
    least_ = std::move(least);
  }

  const Bounds& bounds_;
  double scale_[kFigures] = {0, 0, 0};  // 1 / limit where a limit binds
  std::vector<Figures> loads_;          // each recorder's
  std::vector<unsigned char> shapes_;   // each recorder's shape
  std::size_t blocks_ = 0;              // leaves of the tree, a power of two
  std::vector<Summary> least_;          // node 1 the root, the blocks from blocks_ on
};

// A figure of a message, to six digits; more where six would show a limit
// and a camera's figure alike.
std::string Figure(double value, double other) {
  char text[40];
  char other_text[40];
  std::snprintf(text, sizeof text, "%.6g", value);
  std::snprintf(other_text, sizeof other_text, "%.6g", other);
  if (std::string(text) == other_text) {
    std::snprintf(text, sizeof text, "%.15g", value);
  }
  return text;
}

// A camera of `g` exceeds a bitrate limit of `key`.
Error BitrateError(const char* key, double limit, const GroupLoad& g) {
  std::string message = key;
  message += ": ";
  message += Figure(limit / 1e6, g.peak_bps / 1e6);
  message += " Mbps is less than one camera of group ";
  message += text::Quoted(g.name);
  message += " brings at peak (";
  message += Figure(g.peak_bps / 1e6, limit / 1e6);
  message += " Mbps)";
  return Error{message};
}

// The first limit that one camera of `g` exceeds on its own, if any.
std::optional<Error> OneCameraError(const GroupLoad& g, const RecorderLimits& limits) {
  if (limits.max_cameras && *limits.max_cameras < 1) {
    std::string message = "recorder.max_cameras: ";
    message += std::to_string(*limits.max_cameras);
    message += " cameras is less than one camera of group ";
    message += text::Quoted(g.name);
    return Error{message};
  }
  if (limits.max_ingest_bps && !AtMost(g.peak_bps, *limits.max_ingest_bps)) {
    return BitrateError("recorder.max_ingest_mbps", *limits.max_ingest_bps, g);
  }
  if (limits.max_stored_bytes && !AtMost(g.stored_bytes, *limits.max_stored_bytes)) {
    std::string message = "recorder.bays: a recorder's bays hold ";
    message += Figure(*limits.max_stored_bytes / 1e12, g.stored_bytes / 1e12);
    message += " TB, less than one camera of group ";
    message += text::Quoted(g.name);
    message += " keeps (";
    message += Figure(g.stored_bytes / 1e12, *limits.max_stored_bytes / 1e12);
    message += " TB)";
    return Error{message};
  }
  if (limits.max_link_bps && !AtMost(g.peak_bps, *limits.max_link_bps)) {
    return BitrateError("recorder.nic_mbps", *limits.max_link_bps, g);
  }
  return std::nullopt;
}

// `cameras` cameras' figures, each the camera's figure times the count.
Figures Times(std::int64_t cameras, const Figures& each) {
  Figures f;
  for (int k = 0; k < kFigures; ++k) {
    f.v[k] = static_cast<double>(cameras) * each.v[k];
  }
  return f;
}

// The most of `cameras` cameras of `each` that an empty recorder takes
// (at least 1 when one camera is within every limit): for each limit the
// largest count whose product stays within it (products grow with the
// count, so the quotient is corrected to the exact boundary).
std::int64_t MostInOne(std::int64_t cameras, const Figures& each, const Bounds& bounds) {
  std::int64_t most = cameras;
  for (int k = 0; k < kFigures; ++k) {
    if (!bounds.Binds(k) || !(each.v[k] > 0)) {
      continue;
    }
    const double limit = bounds.limit[k];
    const double quotient = std::floor(limit / each.v[k]);
    std::int64_t n =
        quotient >= static_cast<double>(most) ? most : static_cast<std::int64_t>(quotient);
    while (n > 0 && !(static_cast<double>(n) * each.v[k] <= limit)) {
      --n;
    }
    while (n < most && static_cast<double>(n + 1) * each.v[k] <= limit) {
      ++n;
    }
    most = n;
  }
  return most;
}

// The fewest recorders whose `limit` (already widened) holds `total`,
// ceil(total / limit) less one where that one fewer holds it as a product,
// 0 when nothing is to hold.
std::int64_t RecordersFor(double total, double limit) {
  if (!(total > 0)) {
    return 0;
  }
  std::int64_t n = static_cast<std::int64_t>(std::ceil(total / limit));
  if (n > 1 && total <= static_cast<double>(n - 1) * limit) {
    --n;
  }
  return n;
}

}  // namespace

Error TooManyRecorders() {
  return Error{"the plan needs more than " + std::to_string(kMaxRecorders) + " recorders"};
}

Expected<Assignment> AssignCameras(const std::vector<GroupLoad>& groups,
                                   const RecorderLimits& limits) {
  Bounds bounds;
  if (limits.max_cameras) {
    bounds.limit[0] = static_cast<double>(*limits.max_cameras);
  }
  // The peak within both bitrate limits: within the lower one.
  if (limits.max_ingest_bps) {
    bounds.limit[1] = *limits.max_ingest_bps;
  }
  if (limits.max_link_bps && !(bounds.limit[1] <= *limits.max_link_bps)) {
    bounds.limit[1] = *limits.max_link_bps;
  }
  if (limits.max_stored_bytes) {
    bounds.limit[2] = *limits.max_stored_bytes;
  }
  bounds.limit[1] = Widened(bounds.limit[1]);
  bounds.limit[2] = Widened(bounds.limit[2]);

  // Each group's figures per camera, the totals and the placing order.
  std::vector<Figures> each(groups.size());
  // The groups with cameras as (largest share, group), to sort.
  std::vector<std::pair<double, std::size_t>> shares;
  shares.reserve(groups.size());
  std::int64_t total_cameras = 0;
  Figures total;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const GroupLoad& group = groups[g];
    if (group.cameras <= 0) {
      continue;
    }
    if (auto error = OneCameraError(group, limits)) {
      return *error;
    }
    each[g] = bounds.Bound(Figures{{1, group.peak_bps, group.stored_bytes}});
    const Figures all = Times(group.cameras, each[g]);
    double largest_share = 0;
    for (int k = 0; k < kFigures; ++k) {
      total.v[k] += all.v[k];
      if (bounds.Binds(k) && all.v[k] > 0) {
        largest_share = std::max(largest_share, all.v[k] / bounds.limit[k]);
      }
    }
    total_cameras += group.cameras;
    shares.emplace_back(largest_share, g);
  }
  std::sort(shares.begin(), shares.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::size_t> order(shares.size());
  for (std::size_t i = 0; i < shares.size(); ++i) {
    order[i] = shares[i].second;
  }

  Assignment out;
  if (total_cameras > 0) {
    out.lower_bound = 1;
    if (limits.max_cameras) {
      out.lower_bound = std::max(out.lower_bound, (total_cameras - 1) / *limits.max_cameras + 1);
    }
    for (int k = 1; k < kFigures; ++k) {
      if (bounds.Binds(k)) {
        out.lower_bound = std::max(out.lower_bound, RecordersFor(total.v[k], bounds.limit[k]));
      }
    }
  }

  if (out.lower_bound > kMaxRecorders) {
    return TooManyRecorders();
  }

  // The least of each figure that any share of the groups from each place
  // in the order on can add (a share of k of a group's n cameras adds
  // between 1 and n cameras' worth): a recorder that cannot take that
  // takes nothing more, and leaves the search.
  std::vector<Figures> smallest(order.size() + 1);
  std::fill(std::begin(smallest.back().v), std::end(smallest.back().v), kInfinite);
  for (std::size_t i = order.size(); i-- > 0;) {
    const std::size_t g = order[i];
    const Figures all = Times(groups[g].cameras, each[g]);
    for (int k = 0; k < kFigures; ++k) {
      smallest[i].v[k] = std::min({smallest[i + 1].v[k], each[g].v[k], all.v[k]});
    }
  }
  const Figures* smallest_left = smallest.data();

  std::vector<RecorderLoad>& recorders = out.recorders;
  recorders.reserve(static_cast<std::size_t>(out.lower_bound));
  FirstFit first_fit(bounds);
  // Puts `cameras` cameras of group `g` on recorder `r` (one past the last
  // opens a new one).
  const auto place = [&](std::size_t r, std::size_t g, std::int64_t cameras) {
    if (r == recorders.size()) {
      recorders.emplace_back();
    }
    RecorderLoad& load = recorders[r];
    const GroupLoad& group = groups[g];
    const double n = static_cast<double>(cameras);
    load.shares.push_back({g, cameras});
    load.cameras += cameras;
    load.average_bps += n * group.average_bps;
    load.peak_bps += n * group.peak_bps;
    load.stored_bytes += n * group.stored_bytes;
    const Figures figures = bounds.Bound(
        Figures{{static_cast<double>(load.cameras), load.peak_bps, load.stored_bytes}});
    first_fit.Set(r, bounds.Fit(figures, *smallest_left) ? figures : FirstFit::kFull);
  };
  for (const std::size_t g : order) {
    const std::int64_t cameras = groups[g].cameras;
    const std::size_t opened = recorders.size();
    const std::size_t whole = first_fit.Find(Times(cameras, each[g]), opened);
    if (whole < opened) {
      place(whole, g, cameras);
      continue;
    }
    const std::int64_t most = MostInOne(cameras, each[g], bounds);
    const std::int64_t full = cameras / most;
    if (static_cast<std::int64_t>(opened) + full > kMaxRecorders) {
      return TooManyRecorders();
    }
    for (std::int64_t i = 0; i < full; ++i) {
      place(recorders.size(), g, most);
    }
    const std::int64_t rest = cameras % most;
    if (rest > 0) {
      // All the group's cameras when it fits one new recorder: no earlier
      // recorder took them.
      const std::size_t r = rest < cameras ? first_fit.Find(Times(rest, each[g]), opened) : opened;
      if (r >= opened && static_cast<std::int64_t>(recorders.size()) == kMaxRecorders) {
        return TooManyRecorders();
      }
      place(r < opened ? r : recorders.size(), g, rest);
    }
    ++smallest_left;
  }
  for (RecorderLoad& r : recorders) {
    std::sort(r.shares.begin(), r.shares.end(),
              [](const RecorderShare& a, const RecorderShare& b) { return a.group < b.group; });
  }
  return out;
}

}  // namespace dravelin::plan
