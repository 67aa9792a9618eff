/*
 * Turns the JSON text of a project into a checked Project, and a Project back into JSON.
 * ReadProject runs the cheap whole-text checks first (size, nesting, syntax and limits), then
 * parses, then hands the tree to ReadRoot, which calls one Read function per section. Each of
 * these wraps its JSON in an Object, which refuses unknown keys, and passes a path such as
 * "groups[0].streams[1]" down for messages. A bad value is thrown as BadValue from any depth and
 * becomes the returned error in ReadProject. Storage is read before the recorder, whose rules
 * depend on it. WriteProject works through the matching Json functions.
 */
#include "project/project_file.h"
#include "plan/recorders.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "core/edit_distance.h"
#include "plan/estimate.h"
#include "plan/names.h"
#include "plan/storage.h"
#include "plan/time_zone.h"
#include "project/json_syntax.h"
#include "project/storage_json.h"
#include "text/numbers.h"
#include "text/quoting.h"

namespace dravelin::plan {

namespace {

using nlohmann::json;

// The fastest link or recorder input a file may name, in Mbps (1 Pbit/s).
constexpr double kMaxLinkMbps = 1e9;

// Thrown inside the reader with the whole error; ReadProject returns it.
struct BadValue {
  Error error;
};

// Refuses the value at `path`: `what` is wrong with it, or it breaks `rule`
// at `limit`.
[[noreturn]] void Fail(const std::string& path, const std::string& what, std::string_view rule = {},
                       std::optional<double> limit = {}) {
  // The throw leaves the Read functions at once, so the first bad value met is the one reported.
  // ReadProject catches BadValue around ReadRoot; code that calls a Read function from elsewhere
  // has to catch it too.
  throw BadValue{Error::About(ErrorKind::kValue, path, what, rule, limit)};
}

// The root has an empty path, so its keys stand alone: ("", "storage") gives "storage", while
// ("groups[0]", "name") gives "groups[0].name".
std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// The index counts from 0, as in the JSON array, so the second stream of the first group is
// "groups[0].streams[1]".
std::string Index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// The offset of the first array or object opened deeper than kMaxNesting,
// or npos. Brackets inside strings do not count.
std::size_t TooDeep(std::string_view text) {
  // The text is not known to be JSON yet, so this only counts: a mismatched pair such as "[}"
  // passes here and is left to JsonSyntaxError. Arrays and objects share the one count.
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Exactly kMaxNesting levels are allowed; the bracket that opens one more is the one whose
      // offset is returned, so the error can point at it.
      if (++depth > kMaxNesting) {
        return i;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// One JSON object being read. Keys outside `known` are refused at once,
// with the nearest known key.
class Object {
 public:
  // `value` is kept by reference and must outlive the Object; `known` is used only during
  // construction. The messages below use path_, because `path` has been moved from by then.
  Object(const json& value, std::string path, std::initializer_list<std::string_view> known)
      : value_(value), path_(std::move(path)) {
    if (!value.is_object()) {
      Fail(path_.empty() ? "the file" : path_, "must be an object");
    }
    // nlohmann::json keeps an object's keys sorted, so with several unknown keys the first in
    // sorted order is reported, not the first in the text.
    for (const auto& [key, item] : value_.items()) {
      if (std::find(known.begin(), known.end(), key) != known.end()) {
        continue;
      }
      std::string_view nearest;
      std::size_t best = std::string::npos;
      for (const std::string_view k : known) {
        const std::size_t d = EditDistance(key, k);
        // The strict comparison keeps the earlier of two equally near keys, so the order of
        // `known` settles ties.
        if (d < best) {
          best = d;
          nearest = k;
        }
      }
      // The unknown key comes from the file and may hold control characters or be very long, so it
      // is escaped and cut before it goes into the path.
      Fail(PathOf(text::Escaped(key, text::kQuotedLimit)),
           "unknown key; did you mean \"" + std::string(nearest) + "\"?");
    }
  }

  std::string PathOf(std::string_view key) const { return Join(path_, key); }

  // The value of `key`, or null when absent.
  const json* Find(std::string_view key) const {
    // A key given as JSON null counts as present: the result then points at a null value, and the
    // caller's type check refuses it. Writing null is therefore not a way to leave a key out.
    const auto it = value_.find(std::string(key));
    return it == value_.end() ? nullptr : &*it;
  }

  // The reference points into the JSON tree that the Object reads, so it stays usable after the
  // Object is gone, as long as the tree lives.
  const json& Need(std::string_view key) const {
    const json* v = Find(key);
    if (v == nullptr) {
      Fail(PathOf(key), "is missing");
    }
    return *v;
  }

 private:
  const json& value_;
  std::string path_;
};

// Integers and fractions are both accepted and come back as double. A quoted number such as "5"
// and true or false are refused.
double NumberIn(const json& v, const std::string& path) {
  if (!v.is_number()) {
    Fail(path, "must be a number");
  }
  return v.get<double>();
}

// A number with lower bound `low` (more than low, or at least low when
// `inclusive`) and upper bound `high` (at most).
double Ranged(const json& v, const std::string& path, double low, bool inclusive, double high) {
  const double x = NumberIn(v, path);
  // The comparisons are negated so that a NaN would fail them as well. With low 0, a value of 0
  // passes when `inclusive` is true and otherwise fails with "must be more than 0" and the rule
  // "more_than".
  if (inclusive ? !(x >= low) : !(x > low)) {
    Fail(path,
         std::string(inclusive ? "must be at least " : "must be more than ") +
             text::Significant(low, 15),
         inclusive ? "at_least" : "more_than", low);
  }
  if (!(x <= high)) {
    Fail(path, "must be at most " + text::Significant(high, 15), "at_most", high);
  }
  return x;
}

std::int64_t Whole(const json& v, const std::string& path, std::int64_t low, std::int64_t high) {
  const double x = NumberIn(v, path);
  if (x != std::floor(x)) {
    Fail(path, "must be a whole number");
  }
  // Both bounds are checked before the cast at the end, because converting a double that does not
  // fit in the integer type is undefined.
  if (x < static_cast<double>(low)) {
    Fail(path, "must be at least " + std::to_string(low), "at_least", static_cast<double>(low));
  }
  if (x > static_cast<double>(high)) {
    Fail(path, "must be at most " + std::to_string(high), "at_most", static_cast<double>(high));
  }
  return static_cast<std::int64_t>(x);
}

std::string Text(const json& v, const std::string& path) {
  if (!v.is_string()) {
    Fail(path, "must be a string");
  }
  return v.get<std::string>();
}

// A string of at most `limit` characters (UTF-8 sequences; the text is
// UTF-8 by now).
std::string Limited(const json& v, const std::string& path, std::size_t limit) {
  std::string name = Text(v, path);
  // Counts the bytes that do not have the form 10xxxxxx, which is one per UTF-8 sequence. An "é"
  // is the bytes C3 A9: C3 is counted and A9 is not, so it makes one character.
  const auto characters = std::count_if(name.begin(), name.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  if (static_cast<std::size_t>(characters) > limit) {
    Fail(path, "must be at most " + std::to_string(limit) + " characters", "max_characters",
         static_cast<double>(limit));
  }
  return name;
}

// A name: a string of at most kMaxNameCharacters characters.
std::string Name(const json& v, const std::string& path) {
  return Limited(v, path, kMaxNameCharacters);
}

// The value of E whose key `v` is.
template <class E>
E Choice(const json& v, const std::string& path) {
  // A value that is not a string and a string that is no key of E end in the same message, which
  // lists the allowed keys.
  if (v.is_string()) {
    if (const std::optional<E> value = FromKey<E>(v.get<std::string>())) {
      return *value;
    }
  }
  Fail(path, "must be " + KeyList<E>("or", true));
}

// The mode is read first, since it decides which of the other keys may appear. Keys of the wrong
// mode are refused rather than ignored, so a setting without effect does not go unnoticed.
Recording ReadRecording(const json& value, const std::string& path) {
  const Object o(value, path,
                 {"mode", "hours_per_day", "week_hours", "activity_percent", "pre_record_s",
                  "post_record_s", "events_per_hour"});
  Recording r;
  r.mode = Choice<RecordingMode>(o.Need("mode"), o.PathOf("mode"));
  static constexpr struct {
    std::string_view key;
    RecordingMode mode;
  } kModeKeys[] = {
      {"hours_per_day", RecordingMode::kSchedule}, {"week_hours", RecordingMode::kSchedule},
      {"activity_percent", RecordingMode::kEvent}, {"pre_record_s", RecordingMode::kEvent},
      {"post_record_s", RecordingMode::kEvent},    {"events_per_hour", RecordingMode::kEvent},
  };
  for (const auto& k : kModeKeys) {
    // In a mode that is neither kSchedule nor kEvent, every key of the table is refused. A new key
    // tied to one mode needs a row here as well as a place in the list of known keys.
    if (k.mode != r.mode && o.Find(k.key) != nullptr) {
      Fail(o.PathOf(k.key), "is only for mode \"" + std::string(KeyOf(k.mode)) + "\"");
    }
  }
  if (r.mode == RecordingMode::kSchedule) {
    const json* hours = o.Find("hours_per_day");
    const json* week = o.Find("week_hours");
    // The two tests are equal when both keys are missing or both are given, so one condition
    // refuses both cases.
    if ((hours == nullptr) == (week == nullptr)) {
      Fail(path, "a schedule needs either hours_per_day or week_hours");
    }
    if (hours != nullptr) {
      r.hours_per_day = Ranged(*hours, o.PathOf("hours_per_day"), 0, false, 24);
    } else {
      const std::string week_path = o.PathOf("week_hours");
      if (!week->is_array() || week->size() != 7) {
        Fail(week_path, "must be an array of 7 numbers, Monday first");
      }
      std::array<double, 7> days{};
      double sum = 0;
      for (std::size_t i = 0; i < 7; ++i) {
        // A single day may be 0 hours, for example a closed Sunday; the sum below then refuses a
        // week in which all seven days are 0.
        days[i] = Ranged((*week)[i], Index(week_path, i), 0, true, 24);
        sum += days[i];
      }
      if (!(sum > 0)) {
        Fail(week_path, "must record some hours");
      }
      r.week_hours = days;
    }
  } else if (r.mode == RecordingMode::kEvent) {
    // Needed in event mode and more than 0, unlike the three keys after it, which may be left out
    // or be 0.
    r.activity_percent =
        Ranged(o.Need("activity_percent"), o.PathOf("activity_percent"), 0, false, 100);
    if (const json* v = o.Find("pre_record_s")) {
      r.pre_record_s = Ranged(*v, o.PathOf("pre_record_s"), 0, true, 3600);
    }
    if (const json* v = o.Find("post_record_s")) {
      r.post_record_s = Ranged(*v, o.PathOf("post_record_s"), 0, true, 3600);
    }
    if (const json* v = o.Find("events_per_hour")) {
      r.events_per_hour = Ranged(*v, o.PathOf("events_per_hour"), 0, true, 3600);
    }
  }
  return r;
}

// A stream's estimate inputs: resolution, fps and codec, with
// smart_factor and scene_activity; none without a resolution, where any of
// the others fails.
std::optional<EstimateInput> ReadEstimate(const Object& o) {
  // Reads from the stream's own Object, whose list of known keys already holds the estimate keys;
  // a new key here must be added to the list in ReadStream.
  const json* resolution = o.Find("resolution");
  if (resolution == nullptr) {
    for (const char* key : {"fps", "codec", "smart_factor", "scene_activity"}) {
      if (o.Find(key) != nullptr) {
        Fail(o.PathOf(key), "needs resolution (an estimate needs resolution, fps and codec)");
      }
    }
    return std::nullopt;
  }
  const json* fps = o.Find("fps");
  const json* codec = o.Find("codec");
  const json* smart = o.Find("smart_factor");
  const json* activity = o.Find("scene_activity");
  EstimateInput e;
  // The resolution is kept as written beside the parsed width and height, so that StreamJson can
  // write the same text back, be it a name or WxH.
  e.resolution = Text(*resolution, o.PathOf("resolution"));
  const auto size = ParseResolution(e.resolution);
  if (!size) {
    Fail(o.PathOf("resolution"),
         "must be WxH (16 to 16384 each) or one of " + ResolutionNameList());
  }
  e.width = size->width;
  e.height = size->height;
  // With a resolution present, fps and codec become required. They are not fetched with Need, so
  // that the message can say why they are wanted.
  if (fps == nullptr) {
    Fail(o.PathOf("fps"), "is missing (an estimate needs resolution, fps and codec)");
  }
  e.fps = Ranged(*fps, o.PathOf("fps"), 0, false, 240);
  if (codec == nullptr) {
    Fail(o.PathOf("codec"), "is missing (an estimate needs resolution, fps and codec)");
  }
  e.codec = Choice<Codec>(*codec, o.PathOf("codec"));
  if (smart != nullptr) {
    e.smart_factor = Ranged(*smart, o.PathOf("smart_factor"), 0, false, 1);
  }
  if (activity != nullptr) {
    e.activity = Choice<SceneActivity>(*activity, o.PathOf("scene_activity"));
  }
  return e;
}

// The steps build on each other: the bitrate is settled before the spread is checked against it,
// and the estimate before its level and before the test that a stream has at least one of the two.
Stream ReadStream(const json& value, const std::string& path) {
  const Object o(value, path,
                 {"bitrate_kbps", "bitrate_mbps", "bitrate_spread_percent", "resolution", "fps",
                  "codec", "smart_factor", "scene_activity", "estimate", "audio_kbps", "recording",
                  "retention_days", "name"});
  Stream s;
  if (const json* v = o.Find("name")) {
    s.name = Name(*v, o.PathOf("name"));
    if (s.name.empty()) {
      Fail(o.PathOf("name"), "must not be empty");
    }
  }
  const json* kbps = o.Find("bitrate_kbps");
  const json* mbps = o.Find("bitrate_mbps");
  if (kbps != nullptr && mbps != nullptr) {
    Fail(o.PathOf("bitrate_mbps"), "must not be given with bitrate_kbps");
  }
  if (kbps != nullptr) {
    s.bitrate_kbps = Ranged(*kbps, o.PathOf("bitrate_kbps"), 0, false, 1e6);
  } else if (mbps != nullptr) {
    // Stored in kbps whichever key was used: 4 in bitrate_mbps becomes 4000. The upper bounds
    // agree, as 1e3 Mbps is 1e6 kbps. WriteProject writes bitrate_kbps, so a file that used Mbps
    // comes back in kbps.
    s.bitrate_kbps = Ranged(*mbps, o.PathOf("bitrate_mbps"), 0, false, 1e3) * 1000;
  }
  if (const json* v = o.Find("bitrate_spread_percent")) {
    // The spread belongs to a stated bitrate; a stream that has only an estimate may not carry
    // one.
    if (!s.bitrate_kbps) {
      Fail(o.PathOf("bitrate_spread_percent"), "needs bitrate_kbps or bitrate_mbps");
    }
    s.bitrate_spread_percent = Ranged(*v, o.PathOf("bitrate_spread_percent"), 0, false, 1000);
  }
  s.estimate = ReadEstimate(o);
  if (const json* v = o.Find("estimate")) {
    if (!s.estimate) {
      Fail(o.PathOf("estimate"), "needs resolution (an estimate needs resolution, fps and codec)");
    }
    s.estimate_level = Choice<EstimateLevel>(*v, o.PathOf("estimate"));
  }
  // Both a bitrate and an estimate may be given; only a stream with neither is refused.
  if (!s.bitrate_kbps && !s.estimate) {
    Fail(path, "needs bitrate_kbps, bitrate_mbps or an estimate (resolution, fps and codec)");
  }
  if (const json* v = o.Find("audio_kbps")) {
    s.audio_kbps = Ranged(*v, o.PathOf("audio_kbps"), 0, true, 10000);
  }
  if (const json* v = o.Find("recording")) {
    s.recording = ReadRecording(*v, o.PathOf("recording"));
  }
  s.retention_days = Ranged(o.Need("retention_days"), o.PathOf("retention_days"), 0, false, 36500);
  return s;
}

// Reads one entry of "groups". Whether its name is unique, and whether all groups together have
// too many streams, can be told only by ReadRoot, which sees the other groups.
Group ReadGroup(const json& value, const std::string& path) {
  const Object o(
      value, path,
      {"name", "cameras", "streams", "measured", "uplink_mbps", "camera_names", "camera_match"});
  Group g;
  g.name = Name(o.Need("name"), o.PathOf("name"));
  if (g.name.empty()) {
    Fail(o.PathOf("name"), "must not be empty");
  }
  g.cameras = Whole(o.Need("cameras"), o.PathOf("cameras"), 1, kMaxCamerasPerGroup);
  const json& streams = o.Need("streams");
  const std::string streams_path = o.PathOf("streams");
  // The size is checked before any stream is read. A value that is no array, or an empty one,
  // gives the same error as too many streams, with the rule "max_items".
  if (!streams.is_array() || streams.empty() || streams.size() > kMaxStreamsPerGroup) {
    Fail(streams_path,
         "must be an array of 1 to " + std::to_string(kMaxStreamsPerGroup) + " streams",
         "max_items", static_cast<double>(kMaxStreamsPerGroup));
  }
  std::set<std::string> stream_names;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    g.streams.push_back(ReadStream(streams[i], Index(streams_path, i)));
    // Streams without a name are left out of the set, so any number of them may share a group.
    // insert reports false in `second` when the name is already there.
    if (!g.streams.back().name.empty() && !stream_names.insert(g.streams.back().name).second) {
      Fail(Index(streams_path, i) + ".name", "must differ from the group's other streams' names");
    }
  }
  if (const json* v = o.Find("measured")) {
    const Object m(*v, o.PathOf("measured"), {"written_gb", "hours", "per_camera"});
    Measurement measurement;
    measurement.written_gb = Ranged(m.Need("written_gb"), m.PathOf("written_gb"), 0, false, 1e9);
    // The upper bound is 876,000 hours, the same 36,500 days that retention_days allows.
    measurement.hours = Ranged(m.Need("hours"), m.PathOf("hours"), 0, false, 24 * 36500);
    if (const json* per = m.Find("per_camera")) {
      if (!per->is_boolean()) {
        Fail(m.PathOf("per_camera"), "must be true or false");
      }
      measurement.per_camera = per->get<bool>();
    }
    g.measured = measurement;
  }
  if (const json* v = o.Find("uplink_mbps")) {
    g.uplink_mbps = Ranged(*v, o.PathOf("uplink_mbps"), 0, false, kMaxLinkMbps);
  }
  const json* names = o.Find("camera_names");
  const json* match = o.Find("camera_match");
  if (names != nullptr && match != nullptr) {
    Fail(o.PathOf("camera_match"), "must not be given with camera_names");
  }
  if (names != nullptr) {
    const std::string names_path = o.PathOf("camera_names");
    if (!names->is_array() || names->empty()) {
      Fail(names_path, "must be an array of camera names");
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < names->size(); ++i) {
      std::string name = Name((*names)[i], Index(names_path, i));
      // An empty name stops the test before the insert, so the set holds real names only, and the
      // message below can tell the two cases apart by looking at the name. The insert copies the
      // name, which leaves it free to be moved into the group afterwards.
      if (name.empty() || !seen.insert(name).second) {
        Fail(Index(names_path, i), name.empty() ? "must not be empty" : "is named twice");
      }
      g.camera_names.push_back(std::move(name));
    }
  }
  if (match != nullptr) {
    g.camera_match = Name(*match, o.PathOf("camera_match"));
    if (g.camera_match.empty()) {
      Fail(o.PathOf("camera_match"), "must not be empty");
    }
  }
  return g;
}

// Fields are checked one by one first and then together by RuleOf, which needs the complete
// Storage. The RAID level must be read before raid_set_size, because it decides whether that key
// is required or forbidden.
Storage ReadStorage(const json& value, const std::string& path) {
  const Object o(
      value, path,
      {"disk_tb", "disk_tib", "raid", "raid_set_size", "max_disks_per_array", "hot_spares",
       "reserve_percent", "fill_target_percent", "bays_per_recorder", "workload_tb_per_year",
       "afr_percent", "ure_per_bit", "rebuild_mb_per_s", "replace_hours", "playback_percent"});
  Storage s;
  const json* tb = o.Find("disk_tb");
  const json* tib = o.Find("disk_tib");
  // Exactly one of the two sizes must be given. When the test is true both pointers are in the
  // same state, so looking at `tb` alone picks the right message.
  if ((tb == nullptr) == (tib == nullptr)) {
    Fail(o.PathOf("disk_tb"),
         tb == nullptr ? "is missing (or disk_tib)" : "must not be given with disk_tib");
  }
  // disk_size holds the number as given, without conversion; this flag tells which unit it is in.
  // Code that uses the size has to look at both.
  s.disk_binary = tib != nullptr;
  s.disk_size = Ranged(tb != nullptr ? *tb : *tib, o.PathOf(tb != nullptr ? "disk_tb" : "disk_tib"),
                       0, false, 1000);
  s.raid = Choice<RaidLevel>(o.Need("raid"), o.PathOf("raid"));
  const std::optional<RaidSets> sets = SetsOf(s.raid);
  const json* set = o.Find("raid_set_size");
  if (sets) {
    if (set == nullptr) {
      Fail(o.PathOf("raid_set_size"), "is missing (raid50 and raid60 need it)");
    }
    // The allowed set size comes from the RAID level itself, so the bounds in the message differ
    // from level to level.
    s.raid_set_size = static_cast<int>(
        Whole(*set, o.PathOf("raid_set_size"), sets->least_disks, sets->most_disks));
  } else if (set != nullptr) {
    Fail(o.PathOf("raid_set_size"), "is only for raid50 and raid60");
  }
  if (const json* v = o.Find("max_disks_per_array")) {
    s.max_disks_per_array = static_cast<int>(Whole(*v, o.PathOf("max_disks_per_array"), 1, 1024));
  }
  if (const json* v = o.Find("hot_spares")) {
    s.hot_spares = static_cast<int>(Whole(*v, o.PathOf("hot_spares"), 0, 10000));
  }
  if (const json* v = o.Find("reserve_percent")) {
    s.reserve_percent = Ranged(*v, o.PathOf("reserve_percent"), 0, true, 99);
  }
  if (const json* v = o.Find("fill_target_percent")) {
    s.fill_target_percent = Ranged(*v, o.PathOf("fill_target_percent"), 0, false, 100);
  }
  if (const json* v = o.Find("bays_per_recorder")) {
    s.bays_per_recorder = static_cast<int>(Whole(*v, o.PathOf("bays_per_recorder"), 1, 1024));
  }
  if (const json* v = o.Find("workload_tb_per_year")) {
    s.workload_tb_per_year = Ranged(*v, o.PathOf("workload_tb_per_year"), 0, false, 1e6);
  }
  if (const json* v = o.Find("afr_percent")) {
    s.afr_percent = Ranged(*v, o.PathOf("afr_percent"), 0, false, 99);
  }
  if (const json* v = o.Find("ure_per_bit")) {
    s.ure_per_bit = Ranged(*v, o.PathOf("ure_per_bit"), 0, true, 1e-6);
  }
  if (const json* v = o.Find("rebuild_mb_per_s")) {
    s.rebuild_mb_per_s = Ranged(*v, o.PathOf("rebuild_mb_per_s"), 0, false, 1e6);
  }
  if (const json* v = o.Find("replace_hours")) {
    s.replace_hours = Ranged(*v, o.PathOf("replace_hours"), 0, true, 24 * 365);
  }
  if (const json* v = o.Find("playback_percent")) {
    s.playback_percent = Ranged(*v, o.PathOf("playback_percent"), 0, true, 1000);
  }
  const auto rule = RuleOf(s);
  if (!rule) {
    // The error from RuleOf is passed on unchanged, with its own path and rule, instead of being
    // rebuilt by Fail.
    throw BadValue{rule.error()};
  }
  return s;
}

// `storage` must be the finished result of ReadStorage: bays and hot spares are compared with it,
// and its bay count can limit the disks list.
Recorder ReadRecorder(const json& value, const std::string& path, const Storage& storage) {
  const Object o(value, path,
                 {"max_cameras", "max_ingest_mbps", "bays", "nic_mbps", "hot_spares", "viewing",
                  "keep_groups_whole", "disks"});
  Recorder r;
  if (const json* v = o.Find("max_cameras")) {
    r.max_cameras = Whole(*v, o.PathOf("max_cameras"), 1, 1'000'000);
  }
  if (const json* v = o.Find("max_ingest_mbps")) {
    r.max_ingest_mbps = Ranged(*v, o.PathOf("max_ingest_mbps"), 0, false, kMaxLinkMbps);
  }
  if (const json* v = o.Find("bays")) {
    r.bays = static_cast<int>(Whole(*v, o.PathOf("bays"), 1, 1024));
    // The bay count may be given in both places if the two agree: 16 and 16 pass, 16 and 24 do
    // not.
    if (storage.bays_per_recorder && *storage.bays_per_recorder != *r.bays) {
      Fail(o.PathOf("bays"), "differs from storage.bays_per_recorder (" +
                                 std::to_string(*storage.bays_per_recorder) + ")");
    }
    // The bays must hold the level's smallest array, as bays_per_recorder must.
    Storage in_bays = storage;
    // The rule check runs on a copy with this bay count put in, so storage's own bays_per_recorder
    // stays as the file gave it.
    in_bays.bays_per_recorder = r.bays;
    if (const auto rule = RuleOf(in_bays); !rule) {
      const Error& error = rule.error();
      // An error about the bay count is reported under recorder.bays, so only its `what` is used.
      // An error about anything else keeps its full message, because `what` alone would read as if
      // it were about the bays.
      Fail(o.PathOf("bays"), error.path == "storage.bays_per_recorder" ? error.what : error.message,
           error.rule, error.limit);
    }
  }
  if (const json* v = o.Find("nic_mbps")) {
    r.nic_mbps = Ranged(*v, o.PathOf("nic_mbps"), 0, false, kMaxLinkMbps);
  }
  if (const json* v = o.Find("hot_spares")) {
    r.hot_spares = static_cast<int>(Whole(*v, o.PathOf("hot_spares"), 0, 1024));
    // Spares are counted either per recorder or for the whole site. A 0 on either side is no
    // conflict: 1 here with 0 in storage passes, 1 with 2 does not.
    if (r.hot_spares > 0 && storage.hot_spares > 0) {
      Fail(o.PathOf("hot_spares"),
           "must not be given with storage.hot_spares (spares per recorder, or for the site)");
    }
  }
  if (const json* v = o.Find("viewing")) {
    const Object w(*v, o.PathOf("viewing"), {"streams", "kbps"});
    r.viewing_streams =
        static_cast<double>(Whole(w.Need("streams"), w.PathOf("streams"), 0, 10000));
    r.viewing_kbps = Ranged(w.Need("kbps"), w.PathOf("kbps"), 0, true, 1e6);
  }
  if (const json* v = o.Find("keep_groups_whole")) {
    if (!v->is_boolean()) {
      Fail(o.PathOf("keep_groups_whole"), "must be true or false");
    }
    r.keep_groups_whole = v->get<bool>();
  }
  if (const json* v = o.Find("disks")) {
    const std::string at = o.PathOf("disks");
    if (!v->is_array() || v->empty() || v->size() > static_cast<std::size_t>(kMaxRecorders)) {
      Fail(at,
           "must be a list of 1 to " + std::to_string(kMaxRecorders) +
               " numbers of disks, one for each recorder",
           "max_items", static_cast<double>(kMaxRecorders));
    }
    // The recorder's own bay count comes first, then storage's, then 1024, the most that either
    // key allows. With 16 bays, a recorder in the list may have 1 to 16 disks.
    const std::int64_t most = r.bays                      ? *r.bays
                              : storage.bays_per_recorder ? *storage.bays_per_recorder
                                                          : 1024;
    for (std::size_t i = 0; i < v->size(); ++i) {
      r.disks.push_back(Whole((*v)[i], at + "[" + std::to_string(i) + "]", 1, most));
    }
  }
  return r;
}

Cost ReadCost(const json& value, const std::string& path) {
  const Object o(value, path,
                 {"currency", "disk_price", "recorder_price", "camera_price", "disk_watts",
                  "recorder_watts", "kwh_price", "years"});
  Cost c;
  if (const json* v = o.Find("currency")) {
    c.currency = Name(*v, o.PathOf("currency"));
  }
  // Each row ties a key to the member of Cost it fills and to its upper bound, so one loop reads
  // them all. A new figure of this kind needs a row here, its key in the list above and a line in
  // CostJson.
  const struct {
    const char* key;
    double Cost::*field;
    double high;
  } kNumbers[] = {
      {"disk_price", &Cost::disk_price, 1e9},
      {"recorder_price", &Cost::recorder_price, 1e9},
      {"camera_price", &Cost::camera_price, 1e9},
      {"disk_watts", &Cost::disk_watts, 1e4},
      {"recorder_watts", &Cost::recorder_watts, 1e5},
      {"kwh_price", &Cost::kwh_price, 1e4},
  };
  for (const auto& n : kNumbers) {
    if (const json* v = o.Find(n.key)) {
      // Zero is accepted for every price and wattage; a key left out keeps the default of Cost.
      c.*n.field = Ranged(*v, o.PathOf(n.key), 0, true, n.high);
    }
  }
  if (const json* v = o.Find("years")) {
    c.years = Ranged(*v, o.PathOf("years"), 0, false, 100);
  }
  return c;
}

// Fills a Project from the top-level object, stopping at the first bad value. The root's path is
// empty, so the literal paths below equal what PathOf would give.
Project ReadRoot(const json& value) {
  const Object o(value, "",
                 {"format", "name", "customer", "site", "prepared_by", "notes", "estimate",
                  "time_zone", "groups", "storage", "recorder", "network", "cost"});
  Project p;
  const json& format = o.Need("format");
  // Checked before any other value, so that a file in another format is refused for that reason.
  // The number may be written 1 or 1.0, but not "1" in quotes.
  if (!format.is_number() || format.get<double>() != 1) {
    Fail("format", "must be 1 (the format this program reads)");
  }
  if (const json* v = o.Find("name")) {
    p.name = Name(*v, "name");
  }
  if (const json* v = o.Find("customer")) {
    p.details.customer = Name(*v, "customer");
  }
  if (const json* v = o.Find("site")) {
    p.details.site = Name(*v, "site");
  }
  if (const json* v = o.Find("prepared_by")) {
    p.details.prepared_by = Name(*v, "prepared_by");
  }
  if (const json* v = o.Find("notes")) {
    p.details.notes = Limited(*v, "notes", kMaxNotesCharacters);
  }
  if (const json* v = o.Find("estimate")) {
    p.estimate_level = Choice<EstimateLevel>(*v, "estimate");
  }
  const json& groups = o.Need("groups");
  if (!groups.is_array() || groups.empty() || groups.size() > kMaxGroups) {
    Fail("groups", "must be an array of 1 to " + std::to_string(kMaxGroups) + " groups",
         "max_items", static_cast<double>(kMaxGroups));
  }
  std::set<std::string> names;
  std::size_t streams = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    p.groups.push_back(ReadGroup(groups[i], Index("groups", i)));
    // A running total over the groups, tested after each one, so the error names the group that
    // goes past kMaxStreams and later groups are not read.
    streams += p.groups.back().streams.size();
    if (streams > kMaxStreams) {
      Fail(Index("groups", i) + ".streams",
           "makes more than " + std::to_string(kMaxStreams) + " streams in the project",
           "max_items", static_cast<double>(kMaxStreams));
    }
    if (!names.insert(p.groups.back().name).second) {
      Fail(Index("groups", i) + ".name", "must differ from the other groups' names");
    }
  }
  // Must stay ahead of the recorder, which is checked against p.storage.
  p.storage = ReadStorage(o.Need("storage"), "storage");
  if (const json* v = o.Find("recorder")) {
    p.recorder = ReadRecorder(*v, "recorder", p.storage);
  }
  if (const json* v = o.Find("network")) {
    // An empty "network" object is accepted and leaves max_link_percent at its default.
    const Object n(*v, "network", {"max_link_percent"});
    if (const json* percent = n.Find("max_link_percent")) {
      p.max_link_percent = Ranged(*percent, n.PathOf("max_link_percent"), 0, false, 100);
    }
  }
  if (const json* v = o.Find("cost")) {
    p.cost = ReadCost(*v, "cost");
  }
  if (const json* v = o.Find("time_zone")) {
    p.time_zone = Text(*v, "time_zone");
    if (!IsTimeZoneName(p.time_zone)) {
      Fail("time_zone", text::Quoted(p.time_zone) +
                            " is not a time zone (an IANA name such as Europe/Berlin, UTC, or "
                            "an offset such as +01:00)");
    }
  }
  return p;
}

// The refusal of a text larger than kMaxProjectFileBytes.
Error TooLarge() {
  // Shared by ReadProject and ReadProjectFile, so a file that is too large gives the same error
  // whether it is noticed while loading or afterwards.
  return Error::About(ErrorKind::kFile, "",
                      "the file is larger than " + std::to_string(kMaxProjectFileBytes) + " bytes",
                      "max_bytes", static_cast<double>(kMaxProjectFileBytes));
}

}  // namespace

// The order of the checks matters: size bounds the work of the two scans, and nesting, syntax and
// limits are settled before json::parse builds a tree. What passes them is JSON within the limits,
// yet its values can still be refused by ReadRoot.
Expected<Project> ReadProject(std::string_view text) {
  if (text.size() > kMaxProjectFileBytes) {
    return TooLarge();
  }
  if (const std::size_t deep = TooDeep(text); deep != std::string_view::npos) {
    return ErrorAt(text, deep, ErrorKind::kSyntax,
                   "nested deeper than " + std::to_string(kMaxNesting) + " levels", "max_nesting",
                   kMaxNesting);
  }
  // The limits hold for the whole text, not for one key: kMaxGroups is the most items any array
  // may have, camera_names included. Smaller limits, such as the one on streams in a group, are
  // checked later by the Read functions.
  if (const auto syntax = JsonSyntaxError(text, {.max_items = kMaxGroups,
                                                 .max_members = kMaxObjectKeys,
                                                 .max_key_bytes = kMaxKeyBytes,
                                                 .max_values = kMaxValues})) {
    return *syntax;
  }
  json value;
  try {
    // The parser throws two kinds of exception here. parse_error derives from json::exception, so
    // its handler has to come first or it would never be reached.
    value = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // What the syntax check lets through and nlohmann/json still refuses
    // (an unpaired surrogate in a \u escape).
    return ErrorAt(text, e.byte == 0 ? 0 : e.byte - 1, ErrorKind::kSyntax, "not valid JSON text");
  } catch (const json::exception&) {
    // Numbers too large for a double.
    const std::optional<std::size_t> at = FirstTooLargeNumber(text);
    if (at) {
      return ErrorAt(text, *at, ErrorKind::kValue, "number too large");
    }
    // Used when the scan finds no such number, so the error has no line or column to give.
    return Error{"input: number too large", ErrorKind::kValue};
  }
  try {
    return ReadRoot(value);
  } catch (const BadValue& bad) {
    return bad.error;
  }
}

// Only loads the bytes; all checks of the content are in ReadProject. Errors of loading are of
// kind kFile.
Expected<Project> ReadProjectFile(const std::filesystem::path& path) {
  std::error_code code;
  // Asked first because on POSIX systems a directory can often be opened for reading and fails
  // only at the first read. The form with an error code does not throw, and a path that does not
  // exist gives false and goes on to the open below.
  if (std::filesystem::is_directory(path, code)) {
    return Error{"cannot open the file: it is a directory", ErrorKind::kFile};
  }
  // Cleared so that an older, unrelated error number is not taken for the reason why the open
  // failed.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return CannotOpenFile(errno);
  }
  std::string text;
  char buffer[65536];
  // The last, short block makes read fail but still leaves its bytes in gcount, so both are
  // tested. A file of 100,000 bytes arrives as 65,536 and then 34,464; the next read yields 0 and
  // ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Tested after every block, so at most one block more than the limit is held in memory, even
    // when the size is not known beforehand.
    if (text.size() > kMaxProjectFileBytes) {
      return TooLarge();
    }
  }
  // The loop normally ends with the end-of-file and fail bits set; only the bad bit marks a real
  // read error, after which the text may be cut short.
  if (in.bad()) {
    return Error{"cannot read the file", ErrorKind::kFile};
  }
  return ReadProject(text);
}

