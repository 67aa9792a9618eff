// Cameras to recorders: which recorder records how many cameras of each
// group, so that none takes more than one recorder may.
//
// Units: bitrates in bit/s, sizes in bytes, all per camera in a GroupLoad
// and summed over a recorder's cameras in a RecorderLoad.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plan/result.h"

namespace dravelin::plan {

// The most recorders a plan may have.
inline constexpr std::int64_t kMaxRecorders = 10'000;

// The error of a plan that needs more than kMaxRecorders recorders.
Error TooManyRecorders();

// What one recorder may take; an absent limit does not bind.
struct RecorderLimits {
  std::optional<std::int64_t> max_cameras;
  std::optional<double> max_ingest_bps;    // peak ingress it can receive and record
  std::optional<double> max_stored_bytes;  // usable storage its bays hold
  std::optional<double> max_link_bps;      // what its network interface may carry for cameras
  // Whether a group that one recorder takes stays on one recorder, even
  // where splitting it would save a recorder (recorder.keep_groups_whole).
  bool keep_groups_whole = false;
};

// One group's cameras, with what each camera brings (per camera).
struct GroupLoad {
  std::string_view name;
  std::int64_t cameras = 0;
  double average_bps = 0;
  double peak_bps = 0;
  double stored_bytes = 0;
};

// `cameras` cameras of groups[group] on one recorder.
struct RecorderShare {
  std::size_t group = 0;
  std::int64_t cameras = 0;
};

// What one recorder takes. Each figure sums cameras x the group's
// per-camera figure over the shares, added in the order the shares were
// placed; these sums are the ones compared with the limits.
struct RecorderLoad {
  std::vector<RecorderShare> shares;  // by group, in the groups' order
  std::int64_t cameras = 0;
  double average_bps = 0;
  double peak_bps = 0;
  double stored_bytes = 0;
};

struct Assignment {
  std::vector<RecorderLoad> recorders;
  // The largest of ceil(total / limit) over the limits given, at least 1
  // for a site with cameras (0 for a site without any, which takes no
  // recorder).
  std::int64_t lower_bound = 0;
  // Whether no assignment within the limits (and, with keep_groups_whole,
  // keeping whole every group that one recorder takes) has fewer
  // recorders: the count is the lower bound, or the search below tried
  // every smaller count to the end.
  bool fewest_proven = false;
};

// Whole cameras to as few recorders as the rule below finds, so that no
// recorder exceeds any limit: its cameras at most max_cameras, its peak
// bitrate at most max_ingest_bps and at most max_link_bps (the network
// carries the cameras' peak), its stored bytes at most max_stored_bytes.
// A sum at its limit is allowed, compared as AtMost (plan/limit.h) does.
//
// The rule, first-fit decreasing by the dominant resource: a group's share
// of a limit is its cameras' total over that limit, and the groups go in
// decreasing order of their largest share (the groups' order among
// equals). A group goes whole into the first recorder, in the order they
// were opened, that still takes it. Otherwise it opens new recorders, each
// with as many of its cameras as one recorder takes, and the cameras left
// over go whole into the first recorder opened before the group that takes
// them, or else into one more new recorder. So a group is split only when
// it is more than one recorder takes. The recorders come in the order they
// were opened. The first fit is found in a tree over the recorders, not by
// a scan of all, with the same result.
//
// Groups without cameras take no recorder. Errors: more than kMaxRecorders
// recorders (TooManyRecorders), found before any is built when the lower
// bound passes the limit and before each is opened otherwise; one camera of
// a group exceeds a limit on its own (the first such group, and of its limits the
// first of max_cameras, max_ingest_bps, max_stored_bytes, max_link_bps);
// the message names the project key (recorder.max_cameras,
// recorder.max_ingest_mbps, recorder.bays, recorder.nic_mbps), the group
// and the figures.
Expected<Assignment> AssignCameras(const std::vector<GroupLoad>& groups,
                                   const RecorderLimits& limits);

}  // namespace dravelin::plan
