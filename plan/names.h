// The names of the planner's values: one table per enum, one row per value,
// with its key (as the project file, the reports and the command line spell
// it) and its title for people. The reader, the writer, the reports, the
// command line's messages and the web page take every name from here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plan/plan.h"
#include "plan/project.h"

namespace dravelin::plan {

template <class E>
struct Name {
  E value;
  std::string_view key;
  std::string_view title;
};

// clang-format off
inline constexpr Name<RaidLevel> kRaidNames[] = {
    {RaidLevel::kNone, "none", "single-disk"},
    {RaidLevel::kRaid0, "raid0", "RAID 0"},
    {RaidLevel::kRaid1, "raid1", "RAID 1"},
    {RaidLevel::kRaid5, "raid5", "RAID 5"},
    {RaidLevel::kRaid6, "raid6", "RAID 6"},
    {RaidLevel::kRaid10, "raid10", "RAID 10"},
    {RaidLevel::kRaid50, "raid50", "RAID 50"},
    {RaidLevel::kRaid60, "raid60", "RAID 60"},
};

inline constexpr Name<RecordingMode> kRecordingModeNames[] = {
    {RecordingMode::kContinuous, "continuous", "Continuous"},
    {RecordingMode::kSchedule, "schedule", "On a schedule"},
    {RecordingMode::kEvent, "event", "On events"},
};

inline constexpr Name<Codec> kCodecNames[] = {
    {Codec::kMjpeg, "mjpeg", "MJPEG"},
    {Codec::kH264, "h264", "H.264"},
    {Codec::kH265, "h265", "H.265"},
};

inline constexpr Name<SceneActivity> kSceneActivityNames[] = {
    {SceneActivity::kLow, "low", "Low"},
    {SceneActivity::kMedium, "medium", "Medium"},
    {SceneActivity::kHigh, "high", "High"},
};

inline constexpr Name<EstimateLevel> kEstimateLevelNames[] = {
    {EstimateLevel::kLow, "low", "Low"},
    {EstimateLevel::kTypical, "typical", "Typical"},
    {EstimateLevel::kHigh, "high", "High"},
};

// A question's row also says which storage it is asked about.
struct QuestionName : Name<Question> {
  StorageUse storage;
};

inline constexpr QuestionName kQuestionNames[] = {
    {{Question::kSize, "size", "storage needed for every retention"}, StorageUse::kNone},
    {{Question::kTime, "time", "retention on the given storage"}, StorageUse::kRequired},
    {{Question::kBitrate, "bitrate", "highest bitrates for every retention"}, StorageUse::kRequired},
    {{Question::kCheck, "check", "measured against the plan"}, StorageUse::kOptional},
};
// clang-format on

constexpr std::span<const Name<RaidLevel>> NamesOf(RaidLevel) {
  return kRaidNames;
}
constexpr std::span<const Name<RecordingMode>> NamesOf(RecordingMode) {
  return kRecordingModeNames;
}
constexpr std::span<const Name<Codec>> NamesOf(Codec) {
  return kCodecNames;
}
constexpr std::span<const Name<SceneActivity>> NamesOf(SceneActivity) {
  return kSceneActivityNames;
}
constexpr std::span<const Name<EstimateLevel>> NamesOf(EstimateLevel) {
  return kEstimateLevelNames;
}
constexpr std::span<const QuestionName> NamesOf(Question) {
  return kQuestionNames;
}

// The row of `value`; every value has one.
template <class E>
constexpr const auto& NameOf(E value) {
  for (const auto& name : NamesOf(E{})) {
    if (name.value == value) {
      return name;
    }
  }
  return NamesOf(E{}).front();
}

template <class E>
constexpr std::string_view KeyOf(E value) {
  return NameOf(value).key;
}

template <class E>
constexpr std::string_view TitleOf(E value) {
  return NameOf(value).title;
}

// The value whose key is `key` (exactly, case and all).
template <class E>
constexpr std::optional<E> FromKey(std::string_view key) {
  for (const auto& name : NamesOf(E{})) {
    if (name.key == key) {
      return name.value;
    }
  }
  return std::nullopt;
}

// The keys of E as a list for a message: quoted ("\"a\", \"b\" or \"c\"")
// or plain ("a, b and c"), joined by `last` ("or", "and") before the last.
template <class E>
std::string KeyList(std::string_view last, bool quoted) {
  const auto names = NamesOf(E{});
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && i + 1 == names.size()) {
      list += ' ';
      list += last;
      list += ' ';
    } else if (i > 0) {
      list += ", ";
    }
    if (quoted) {
      list += '"';
    }
    list += names[i].key;
    if (quoted) {
      list += '"';
    }
  }
  return list;
}

constexpr StorageUse StorageUseOf(Question question) {
  return NameOf(question).storage;
}

}  // namespace dravelin::plan