namespace {

using ordered = nlohmann::ordered_json;

// A stream's recording as the file writes it: the mode and only the keys
// that mode reads, those at their default left out.
ordered RecordingJson(const Recording& r) {
  ordered recording;
  recording["mode"] = KeyOf(r.mode);
  if (r.mode == RecordingMode::kSchedule) {
    // The reader allows just one of the two. For a Recording built in code with both,
    // hours_per_day is written and week_hours dropped.
    if (r.hours_per_day) {
      recording["hours_per_day"] = *r.hours_per_day;
    } else if (r.week_hours) {
      recording["week_hours"] = *r.week_hours;
    }
  } else if (r.mode == RecordingMode::kEvent) {
    // Written even at its default, because ReadRecording requires it in event mode.
    recording["activity_percent"] = r.activity_percent;
    if (r.pre_record_s != 0) {
      recording["pre_record_s"] = r.pre_record_s;
    }
    if (r.post_record_s != 0) {
      recording["post_record_s"] = r.post_record_s;
    }
    if (r.events_per_hour != 0) {
      recording["events_per_hour"] = r.events_per_hour;
    }
  }
  return recording;
}

// A stream in the file's key order, the optional keys only when given.
ordered StreamJson(const Stream& s) {
  ordered stream;
  if (!s.name.empty()) {
    stream["name"] = s.name;
  }
  if (s.bitrate_kbps) {
    stream["bitrate_kbps"] = *s.bitrate_kbps;
  }
  if (s.bitrate_spread_percent) {
    stream["bitrate_spread_percent"] = *s.bitrate_spread_percent;
  }
  if (s.estimate) {
    const EstimateInput& e = *s.estimate;
    stream["resolution"] = e.resolution;
    stream["fps"] = e.fps;
    stream["codec"] = KeyOf(e.codec);
    if (e.smart_factor != 1) {
      stream["smart_factor"] = e.smart_factor;
    }
    // Written even when the file left it out, unlike smart_factor, which is skipped at 1. A
    // project read and written again can therefore gain this key.
    stream["scene_activity"] = KeyOf(e.activity);
  }
  if (s.estimate_level) {
    stream["estimate"] = KeyOf(*s.estimate_level);
  }
  if (s.audio_kbps != 0) {
    stream["audio_kbps"] = s.audio_kbps;
  }
  // Always written, so a stream read without "recording" comes back with its default mode spelled
  // out.
  stream["recording"] = RecordingJson(s.recording);
  stream["retention_days"] = s.retention_days;
  return stream;
}

// A group in the file's key order, the optional keys only when given.
ordered GroupJson(const Group& g) {
  ordered group;
  group["name"] = g.name;
  group["cameras"] = g.cameras;
  // Set to an array explicitly, because an untouched value would be written as null if the group
  // had no streams.
  group["streams"] = ordered::array();
  for (const Stream& s : g.streams) {
    group["streams"].push_back(StreamJson(s));
  }
  if (g.measured) {
    ordered measured;
    measured["written_gb"] = g.measured->written_gb;
    measured["hours"] = g.measured->hours;
    if (g.measured->per_camera) {
      measured["per_camera"] = true;
    }
    group["measured"] = std::move(measured);
  }
  if (g.uplink_mbps) {
    group["uplink_mbps"] = *g.uplink_mbps;
  }
  if (!g.camera_names.empty()) {
    group["camera_names"] = g.camera_names;
  }
  if (!g.camera_match.empty()) {
    group["camera_match"] = g.camera_match;
  }
  return group;
}

// The recorder model in the file's key order, the keys at their default
// left out (an object, empty when all are).
ordered RecorderJson(const Recorder& r) {
  // Starts as an object, so that a recorder with nothing but defaults is written as {} and not as
  // null, which ReadRecorder would refuse. Having an empty recorder is not the same as having
  // none.
  ordered recorder = ordered::object();
  if (r.max_cameras) {
    recorder["max_cameras"] = *r.max_cameras;
  }
  if (r.max_ingest_mbps) {
    recorder["max_ingest_mbps"] = *r.max_ingest_mbps;
  }
  if (r.bays) {
    recorder["bays"] = *r.bays;
  }
  if (r.nic_mbps) {
    recorder["nic_mbps"] = *r.nic_mbps;
  }
  if (r.hot_spares != 0) {
    recorder["hot_spares"] = r.hot_spares;
  }
  // Both keys are written when either is not 0, because ReadRecorder needs both inside "viewing".
  if (r.viewing_streams != 0 || r.viewing_kbps != 0) {
    recorder["viewing"] = {{"streams", r.viewing_streams}, {"kbps", r.viewing_kbps}};
  }
  if (r.keep_groups_whole) {
    recorder["keep_groups_whole"] = true;
  }
  if (!r.disks.empty()) {
    recorder["disks"] = r.disks;
  }
  return recorder;
}

// The cost in the file's key order: every price and figure, the currency
// when named.
ordered CostJson(const Cost& c) {
  ordered cost = ordered::object();
  if (!c.currency.empty()) {
    cost["currency"] = c.currency;
  }
  // Figures of 0 are written too, so the file shows every price and wattage that can be filled in.
  cost["disk_price"] = c.disk_price;
  cost["recorder_price"] = c.recorder_price;
  cost["camera_price"] = c.camera_price;
  cost["disk_watts"] = c.disk_watts;
  cost["recorder_watts"] = c.recorder_watts;
  cost["kwh_price"] = c.kwh_price;
  cost["years"] = c.years;
  return cost;
}

}  // namespace

