/*
 * Splits a site's camera groups over recorders, gives each recorder disks or bytes of its own, and
 * answers the plan's question for each recorder before summing up. AssignRecorders runs first: it
 * turns streams into loads per camera, has AssignCameras place them, and stores the result in
 * plan.recorders, which AnswerByRecorder dereferences. AnswerByRecorder then picks each storage
 * from the needs at the targets, takes usable over the current need as the factor, scales the
 * streams by the factors and sums the recorders' figures again. The helpers share the plan they
 * change in place, so their order matters: several read stream or recorder fields that a later
 * step overwrites.
 */
#include "plan/recorder_site.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "plan/ask.h"
#include "plan/names.h"
#include "plan/recorders.h"
#include "plan/storage.h"
#include "text/numbers.h"

namespace dravelin::plan {

namespace {

constexpr double kSecondsPerDay = 86400;

// Counts from 1 for readers, so index 0 reads "recorder 1"; the key recorder.disks[r] in Stores'
// errors counts from 0 instead.
std::string RecorderName(std::size_t index) {
  return "recorder " + std::to_string(index + 1);
}

// One group's cameras on one recorder, as a share of the group.
struct Part {
  std::size_t recorder = 0;
  double share = 0;  // of the group's cameras
};

// Each group's parts, in the recorders' order.
std::vector<std::vector<Part>> PartsOf(const Plan& plan) {
  // One entry for each group, in the plan's order. A group without cameras gets no shares from
  // AssignCameras, so its entry stays empty and its zero count is never divided by.
  std::vector<std::vector<Part>> parts(plan.groups.size());
  const std::vector<RecorderResult>& list = plan.recorders->list;
  for (std::size_t r = 0; r < list.size(); ++r) {
    for (const RecorderResult::Share& s : list[r].shares) {
      // Both counts become doubles before the division, since whole numbers would give 0 for any
      // split group. With 30 of 40 cameras on recorder 0 and 10 on recorder 1, the parts are {0,
      // 0.75} and {1, 0.25}.
      parts[s.group].push_back(
          {r, static_cast<double>(s.cameras) / static_cast<double>(plan.groups[s.group].cameras)});
    }
  }
  return parts;
}

// A part's peak ingress with its video at `factor` times the stream's
// bitrate, and the bytes it keeps at that peak for the stream's target.
double PartPeakBps(const StreamResult& s, const Part& p, double cameras, double factor) {
  // The factor touches video only. A quarter of 40 cameras at 4000 kbps video and 64 kbps audio,
  // with factor 0.5, gives 10 * (2000 + 64) * 1000 = 20.64 Mbit/s.
  return p.share * cameras * ((s.video_kbps * factor + s.audio_kbps) * 1000);
}
double KeptAtPeak(const StreamResult& s, double peak_bps) {
  // Dividing by 8 turns bits into bytes. A peak of 8 Mbit/s with a recorded share of 0.5 makes
  // 43.2 GB a day, so 432 GB for ten days.
  return peak_bps * s.recorded_share * kSecondsPerDay / 8 * s.retention_days;
}

// Each recorder's need: its parts of the streams' bytes at their targets,
// at the streams' current rates.
std::vector<double> Needs(const Plan& plan, const std::vector<std::vector<Part>>& parts) {
  std::vector<double> needs(plan.recorders->list.size());
  for (const StreamResult& s : plan.streams) {
    for (const Part& p : parts[s.group]) {
      // daily_bytes covers the stream on all of the group's cameras, so the part's share alone
      // gives this recorder's bytes.
      needs[p.recorder] += p.share * s.daily_bytes * s.retention_days;
    }
  }
  return needs;
}

// Each recorder's storage: its layout and what it holds for recordings.
struct RecorderStore {
  Layout layout;
  // Can differ from layout.usable_bytes: with a given usable size it is the recorder's share of
  // that size, not what its disks hold.
  double usable_bytes = 0;
};

// Takes the first source that applies: the project's stated disks when the choice gives neither
// disks nor a usable size, then a chosen number of disks, then a usable size, and else a layout
// for each need. The result has one entry for each need, in the same order.
Expected<std::vector<RecorderStore>> Stores(const Storage& storage, const StorageChoice& choice,
                                            const std::vector<double>& needs,
                                            const Recorders& recorders,
                                            const std::vector<std::int64_t>& stated) {
  std::vector<RecorderStore> stores(needs.size());
  if (!choice.disks && !choice.usable_bytes && !stated.empty()) {
    // The loop below reads stated[r] for each recorder, so a list of another length must be
    // refused before it.
    if (stated.size() != needs.size()) {
      return Error::About(ErrorKind::kValue, "recorder.disks",
                          "gives the disks of " + std::to_string(stated.size()) +
                              (stated.size() == 1 ? " recorder" : " recorders") +
                              ", but the site has " + std::to_string(needs.size()));
    }
    for (std::size_t r = 0; r < needs.size(); ++r) {
      auto layout = LayoutForDisks(storage, stated[r]);
      if (!layout) {
        return Error::About(layout.error().kind, "recorder.disks[" + std::to_string(r) + "]",
                            layout.error().message);
      }
      stores[r] = {*layout, layout->usable_bytes};
    }
    return stores;
  }
  if (choice.disks) {
    auto layouts = PlaceDisks(storage, needs, *choice.disks);
    if (!layouts) {
      return layouts.error();
    }
    for (std::size_t r = 0; r < needs.size(); ++r) {
      stores[r] = {(*layouts)[r], (*layouts)[r].usable_bytes};
    }
    return stores;
  }
  double total_need = 0;
  for (double need : needs) {
    total_need += need;
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (choice.usable_bytes &&
      !(*choice.usable_bytes > 0 && *choice.usable_bytes <= kMaxUsableBytes)) {
    return UsableSizeRefused();
  }
  for (std::size_t r = 0; r < needs.size(); ++r) {
    // A given size is shared by need: 100 TB over needs of 30 and 10 TB gives 75 and 25 TB. The
    // needs must not sum to 0 here.
    const double held =
        choice.usable_bytes ? *choice.usable_bytes * (needs[r] / total_need) : needs[r];
    auto layout = LayoutForNeed(storage, held);
    // Each entry stands for one physical recorder, so a layout that spreads over several counts as
    // not fitting, just like an error.
    if (!layout || layout->recorders > 1) {
      if (!choice.usable_bytes) {
        return layout ? Error{"the storage of " + RecorderName(r) + " does not fit its bays"}
                      : layout.error();
      }
      return Error{"usable size: " + RecorderName(r) + "'s share, " +
                   text::Significant(held / 1e12, 6) + " TB, is more than its " +
                   (recorders.bays ? std::to_string(*recorders.bays) + " bays hold"
                                   : std::string("disks can hold"))};
    }
    // With a given size the recorder is credited with its share only, even if its disks hold more,
    // so the capacities still add up to the size given, apart from rounding.
    stores[r] = {*layout, choice.usable_bytes ? held : layout->usable_bytes};
  }
  return stores;
}

// The smallest factor of the recorders holding each group's parts.
std::vector<double> SmallestFactors(const Plan& plan, const std::vector<std::vector<Part>>& parts) {
  std::vector<double> smallest(plan.groups.size(), 0);
  for (std::size_t g = 0; g < parts.size(); ++g) {
    for (std::size_t i = 0; i < parts[g].size(); ++i) {
      const double f = plan.recorders->list[parts[g][i].recorder].factor;
      // The first part sets the value, because the initial 0 would otherwise win each minimum.
      // That 0 remains only for a group without parts.
      smallest[g] = i == 0 ? f : std::min(smallest[g], f);
    }
  }
  return smallest;
}

// Time and check: each part's retentions times its recorder's factor.
void ScaleRetentions(Plan& plan, const std::vector<std::vector<Part>>& parts) {
  // With factors 0.8 and 1.2, a 30-day target and the cameras split evenly, the stream reports 24
  // days, the smaller figure. Its bytes still count 24 days on one recorder and 36 on the other.
  // retention_days itself stays at the target, because SumRecorders multiplies it by the factor
  // again.
  const std::vector<double> smallest = SmallestFactors(plan, parts);
  for (StreamResult& s : plan.streams) {
    s.result_retention_days = s.retention_days * smallest[s.group];
    s.stored_bytes = 0;
    for (const Part& p : parts[s.group]) {
      const double f = plan.recorders->list[p.recorder].factor;
      s.stored_bytes += p.share * s.daily_bytes * (s.retention_days * f);
    }
  }
}

// Bitrate: each recorder's factor that fills its usable with video, audio
// as given, and each part's video at it.
std::optional<Error> ScaleBitrates(Plan& plan, const std::vector<std::vector<Part>>& parts) {
  std::vector<RecorderResult>& list = plan.recorders->list;
  std::vector<double> video(list.size());
  std::vector<double> audio(list.size());
  for (const StreamResult& s : plan.streams) {
    const double video_share = s.video_kbps / (s.video_kbps + s.audio_kbps);
    for (const Part& p : parts[s.group]) {
      // Reads stored_bytes as it was before scaling. The last loop of this method overwrites it,
      // so this split into video and audio has to be finished for all streams first.
      const double bytes = p.share * s.stored_bytes;
      video[p.recorder] += bytes * video_share;
      audio[p.recorder] += bytes * (1 - video_share);
    }
  }
  for (std::size_t r = 0; r < list.size(); ++r) {
    const double usable = list[r].usable_bytes;
    // Solves usable = video * factor + audio. With 50 TB usable, 80 TB video and 10 TB audio, the
    // factor is (50 - 10) / 80 = 0.5. It replaces the usable-over-need factor set by
    // AnswerByRecorder, which would have scaled the audio as well.
    list[r].factor = audio[r] == 0 ? usable / video[r] : (usable - audio[r]) / video[r];
    // Refuses NaN as well as zero and negative factors. Audio that exactly fills the storage gives
    // factor 0 and gets the message about audio.
    if (!(list[r].factor > 0)) {
      return Error{audio[r] > 0 && !(usable > audio[r])
                       ? "the audio alone needs more than the storage of " + RecorderName(r) +
                             " holds"
                       : "the storage of " + RecorderName(r) + " is too small for any bitrate"};
    }
    if (audio[r] > 0) {
      plan.audio_kept = true;
    }
  }
  // Must wait until the loop above has replaced every recorder's factor.
  const std::vector<double> smallest = SmallestFactors(plan, parts);
  for (StreamResult& s : plan.streams) {
    const double cameras = static_cast<double>(plan.groups[s.group].cameras);
    // The scaled rate goes into a separate field. video_kbps keeps its value, since PartPeakBps
    // multiplies it by a factor here and again in SumRecorders.
    s.result_video_kbps = s.video_kbps * smallest[s.group];
    s.peak_bps = 0;
    s.stored_bytes = 0;
    for (const Part& p : parts[s.group]) {
      // Each part runs at its own recorder's factor, so for a split group the summed peak can be
      // higher than result_video_kbps times the cameras would suggest.
      const double peak = PartPeakBps(s, p, cameras, list[p.recorder].factor);
      s.peak_bps += peak;
      s.stored_bytes += KeptAtPeak(s, peak);
    }
    s.average_bps = s.peak_bps * s.recorded_share;
    // Overwrites the daily bytes that Needs read, so Needs has to run before this method.
    s.daily_bytes = s.average_bps * kSecondsPerDay / 8;
  }
  return std::nullopt;
}

// What one camera of each group brings at the answer's rates and targets:
// the sums over its streams of one camera's peak (CameraPeakBps), average
// (the peak times the recorded share) and bytes kept (a day of the average
// for the target retention).
std::vector<GroupLoad> CameraLoads(const Plan& plan) {
  // Entries follow plan.groups, so the group numbers in the shares AssignCameras returns also
  // index the plan's groups. A group without streams keeps zero rates but still counts its
  // cameras.
  std::vector<GroupLoad> loads;
  loads.reserve(plan.groups.size());
  for (const GroupResult& g : plan.groups) {
    loads.push_back({g.name, g.cameras, 0, 0, 0});
  }
  for (const StreamResult& s : plan.streams) {
    const double peak = CameraPeakBps(s);
    const double average = peak * s.recorded_share;
    GroupLoad& load = loads[s.group];
    load.peak_bps += peak;
    load.average_bps += average;
    load.stored_bytes += average * kSecondsPerDay / 8 * s.retention_days;
  }
  return loads;
}

// Each recorder's figures at the answer: its parts of the streams' rates
// and bytes (bitrate: at its own factor).
void SumRecorders(Plan& plan, const std::vector<std::vector<Part>>& parts) {
  std::vector<RecorderResult>& list = plan.recorders->list;
  for (RecorderResult& r : list) {
    // The fields still hold the sums AssignRecorders stored, so they are cleared before adding up.
    r.average_bps = r.peak_bps = r.stored_bytes = 0;
  }
  for (const StreamResult& s : plan.streams) {
    const double cameras = static_cast<double>(plan.groups[s.group].cameras);
    for (const Part& p : parts[s.group]) {
      RecorderResult& r = list[p.recorder];
      if (plan.question == Question::kBitrate) {
        // The stream's own peak mixes the factors of all its recorders, so a share of it would be
        // wrong for a split group. The part's peak is worked out again at this recorder's factor.
        const double peak = PartPeakBps(s, p, cameras, r.factor);
        r.peak_bps += peak;
        r.average_bps += peak * s.recorded_share;
        r.stored_bytes += KeptAtPeak(s, peak);
      } else {
        // For size, a recorder is shown keeping the target retention even if its disks hold more.
        // For time and check, a 30-day target at factor 1.2 counts 36 days of bytes.
        const double kept = plan.question == Question::kSize ? 1 : r.factor;
        r.peak_bps += p.share * s.peak_bps;
        r.average_bps += p.share * s.average_bps;
        r.stored_bytes += p.share * s.daily_bytes * (s.retention_days * kept);
      }
    }
  }
  for (RecorderResult& r : list) {
    // Live viewing is added once for each recorder, after its peak is complete, and not once for
    // each stream.
    r.nic_bps = r.peak_bps + plan.recorders->viewing_bps;
  }
}

}  // namespace

// Works on a copy, so the site's storage keeps its own hot spares. AssignRecorders reads those
// from plan.storage as the spares on the shelf, while this copy carries the spares inside each
// recorder.
Storage RecorderStorage(const Storage& site, const Recorder& recorder) {
  Storage s = site;
  if (recorder.bays) {
    s.bays_per_recorder = recorder.bays;
  }
  s.hot_spares = recorder.hot_spares;
  return s;
}

// Greedy: a queue hands out the recorder with the lowest usable over need, which takes just enough
// disks to hold more and goes back in with its new figure. Counts start at the minimum and only
// grow, and together with `left` they add up to `disks` at each step.
Expected<std::vector<Layout>> PlaceDisks(const Storage& storage, const std::vector<double>& needs,
                                         std::int64_t disks) {
  const auto rule = RuleOf(storage);
  if (!rule) {
    return rule.error();
  }
  const auto count = static_cast<std::int64_t>(needs.size());
  // With an array of at least 3 units of 1 disk and 1 hot spare, each recorder starts with 4
  // disks.
  const std::int64_t least = rule->min_units * rule->unit_disks + storage.hot_spares;
  // Bays per recorder; 0: no limit.
  const std::int64_t bays = storage.bays_per_recorder ? *storage.bays_per_recorder : 0;
  // Has to come before the division by count below.
  if (count == 0) {
    return std::vector<Layout>{};
  }
  if (disks < 1 || disks > kMaxDisks) {
    return Error::About(ErrorKind::kValue, "disks",
                        "must be at least 1 and at most " + std::to_string(kMaxDisks), "at_most",
                        static_cast<double>(kMaxDisks));
  }
  // The rounded-down quotient is enough: for 3 recorders that need 4 disks each, 11 / 3 = 3 is
  // refused and 12 / 3 = 4 passes.
  if (disks / count < least) {
    return Error::About(ErrorKind::kFailed, "disks",
                        DisksText(disks) + " are too few for " + std::to_string(count) +
                            (count == 1 ? " recorder" : " recorders") + ": each needs at least " +
                            DisksText(least) + " (one " + std::string(TitleOf(storage.raid)) +
                            " array and " + std::to_string(storage.hot_spares) +
                            (storage.hot_spares == 1 ? " hot spare)" : " hot spares)"),
                        "at_least", static_cast<double>(count * least));
  }
  // Once this and the check above pass, the bays are at least `least`, so the starting counts fit,
  // and the free bays can take all the remaining disks.
  if (bays > 0 && disks > count * bays) {
    return Error::About(ErrorKind::kFailed, "disks",
                        DisksText(disks) + " are more than the " + std::to_string(count) +
                            (count == 1 ? " recorder's " : " recorders' ") + std::to_string(bays) +
                            " bays each hold (" + std::to_string(count * bays) + ")",
                        "at_most", static_cast<double>(count * bays));
  }
  std::vector<std::int64_t> counts(needs.size(), least);
  std::vector<double> usable(needs.size());
  const auto usable_of = [&](std::int64_t d) {
    const auto layout = LayoutForDisks(storage, d);
    // A count that forms no layout counts as 0 bytes, so the search below never takes it for a
    // gain.
    return layout ? layout->usable_bytes : 0.0;
  };
  const double first = usable_of(least);
  std::fill(usable.begin(), usable.end(), first);
  std::int64_t left = disks - count * least;

  // The recorder with the smallest usable over need first, then the lower
  // index: compared as products, which cannot divide by zero.
  const auto lower = [&](std::size_t a, std::size_t b) {
    // Cross-multiplied ratios, valid for needs above 0. For 10 TB held of 20 and 12 of 30, the
    // products are 300 and 240, so the second recorder is lower, as 0.4 is below 0.5.
    const double fa = usable[a] * needs[b];
    const double fb = usable[b] * needs[a];
    return fa != fb ? fa < fb : a < b;
  };
  // A priority_queue puts its greatest element on top, so the order is reversed to bring out the
  // lowest ratio.
  const auto later = [&](std::size_t a, std::size_t b) { return lower(b, a); };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> queue(later);
  for (std::size_t r = 0; r < needs.size(); ++r) {
    queue.push(r);
  }
  while (left > 0 && !queue.empty()) {
    const std::size_t r = queue.top();
    // The queue's order reads `usable` by reference. A recorder must be out of the queue while its
    // figure changes, or the heap would no longer be ordered.
    queue.pop();
    const std::int64_t limit = bays > 0 ? std::min(bays, counts[r] + left) : counts[r] + left;
    // Tries one disk more at a time, because a single disk may add nothing until a whole unit is
    // complete. If no count up to the limit helps, the recorder is not put back: `left` never
    // grows, so a later try could not succeed either.
    for (std::int64_t k = counts[r] + 1; k <= limit; ++k) {
      const double held = usable_of(k);
      if (held > usable[r]) {
        // Uses the old count, so it has to come before the next line.
        left -= k - counts[r];
        counts[r] = k;
        usable[r] = held;
        queue.push(r);
        break;
      }
    }
  }
  // Disks that raise no storage: unused, in the free bays of the recorders
  // with the smallest factor.
  while (left > 0) {
    std::optional<std::size_t> best;
    for (std::size_t r = 0; r < needs.size(); ++r) {
      if ((bays == 0 || counts[r] < bays) && (!best || lower(r, *best))) {
        best = r;
      }
    }
    if (!best) {
      break;
    }
    // Without a bay limit one recorder takes all the leftover disks. With one, the loop fills a
    // recorder's bays and moves on to the next.
    const std::int64_t room = bays > 0 ? bays - counts[*best] : left;
    const std::int64_t add = std::min(room, left);
    counts[*best] += add;
    left -= add;
  }
  std::vector<Layout> layouts;
  layouts.reserve(needs.size());
  for (std::int64_t d : counts) {
    auto layout = LayoutForDisks(storage, d);
    if (!layout) {
      return layout.error();
    }
    layouts.push_back(*layout);
  }
  return layouts;
}

Layout SumOfLayouts(const std::vector<Layout>& layouts, std::int64_t unit_disks) {
  Layout sum;
  std::map<std::int64_t, std::int64_t> sizes;  // disks per array, arrays
  for (const Layout& l : layouts) {
    sum.arrays += l.arrays;
    sum.array_disks += l.array_disks;
    sum.hot_spares += l.hot_spares;
    sum.unused_disks += l.unused_disks;
    sum.total_disks += l.total_disks;
    sum.data_disks += l.data_disks;
    // A layout without disks adds no recorder to the sum.
    sum.recorders += l.total_disks > 0 ? 1 : 0;
    sum.raw_bytes += l.raw_bytes;
    sum.usable_bytes += l.usable_bytes;
    for (const auto& [disks, arrays] : ArraysBySize(l)) {
      sizes[disks] += arrays;
    }
  }
  // Arrays of 8, 8 and 10 disks with a unit of 2 give disks_per_array 8, larger_array_disks 10 and
  // larger_arrays 1. Sizes of 8 and 12 are two units apart, so the size fields keep their
  // defaults.
  if (sizes.size() == 1) {
    sum.disks_per_array = sizes.begin()->first;
  } else if (sizes.size() == 2 && sizes.rbegin()->first - sizes.begin()->first == unit_disks) {
    sum.disks_per_array = sizes.begin()->first;
    sum.larger_array_disks = sizes.rbegin()->first;
    sum.larger_arrays = sizes.rbegin()->second;
  }
  return sum;
}

// Needs project.recorder to be set. Everything is gathered in a local result that is moved into
// the plan at the end, so an error leaves the plan unchanged.
std::optional<Error> AssignRecorders(const Project& project, const Storage& storage, Plan& plan) {
  const Recorder& model = *project.recorder;
  Recorders result;
  result.max_cameras = model.max_cameras;
  if (model.max_ingest_mbps) {
    result.max_ingest_bps = *model.max_ingest_mbps * 1e6;
  }
  result.bays = storage.bays_per_recorder;
  if (model.nic_mbps) {
    result.nic_bps = *model.nic_mbps * 1e6;
  }
  result.viewing_bps = model.viewing_streams * model.viewing_kbps * 1000;
  result.hot_spares = model.hot_spares;
  result.shelf_spares = plan.storage.hot_spares;

  RecorderLimits limits;
  limits.max_cameras = result.max_cameras;
  limits.max_ingest_bps = result.max_ingest_bps;
  limits.keep_groups_whole = model.keep_groups_whole;
  if (result.nic_bps) {
    // Cameras get what live viewing leaves of the usable part of the link: 1000 Mbps used to 80%
    // with 100 Mbps of viewing leaves 700 Mbps.
    const double room = *result.nic_bps * project.max_link_percent / 100 - result.viewing_bps;
    if (!(room > 0)) {
      std::string message = "recorder.viewing: live viewing (";
      message += text::Significant(result.viewing_bps / 1e6, 6);
      message += " Mbps) leaves no room for cameras on a ";
      message += text::Significant(*result.nic_bps / 1e6, 6);
      message += " Mbps network interface used to at most ";
      message += text::Significant(project.max_link_percent, 6);
      message += "%";
      return Error{message};
    }
    limits.max_link_bps = room;
  }
  if (storage.bays_per_recorder) {
    // The usable bytes of a recorder with every bay filled become its storage limit. Without a bay
    // count that limit stays unset, and bytes do not restrict the assignment.
    const auto full = LayoutForDisks(storage, *storage.bays_per_recorder);
    if (!full) {
      std::string message = "recorder.bays: ";
      message += std::to_string(*storage.bays_per_recorder);
      message += " bays hold no ";
      message += TitleOf(storage.raid);
      message += " array with ";
      message += std::to_string(storage.hot_spares);
      message += storage.hot_spares == 1 ? " hot spare" : " hot spares";
      return Error{message};
    }
    limits.max_stored_bytes = full->usable_bytes;
  }

  auto assignment = AssignCameras(CameraLoads(plan), limits);
  if (!assignment) {
    return assignment.error();
  }
  result.lower_bound = assignment->lower_bound;
  result.fewest_proven = assignment->fewest_proven;
  result.groups_kept_whole = limits.keep_groups_whole;
  for (const RecorderLoad& load : assignment->recorders) {
    RecorderResult r;
    for (const RecorderShare& share : load.shares) {
      r.shares.push_back({share.group, share.cameras});
    }
    r.cameras = load.cameras;
    r.average_bps = load.average_bps;
    r.peak_bps = load.peak_bps;
    r.stored_bytes = load.stored_bytes;
    // Kept apart from stored_bytes because AnswerByRecorder reads it as the need at the targets,
    // by which disks or a usable size are shared out.
    r.need_bytes = load.stored_bytes;
    r.nic_bps = r.peak_bps + result.viewing_bps;
    result.list.push_back(std::move(r));
  }
  plan.recorders = std::move(result);
  return std::nullopt;
}

// Works with two sets of needs. Those at the targets choose the storage, and those at the streams'
// current rates give the factor. A recorder given 24 TB for a target need of 20 TB, whose measured
// streams need 30 TB, gets factor 0.8. An error after the storage is set leaves the plan partly
// filled.
std::optional<Error> AnswerByRecorder(const Project& project, const Storage& storage,
                                      const StorageChoice& choice, Plan& plan) {
  Recorders& recorders = *plan.recorders;
  std::vector<RecorderResult>& list = recorders.list;
  const std::vector<std::vector<Part>> parts = PartsOf(plan);

  std::vector<double> target_needs;
  target_needs.reserve(list.size());
  for (const RecorderResult& r : list) {
    // Copied now because the loop below overwrites need_bytes with the need at current rates.
    target_needs.push_back(r.need_bytes);
  }
  // Size finds the storage; the other questions take an existing site's
  // disks where the project states them and no storage is given.
  const std::vector<std::int64_t> none;
  const std::vector<std::int64_t>& stated =
      plan.question == Question::kSize ? none : project.recorder->disks;
  // Repeats the condition of the first branch in Stores; the two must change together, or the flag
  // would no longer tell where the disks came from.
  recorders.disks_stated = !choice.disks && !choice.usable_bytes && !stated.empty();
  auto stores = Stores(storage, choice, target_needs, recorders, stated);
  if (!stores) {
    return stores.error();
  }
  const std::vector<double> needs = Needs(plan, parts);
  std::vector<Layout> layouts;
  layouts.reserve(list.size());
  plan.capacity_bytes = 0;
  plan.needed_bytes = 0;
  recorders.disks = 0;
  for (std::size_t r = 0; r < list.size(); ++r) {
    RecorderResult& rec = list[r];
    rec.layout = (*stores)[r].layout;
    rec.disks = rec.layout.total_disks;
    rec.arrays = rec.layout.arrays;
    rec.hot_spares = rec.layout.hot_spares;
    rec.usable_bytes = (*stores)[r].usable_bytes;
    rec.need_bytes = needs[r];
    rec.factor = rec.usable_bytes / rec.need_bytes;
    plan.capacity_bytes += rec.usable_bytes;
    plan.needed_bytes += rec.need_bytes;
    recorders.disks += rec.disks;
    layouts.push_back(rec.layout);
  }
  const auto rule = RuleOf(storage);
  // The unit only decides whether two array sizes count as neighbours; 1 stands in when the
  // storage has no rule.
  plan.layout = SumOfLayouts(layouts, rule ? rule->unit_disks : 1);
  plan.usable_given = choice.usable_bytes.has_value();

  // Runs after all factors are set and before the smallest is picked, since the bitrate case
  // replaces them. Size needs no scaling and keeps usable over need.
  switch (plan.question) {
    case Question::kSize:
      break;
    case Question::kTime:
    case Question::kCheck:
      ScaleRetentions(plan, parts);
      break;
    case Question::kBitrate:
      if (auto error = ScaleBitrates(plan, parts)) {
        return error;
      }
      break;
  }
  recorders.factor_recorder = 0;
  for (std::size_t r = 1; r < list.size(); ++r) {
    // The strict comparison keeps the first recorder among equal factors.
    if (list[r].factor < list[recorders.factor_recorder].factor) {
      recorders.factor_recorder = r;
    }
  }
  // The site's ratio applies to size, such as 100 TB over 80 TB = 1.25. Elsewhere the weakest
  // recorder decides, and the check for an empty list avoids reading an entry that does not exist.
  plan.factor = plan.question == Question::kSize || list.empty()
                    ? plan.capacity_bytes / plan.needed_bytes
                    : list[recorders.factor_recorder].factor;
  // Comes last because it reads the final factors and, except for bitrate, the streams' rates.
  SumRecorders(plan, parts);
  return std::nullopt;
}

}  // namespace dravelin::plan
