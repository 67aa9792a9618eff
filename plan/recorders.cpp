#include "plan/recorders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "plan/limit.h"
#include "text/numbers.h"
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

  // The first recorder from `begin` and before `end` (at most the
  // recorders set) whose load plus `add` is within the limits, or `end`
  // when there is none.
  std::size_t Find(const Figures& add, std::size_t end, std::size_t begin = 0) const {
    if (begin >= end) {
      return end;
    }
    const std::size_t found = Search(1, 0, blocks_, add, begin, end);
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

  // The first recorder from `begin` and before `end` that takes `add` in
  // blocks [low, high) under `node`, or kNone.
  std::size_t Search(std::size_t node, std::size_t low, std::size_t high, const Figures& add,
                     std::size_t begin, std::size_t end) const {
    if (low * kBlock >= end || high * kBlock <= begin || !MayFit(least_[node], add)) {
      return kNone;
    }
    if (high - low == 1) {
      const std::size_t last = std::min(end, high * kBlock);
      for (std::size_t i = std::max(begin, low * kBlock); i < last; ++i) {
        if (bounds_.Fit(loads_[i], add)) {
          return i;
        }
      }
      return kNone;
    }
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t left = Search(2 * node, low, middle, add, begin, end);
    return left != kNone ? left : Search(2 * node + 1, middle, high, add, begin, end);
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

// A camera of `g` exceeds a bitrate limit of `key`.
Error BitrateError(const char* key, double limit, const GroupLoad& g) {
  std::string message = key;
  message += ": ";
  message += text::SignificantApart(limit / 1e6, g.peak_bps / 1e6);
  message += " Mbps is less than one camera of group ";
  message += text::Quoted(g.name);
  message += " brings at peak (";
  message += text::SignificantApart(g.peak_bps / 1e6, limit / 1e6);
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
    message += text::SignificantApart(*limits.max_stored_bytes / 1e12, g.stored_bytes / 1e12);
    message += " TB, less than one camera of group ";
    message += text::Quoted(g.name);
    message += " keeps (";
    message += text::SignificantApart(g.stored_bytes / 1e12, *limits.max_stored_bytes / 1e12);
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

Figures Plus(const Figures& a, const Figures& b) {
  Figures f;
  for (int k = 0; k < kFigures; ++k) {
    f.v[k] = a.v[k] + b.v[k];
  }
  return f;
}

bool Same(const Figures& a, const Figures& b) {
  return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
}

// The most of `cameras` cameras of `each` that a recorder holding `load`
// still takes: for each limit the largest count n whose load plus n x the
// camera's figure, added as Bounds::Fit adds them, stays within it (the
// sum grows with n, so the quotient is corrected to the exact boundary).
std::int64_t MostAdded(const Figures& load, std::int64_t cameras, const Figures& each,
                       const Bounds& bounds) {
  std::int64_t most = cameras;
  for (int k = 0; k < kFigures && most > 0; ++k) {
    if (!bounds.Binds(k) || !(each.v[k] > 0)) {
      continue;
    }
    const double limit = bounds.limit[k];
    if (!(load.v[k] + each.v[k] <= limit)) {
      return 0;
    }
    const double quotient = std::floor((limit - load.v[k]) / each.v[k]);
    std::int64_t n = quotient >= static_cast<double>(most)
                         ? most
                         : std::max<std::int64_t>(1, static_cast<std::int64_t>(quotient));
    while (n > 0 && !(load.v[k] + static_cast<double>(n) * each.v[k] <= limit)) {
      --n;
    }
    while (n < most && load.v[k] + static_cast<double>(n + 1) * each.v[k] <= limit) {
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

// Adds `cameras` cameras of `group` (number `g`) to `load`.
void AddShare(RecorderLoad& load, std::size_t g, const GroupLoad& group, std::int64_t cameras) {
  const double n = static_cast<double>(cameras);
  load.shares.push_back({g, cameras});
  load.cameras += cameras;
  load.average_bps += n * group.average_bps;
  load.peak_bps += n * group.peak_bps;
  load.stored_bytes += n * group.stored_bytes;
}

// The groups with cameras, in the order they are placed, with each
// camera's figures that the limits bind.
struct Site {
  const std::vector<GroupLoad>& groups;
  const Bounds& bounds;
  std::vector<std::size_t> order;
  std::vector<Figures> each;  // by group
};

// The most recorders among which a group's rest is spread: the first ones
// with room, in the order they were opened.
constexpr std::size_t kSpreadRecorders = 64;

// The least of each figure that any share of the groups from each place in
// the order on can add (a share of k of a group's n cameras adds between 1
// and n cameras' worth), one more place at the end holding +infinity: a
// recorder that cannot take that takes nothing more, and leaves the
// search.
std::vector<Figures> SmallestLeft(const Site& site) {
  const std::vector<std::size_t>& order = site.order;
  std::vector<Figures> smallest(order.size() + 1);
  std::fill(std::begin(smallest.back().v), std::end(smallest.back().v), kInfinite);
  for (std::size_t i = order.size(); i-- > 0;) {
    const std::size_t g = order[i];
    const Figures all = Times(site.groups[g].cameras, site.each[g]);
    for (int k = 0; k < kFigures; ++k) {
      smallest[i].v[k] = std::min({smallest[i + 1].v[k], site.each[g].v[k], all.v[k]});
    }
  }
  return smallest;
}

// The first fit decreasing of AssignCameras, group by group in the placing
// order; `split`: a group that one recorder takes may be spread over
// earlier recorders when that saves one.
class FirstFitPlacer {
 public:
  FirstFitPlacer(const Site& site, bool split)
      : site_(site), split_(split), first_fit_(site.bounds), smallest_(SmallestLeft(site)) {}

  // Places every group; an error when that passes kMaxRecorders.
  Expected<std::vector<RecorderLoad>> Run() && {
    for (place_ = 0; place_ < site_.order.size(); ++place_) {
      if (auto error = PlaceGroup(site_.order[place_])) {
        return *error;
      }
    }
    return std::move(recorders_);
  }

 private:
  // The figures of recorder `r` that the limits bind.
  Figures FiguresOf(std::size_t r) const {
    const RecorderLoad& load = recorders_[r];
    return site_.bounds.Bound(
        Figures{{static_cast<double>(load.cameras), load.peak_bps, load.stored_bytes}});
  }

  // Puts `cameras` cameras of group `g` on recorder `r` (one past the last
  // opens a new one).
  void Place(std::size_t r, std::size_t g, std::int64_t cameras) {
    if (r == recorders_.size()) {
      recorders_.emplace_back();
    }
    AddShare(recorders_[r], g, site_.groups[g], cameras);
    const Figures figures = FiguresOf(r);
    first_fit_.Set(r, site_.bounds.Fit(figures, smallest_[place_]) ? figures : FirstFit::kFull);
  }

  // Whether `count` more recorders stay within kMaxRecorders.
  bool MayOpen(std::int64_t count) const {
    return static_cast<std::int64_t>(recorders_.size()) + count <= kMaxRecorders;
  }

  // Group `g` whole into the first recorder that takes it; else new
  // recorders of as many of its cameras as one takes, the rest into the
  // first earlier recorder that takes it or one more new one; with split,
  // spread instead where that opens fewer (Spread).
  std::optional<Error> PlaceGroup(std::size_t g) {
    const std::int64_t cameras = site_.groups[g].cameras;
    const Figures& each = site_.each[g];
    const std::size_t opened = recorders_.size();
    const std::size_t whole = first_fit_.Find(Times(cameras, each), opened);
    if (whole < opened) {
      Place(whole, g, cameras);
      return std::nullopt;
    }
    const std::int64_t most = MostAdded(Figures{}, cameras, each, site_.bounds);
    const std::int64_t full = cameras / most;
    const std::int64_t rest = cameras % most;
    // OneCameraError has refused a camera that exceeds a limit on its own,
    // so 1 <= most <= cameras and a rest is fewer than the group's cameras.
    const std::size_t rest_to = rest > 0 ? first_fit_.Find(Times(rest, each), opened) : opened;
    const std::int64_t new_whole = full + (rest > 0 && rest_to >= opened ? 1 : 0);
    if (split_ && opened > 0) {
      const Expected<bool> spread = Spread(g, most, new_whole);
      if (!spread) {
        return spread.error();
      }
      if (*spread) {
        return std::nullopt;
      }
    }
    if (!MayOpen(new_whole)) {
      return TooManyRecorders();
    }
    for (std::int64_t i = 0; i < full; ++i) {
      Place(recorders_.size(), g, most);
    }
    if (rest > 0) {
      Place(rest_to < opened ? rest_to : recorders_.size(), g, rest);
    }
    return std::nullopt;
  }

  // Spreads group `g` over the earlier recorders with room for a camera of
  // it (the first ones until they take its cameras, at most
  // kSpreadRecorders) and new recorders of `most` cameras, when that opens
  // fewer than `new_whole` new ones. Returns whether it did; an error when
  // its new recorders pass kMaxRecorders.
  Expected<bool> Spread(std::size_t g, std::int64_t most, std::int64_t new_whole) {
    const std::int64_t cameras = site_.groups[g].cameras;
    const Figures& each = site_.each[g];
    const std::size_t opened = recorders_.size();
    room_.clear();
    std::int64_t taken = 0;
    for (std::size_t r = first_fit_.Find(each, opened);
         r < opened && taken < cameras && room_.size() < kSpreadRecorders;
         r = first_fit_.Find(each, opened, r + 1)) {
      const std::int64_t n = MostAdded(FiguresOf(r), cameras - taken, each, site_.bounds);
      room_.emplace_back(r, n);
      taken += n;
    }
    const std::int64_t new_split = cameras > taken ? (cameras - taken + most - 1) / most : 0;
    if (new_split >= new_whole) {
      return false;
    }
    if (!MayOpen(new_split)) {
      return TooManyRecorders();
    }
    std::int64_t spread = cameras - new_split * most;
    for (const auto& [r, n] : room_) {
      if (spread == 0) {
        break;
      }
      const std::int64_t here = std::min(n, spread);
      Place(r, g, here);
      spread -= here;
    }
    for (std::int64_t i = 0; i < new_split; ++i) {
      Place(recorders_.size(), g, most);
    }
    return true;
  }

  const Site& site_;
  const bool split_;
  std::vector<RecorderLoad> recorders_;  // in the order opened
  FirstFit first_fit_;                   // over recorders_
  const std::vector<Figures> smallest_;  // SmallestLeft
  std::size_t place_ = 0;                // of the group being placed, in the order
  // The earlier recorders with room for a camera of the group being spread,
  // and how many each takes.
  std::vector<std::pair<std::size_t, std::int64_t>> room_;
};

Expected<std::vector<RecorderLoad>> FirstFitDecreasing(const Site& site, bool split) {
  return FirstFitPlacer(site, split).Run();
}

// The work the search below may do on one site, in steps (a count of
// cameras tried on a recorder, or a recorder's room reckoned): a few
// milliseconds.
constexpr std::int64_t kSearchWork = 400'000;
// The largest sites searched: recorders, and groups with cameras.
constexpr std::size_t kSearchRecorders = 64;
constexpr std::size_t kSearchGroups = 64;

// Whether the groups fit `k` recorders, by a depth-first search over how
// many cameras of each group (in the placing order) go to each recorder:
// the most that fit first, so a group goes whole where it can. A group
// marked whole goes whole to one recorder. It passes over what cannot
// hold: a recorder's count beyond its room; recorders of equal load given
// counts out of order (swapping them gives the same assignment); the rest
// of a group more than the later recorders take; and the groups left more
// than the recorders' room in cameras or in a limit.
class Search {
 public:
  enum class Outcome { kFound, kNone, kOutOfWork };

  Search(const Site& site, std::vector<bool> whole, std::int64_t& work)
      : site_(site), whole_(std::move(whole)), work_(work) {
    const std::size_t items = site.order.size();
    rest_.resize(items + 1);
    least_.resize(items + 1);
    cameras_left_.assign(items + 1, 0);
    std::fill(std::begin(least_[items].v), std::end(least_[items].v), kInfinite);
    for (std::size_t i = items; i-- > 0;) {
      const std::size_t g = site.order[i];
      const std::int64_t n = site.groups[g].cameras;
      rest_[i] = Plus(rest_[i + 1], Times(n, site.each[g]));
      cameras_left_[i] = cameras_left_[i + 1] + n;
      for (int k = 0; k < kFigures; ++k) {
        least_[i].v[k] = std::min(least_[i + 1].v[k], site.each[g].v[k]);
      }
    }
  }

  Outcome Run(std::size_t k) {
    const std::size_t items = site_.order.size();
    k_ = k;
    out_of_work_ = false;
    load_.assign(k, Figures{});
    counts_.assign(items, std::vector<std::int64_t>(k, 0));
    room_.assign(items, std::vector<std::int64_t>(k, 0));
    after_.assign(items, std::vector<std::int64_t>(k, 0));
    same_.assign(items, std::vector<char>(k, 0));
    if (Place(0)) {
      return Outcome::kFound;
    }
    return out_of_work_ ? Outcome::kOutOfWork : Outcome::kNone;
  }

  // The cameras of the placing order's i-th group on each recorder.
  const std::vector<std::vector<std::int64_t>>& counts() const { return counts_; }

 private:
  bool Spend(std::int64_t steps) {
    work_ -= steps;
    if (work_ < 0) {
      out_of_work_ = true;
    }
    return !out_of_work_;
  }

  // Places the groups from the i-th in the order on.
  bool Place(std::size_t i) {
    if (i == site_.order.size()) {
      return true;
    }
    if (!Spend(static_cast<std::int64_t>(k_))) {
      return false;
    }
    const Bounds& bounds = site_.bounds;
    const std::size_t g = site_.order[i];
    const std::int64_t n = site_.groups[g].cameras;
    // The room of every recorder for this group and for the least camera
    // left; the limits' room of those that take one.
    std::int64_t cameras_room = 0;
    double figure_room[kFigures] = {0, 0, 0};
    for (std::size_t r = 0; r < k_; ++r) {
      room_[i][r] = MostAdded(load_[r], n, site_.each[g], bounds);
      same_[i][r] = r > 0 && Same(load_[r], load_[r - 1]);
      const std::int64_t least = MostAdded(load_[r], cameras_left_[i], least_[i], bounds);
      cameras_room += least;
      if (least > 0) {
        for (int f = 1; f < kFigures; ++f) {
          figure_room[f] += bounds.limit[f] - load_[r].v[f];
        }
      }
    }
    if (cameras_room < cameras_left_[i]) {
      return false;
    }
    for (int f = 1; f < kFigures; ++f) {
      // Sums of rounded figures: a hair of slack, so that no assignment
      // that holds is passed over.
      if (bounds.Binds(f) && !(rest_[i].v[f] <= figure_room[f] * (1 + 1e-9))) {
        return false;
      }
    }
    std::int64_t after = 0;
    for (std::size_t r = k_; r-- > 0;) {
      after_[i][r] = after;
      after += room_[i][r];
    }
    if (after < n) {
      return false;
    }
    return Distribute(i, 0, n);
  }

  // Places `left` cameras of the i-th group on recorders r on.
  bool Distribute(std::size_t i, std::size_t r, std::int64_t left) {
    std::vector<std::int64_t>& counts = counts_[i];
    if (left == 0) {
      std::fill(counts.begin() + static_cast<std::ptrdiff_t>(r), counts.end(), 0);
      return Place(i + 1);
    }
    if (r == k_ || !Spend(1)) {
      return false;
    }
    std::int64_t high = std::min(left, room_[i][r]);
    if (same_[i][r]) {
      high = std::min(high, counts[r - 1]);
    }
    const std::int64_t low = std::max<std::int64_t>(0, left - after_[i][r]);
    const bool whole = whole_[i];
    const Figures& each = site_.each[site_.order[i]];
    const Figures saved = load_[r];
    for (std::int64_t c = high; c >= low; --c) {
      if (whole && c != left && c != 0) {
        c = 0;
        if (c < low) {
          break;
        }
      }
      counts[r] = c;
      load_[r] = Plus(saved, Times(c, each));
      const bool found = Distribute(i, r + 1, left - c);
      load_[r] = saved;
      if (found) {
        return true;
      }
      if (out_of_work_) {
        return false;
      }
    }
    counts[r] = 0;
    return false;
  }

  const Site& site_;
  std::vector<bool> whole_;  // by place in the order
  std::int64_t& work_;
  bool out_of_work_ = false;
  std::size_t k_ = 0;
  std::vector<Figures> rest_;                      // the groups' totals from each place on
  std::vector<Figures> least_;                     // the least camera's figures from each place on
  std::vector<std::int64_t> cameras_left_;         // cameras from each place on
  std::vector<Figures> load_;                      // by recorder
  std::vector<std::vector<std::int64_t>> counts_;  // [place][recorder]
  std::vector<std::vector<std::int64_t>> room_;    // [place][recorder]: cameras it takes
  std::vector<std::vector<std::int64_t>> after_;   // [place][recorder]: room of those after
  std::vector<std::vector<char>> same_;  // [place][recorder]: load equal to the one before
};

// The limits as Bounds: the peak within both bitrate limits (within the
// lower one); the bitrate and the bytes widened by the limits' tolerance.
Bounds BoundsOf(const RecorderLimits& limits) {
  Bounds bounds;
  if (limits.max_cameras) {
    bounds.limit[0] = static_cast<double>(*limits.max_cameras);
  }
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
  return bounds;
}

// What the site's groups with cameras total: their cameras, and each
// figure that the limits bind.
struct SiteTotal {
  std::int64_t cameras = 0;
  Figures figures;
};

// Sets site.each for the groups with cameras and site.order: those groups
// in decreasing order of their largest share of a limit (the groups' order
// among equals). Returns their total; an error where one camera of a
// group exceeds a limit on its own (OneCameraError, the first such group).
Expected<SiteTotal> OrderGroups(const RecorderLimits& limits, Site& site) {
  const Bounds& bounds = site.bounds;
  // The groups with cameras as (largest share, group), to sort.
  std::vector<std::pair<double, std::size_t>> shares;
  shares.reserve(site.groups.size());
  SiteTotal total;
  for (std::size_t g = 0; g < site.groups.size(); ++g) {
    const GroupLoad& group = site.groups[g];
    if (group.cameras <= 0) {
      continue;
    }
    if (auto error = OneCameraError(group, limits)) {
      return *error;
    }
    site.each[g] = bounds.Bound(Figures{{1, group.peak_bps, group.stored_bytes}});
    const Figures all = Times(group.cameras, site.each[g]);
    double largest_share = 0;
    for (int k = 0; k < kFigures; ++k) {
      total.figures.v[k] += all.v[k];
      if (bounds.Binds(k) && all.v[k] > 0) {
        largest_share = std::max(largest_share, all.v[k] / bounds.limit[k]);
      }
    }
    total.cameras += group.cameras;
    shares.emplace_back(largest_share, g);
  }
  std::sort(shares.begin(), shares.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  site.order.resize(shares.size());
  for (std::size_t i = 0; i < shares.size(); ++i) {
    site.order[i] = shares[i].second;
  }
  return total;
}

// Assignment::lower_bound of a site of `total`.
std::int64_t LowerBound(const SiteTotal& total, const RecorderLimits& limits,
                        const Bounds& bounds) {
  if (total.cameras <= 0) {
    return 0;
  }
  std::int64_t lower_bound = 1;
  if (limits.max_cameras) {
    lower_bound = std::max(lower_bound, (total.cameras - 1) / *limits.max_cameras + 1);
  }
  for (int k = 1; k < kFigures; ++k) {
    if (bounds.Binds(k)) {
      lower_bound = std::max(lower_bound, RecordersFor(total.figures.v[k], bounds.limit[k]));
    }
  }
  return lower_bound;
}

// The first fit with the groups kept whole; when that takes more than
// `lower_bound` recorders (or fails) and groups may be split, the first fit
// that splits them instead, if it takes fewer.
Expected<std::vector<RecorderLoad>> FirstFitOfSite(const Site& site, const RecorderLimits& limits,
                                                   std::int64_t lower_bound) {
  auto found = FirstFitDecreasing(site, false);
  if (!limits.keep_groups_whole &&
      (!found || static_cast<std::int64_t>(found->size()) > lower_bound)) {
    auto spread = FirstFitDecreasing(site, true);
    if (spread && (!found || spread->size() < found->size())) {
      found = std::move(spread);
    }
  }
  return found;
}

// The assignment `search` found on `k` recorders, the recorders in the
// order they are first given cameras.
std::vector<RecorderLoad> SearchedRecorders(const Site& site, const Search& search, std::size_t k) {
  std::vector<RecorderLoad> recorders;
  std::vector<std::size_t> index(k, k);
  for (std::size_t i = 0; i < site.order.size(); ++i) {
    const std::size_t g = site.order[i];
    for (std::size_t r = 0; r < k; ++r) {
      const std::int64_t c = search.counts()[i][r];
      if (c == 0) {
        continue;
      }
      if (index[r] == k) {
        index[r] = recorders.size();
        recorders.emplace_back();
      }
      AddShare(recorders[index[r]], g, site.groups[g], c);
    }
  }
  return recorders;
}

// Sets out.fewest_proven, and out.recorders to fewer where the search
// finds them: on a site small enough (kSearchRecorders, kSearchGroups)
// whose first fit takes more than the lower bound, the search tries each
// count from the lower bound up, within kSearchWork steps in all; the
// first count that holds the groups is proven fewest (the first fit's own
// count when none below does).
void SearchFewer(const Site& site, const RecorderLimits& limits, Assignment& out) {
  const std::size_t used = out.recorders.size();
  out.fewest_proven = static_cast<std::int64_t>(used) == out.lower_bound;
  if (out.fewest_proven || used > kSearchRecorders || site.order.size() > kSearchGroups) {
    return;
  }
  std::vector<bool> whole(site.order.size(), false);
  if (limits.keep_groups_whole) {
    for (std::size_t i = 0; i < site.order.size(); ++i) {
      const std::size_t g = site.order[i];
      const std::int64_t cameras = site.groups[g].cameras;
      whole[i] = MostAdded(Figures{}, cameras, site.each[g], site.bounds) == cameras;
    }
  }
  std::int64_t work = kSearchWork;
  Search search(site, std::move(whole), work);
  for (std::size_t k = static_cast<std::size_t>(out.lower_bound); k <= used; ++k) {
    const Search::Outcome outcome = k < used ? search.Run(k) : Search::Outcome::kFound;
    if (outcome == Search::Outcome::kOutOfWork) {
      return;
    }
    if (outcome == Search::Outcome::kNone) {
      continue;
    }
    out.fewest_proven = true;
    if (k < used) {
      out.recorders = SearchedRecorders(site, search, k);
    }
    return;
  }
}

}  // namespace

Error TooManyRecorders() {
  return Error{"the plan needs more than " + std::to_string(kMaxRecorders) + " recorders"};
}

Expected<Assignment> AssignCameras(const std::vector<GroupLoad>& groups,
                                   const RecorderLimits& limits) {
  const Bounds bounds = BoundsOf(limits);
  Site site{groups, bounds, {}, std::vector<Figures>(groups.size())};
  const Expected<SiteTotal> total = OrderGroups(limits, site);
  if (!total) {
    return total.error();
  }
  Assignment out;
  out.lower_bound = LowerBound(*total, limits, bounds);
  if (out.lower_bound > kMaxRecorders) {
    return TooManyRecorders();
  }
  auto found = FirstFitOfSite(site, limits, out.lower_bound);
  if (!found) {
    return found.error();
  }
  out.recorders = std::move(found).value();
  SearchFewer(site, limits, out);
  for (RecorderLoad& r : out.recorders) {
    std::sort(r.shares.begin(), r.shares.end(),
              [](const RecorderShare& a, const RecorderShare& b) { return a.group < b.group; });
  }
  return out;
}

}  // namespace dravelin::plan