// Keys appear in the order they are assigned here, since ordered_json keeps insertion order;
// moving a line changes the file. Most settings at their default are left out, which gives the
// same project on reading only while these tests match the defaults of Project.
std::string WriteProject(const Project& project) {
  ordered root;
  root["format"] = project.format;
  root["name"] = project.name;
  for (const auto& [key, text] : project.details.Keyed()) {
    if (!text->empty()) {
      root[key] = *text;
    }
  }
  if (project.estimate_level != EstimateLevel::kTypical) {
    root["estimate"] = KeyOf(project.estimate_level);
  }
  if (!project.time_zone.empty()) {
    root["time_zone"] = project.time_zone;
  }
  root["groups"] = ordered::array();
  for (const Group& g : project.groups) {
    root["groups"].push_back(GroupJson(g));
  }
  root["storage"] = StorageJson(project.storage);
  // The recorder and the cost are optional as a whole: the key is missing when the project has
  // none, even though a present one may hold only defaults.
  if (project.recorder) {
    root["recorder"] = RecorderJson(*project.recorder);
  }
  if (project.max_link_percent != kDefaultMaxLinkPercent) {
    root["network"] = {{"max_link_percent", project.max_link_percent}};
  }
  if (project.cost) {
    root["cost"] = CostJson(*project.cost);
  }
  // Indents by two spaces and keeps non-ASCII text as UTF-8. With `replace`, bytes that are not
  // valid UTF-8 become U+FFFD; the default handler would throw, and a name set in code could then
  // stop the project from being saved.
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace dravelin::plan
