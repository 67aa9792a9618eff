// The project file: JSON, "format": 1, documented by
// docs/plan/project.schema.json. Read and written with nlohmann/json.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "plan/project.h"
#include "plan/result.h"

namespace dravelin::plan {

// Limits on what a project file may hold.
inline constexpr std::size_t kMaxProjectFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxNesting = 16;  // arrays and objects inside each other
inline constexpr std::size_t kMaxGroups = 20'000;
inline constexpr std::size_t kMaxStreamsPerGroup = 16;
inline constexpr std::size_t kMaxStreams = 20'000;  // in all the groups together
inline constexpr std::int64_t kMaxCamerasPerGroup = 100'000;
// The most characters of a name (the project's, its customer, site and
// prepared_by, each group's) and of the project's notes.
inline constexpr std::size_t kMaxNameCharacters = 200;
inline constexpr std::size_t kMaxNotesCharacters = 2000;
// Refused while the text is checked, before any of it is stored: no array
// holds more items than there may be groups, no object more keys than
// kMaxObjectKeys, no key is longer than kMaxKeyBytes, and the text holds at
// most kMaxValues values (a project at every other limit holds fewer than
// 700,000), so that what is stored stays small.
inline constexpr std::size_t kMaxObjectKeys = 64;
inline constexpr std::size_t kMaxKeyBytes = 64;
inline constexpr std::size_t kMaxValues = 1'000'000;

// The project in `text`, or one error: "line L, column C: ..." for a JSON
// syntax error ("line 2, column 5: expected a key in double quotes, found
// '}'"), "PATH: must be ..." for a bad value (for example
// "groups[1].streams[0].fps: must be more than 0"), "PATH: unknown key; did
// you mean \"NAME\"?" for a key the format does not have, or a message
// naming the limit that the text breaks (kMaxProjectFileBytes, kMaxNesting,
// kMaxGroups items in an array, kMaxObjectKeys, kMaxKeyBytes, kMaxValues; "PATH: must
// be at most 200 characters" for a name; "groups[I].streams: ..." at the
// group whose streams pass kMaxStreams). The error's parts (result.h): a
// syntax error, or a limit broken while the text is checked, has its line
// and column; a bad value its path, and for a number or name out of range
// the rule and its limit ("groups[1].streams[0].fps", "more_than", 0).
Expected<Project> ReadProject(std::string_view text);

// ReadProject on the file at `path`; an error also when the file cannot be
// read or is larger than kMaxProjectFileBytes.
Expected<Project> ReadProjectFile(const std::filesystem::path& path);

// `project` as a project file (two-space indents, keys in the documented
// order, a final newline) that ReadProject reads back equal, every number
// exactly.
std::string WriteProject(const Project& project);

}  // namespace dravelin::plan
