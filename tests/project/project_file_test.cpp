/*
 * Holds the project reader to its exact error messages, limits and defaults, and the writer to
 * text that reads back as an equal project. Small helpers build the texts around a valid project,
 * so that a row can change one detail. Errors come in two styles: a line and column for trouble in
 * the text itself, and a path such as groups[1].streams[0].fps for a key or value. The syntax
 * check is also compared directly with nlohmann/json. The last test takes the defaults from the
 * JSON schema and checks that the reader uses the same ones.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "project/json_syntax.h"

namespace dravelin::plan {
namespace {

// A valid project whose one stream is `stream` and storage `storage`.
std::string ProjectWith(const std::string& stream,
                        const std::string& storage = R"({"disk_tb": 8, "raid": "raid6"})") {
  // The stream goes into the second group, hence groups[1].streams[0] in the messages; group A is
  // fixed, so a wrong index would show. Both arguments are pasted in as raw text. The storage text
  // may therefore go on after its closing brace with further top-level members, as the cases with
  // a recorder beside the storage do.
  return R"({"format": 1, "name": "Site", "groups": [
  {"name": "A", "cameras": 2, "streams": [{"bitrate_kbps": 1000, "retention_days": 7}]},
  {"name": "B", "cameras": 4, "streams": [)" +
         stream + R"(]}],
  "storage": )" +
         storage + "}";
}

// A valid project with `members` added to its top-level object.
std::string WithRoot(const std::string& members) {
  const std::string project = ProjectWith(R"({"bitrate_kbps": 1000, "retention_days": 7})");
  // Cuts off the closing brace, appends the members and closes the object again, so the argument
  // must be complete pairs with no comma at either end.
  return project.substr(0, project.size() - 1) + ", " + members + "}";
}

TEST(ProjectFile, RefusesBadInputWithOneClearMessage) {
  // In a syntax row the place is where the text stops fitting, not where the value begins: tru
  // starts at column 11 and is refused at column 14, after its last letter. A number that
  // overflows a double is placed at its first character instead. The rows with the same digits in
  // an earlier string, or with 1e-999 before it, check that the place is that of the number
  // itself: 1e-999 is too small and is passed over, -0.1e310 is -1e309 and is refused.
  struct {
    // Names the row in the trace of a failure, as the checks in the loop share their source lines.
    const char* name;
    // A std::string and not a C string, because one row holds a null byte. Its length is given by
    // hand: 13 bytes of JSON, the null and one more brace make 15. Cut at the null, the text would
    // look like complete JSON.
    std::string text;
    // Keys taken from the file are shown with control characters as escapes such as \x1b, and a
    // key of 64 letters is cut to 40 and three dots, which keeps the message short and on one
    // line. A known name is suggested even when the likeness is slight: a row of k gets
    // bitrate_kbps.
    std::string message;
  } cases[] = {
      {"syntax error: line and column", "{\n  \"format\": 1,\n  \"name\": tru\n}",
       "line 3, column 14: expected \"true\", found the end of the line"},
      {"truncated", "{\"format\": 1",
       "line 1, column 13: expected ',' or '}', found the end of the file"},
      {"null byte: not an end of the file", std::string("{\"format\": 1}\0{", 15),
       "line 1, column 14: expected the end of the file, found a control character"},
      {"nesting", std::string(40, '[') + std::string(40, ']'),
       "line 1, column 17: nested deeper than 16 levels"},
      {"number too large", "{\"format\": 1,\n \"name\": 1e999}",
       "line 2, column 10: number too large"},
      {"number too large, its text in a string before it",
       "{\"format\": 1, \"name\": \"1e999\",\n \"x\": 1e999}",
       "line 2, column 7: number too large"},
      {"number too large after one too small", "{\"a\": 1e-999, \"b\": 1e-5,\n  \"c\": -0.1e310}",
       "line 2, column 8: number too large"},
      {"integer too large",
       "{\"a\": \"1" + std::string(400, '0') + "\", \"b\": 1" + std::string(400, '0') + "}",
       "line 1, column 417: number too large"},
      {"not an object", "[1]", "the file: must be an object"},
      {"format", R"({"format": 2})", "format: must be 1 (the format this program reads)"},
      {"time zone not a name", WithRoot(R"("time_zone": "../../etc/passwd")"),
       "time_zone: \"../../etc/passwd\" is not a time zone (an IANA name such as "
       "Europe/Berlin, UTC, or an offset such as +01:00)"},
      {"time zone from the root", WithRoot(R"("time_zone": "/usr/share/zoneinfo/UTC")"),
       "time_zone: \"/usr/share/zoneinfo/UTC\" is not a time zone (an IANA name such as "
       "Europe/Berlin, UTC, or an offset such as +01:00)"},
      {"time zone not a string", WithRoot(R"("time_zone": 1)"), "time_zone: must be a string"},
      {"fps must be positive",
       ProjectWith(R"({"resolution": "1080p", "fps": 0, "codec": "h264", "retention_days": 7})"),
       "groups[1].streams[0].fps: must be more than 0"},
      {"unknown key with the nearest name",
       ProjectWith(R"({"bitrate_kbps": 1000, "retention_day": 7})"),
       "groups[1].streams[0].retention_day: unknown key; did you mean \"retention_days\"?"},
      {"unknown key with control characters, escaped",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1,
         "\u001b]0;PWNED\u0007\u001b[2J": 1})"),
       "groups[1].streams[0].\\x1b]0;PWNED\\x07\\x1b[2J: unknown key; did you mean "
       "\"bitrate_kbps\"?"},
      {"unknown key with a line break, escaped",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1, "a\nTotal": 1})"),
       "groups[1].streams[0].a\\x0aTotal: unknown key; did you mean \"codec\"?"},
      {"long unknown key, cut",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1, ")" + std::string(64, 'k') +
                   R"(": 1})"),
       "groups[1].streams[0]." + std::string(40, 'k') +
           "...: unknown key; did you mean \"bitrate_kbps\"?"},
      {"unknown storage key",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid6", "hotspares": 1})"),
       "storage.hotspares: unknown key; did you mean \"hot_spares\"?"},
      {"stream without a bitrate", ProjectWith(R"({"retention_days": 7})"),
       "groups[1].streams[0]: needs bitrate_kbps, bitrate_mbps or an estimate (resolution, fps "
       "and codec)"},
      {"two bitrates",
       ProjectWith(R"({"bitrate_kbps": 1, "bitrate_mbps": 1, "retention_days": 7})"),
       "groups[1].streams[0].bitrate_mbps: must not be given with bitrate_kbps"},
      {"spread without a given bitrate",
       ProjectWith(R"({"resolution": "1080p", "fps": 15, "codec": "h264",
         "bitrate_spread_percent": 20, "retention_days": 7})"),
       "groups[1].streams[0].bitrate_spread_percent: needs bitrate_kbps or bitrate_mbps"},
      {"no spread", ProjectWith(R"({"bitrate_kbps": 1, "bitrate_spread_percent": 0,
         "retention_days": 7})"),
       "groups[1].streams[0].bitrate_spread_percent: must be more than 0"},
      {"schedule hours", ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 7,
         "recording": {"mode": "schedule", "hours_per_day": 25}})"),
       "groups[1].streams[0].recording.hours_per_day: must be at most 24"},
      {"week of six days", ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 7,
         "recording": {"mode": "schedule", "week_hours": [1, 2, 3, 4, 5, 6]}})"),
       "groups[1].streams[0].recording.week_hours: must be an array of 7 numbers, Monday first"},
      {"key of another mode", ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 7,
         "recording": {"mode": "continuous", "activity_percent": 5}})"),
       "groups[1].streams[0].recording.activity_percent: is only for mode \"event\""},
      {"mode name", ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 7,
         "recording": {"mode": "motion"}})"),
       "groups[1].streams[0].recording.mode: must be \"continuous\", \"schedule\" or \"event\""},
      {"resolution", ProjectWith(R"({"resolution": "huge", "fps": 5, "codec": "h264",
         "retention_days": 7})"),
       "groups[1].streams[0].resolution: must be WxH (16 to 16384 each) or one of 720p, 1080p, "
       "2MP, 3MP, 4MP, 5MP, 6MP, 8MP, 4K, 12MP"},
      {"whole cameras",
       R"({"format": 1, "groups": [{"name": "A", "cameras": 2.5, "streams": []}]})",
       "groups[0].cameras: must be a whole number"},
      {"duplicate group", R"({"format": 1, "groups": [
         {"name": "A", "cameras": 1, "streams": [{"bitrate_kbps": 1, "retention_days": 1}]},
         {"name": "A", "cameras": 1, "streams": [{"bitrate_kbps": 1, "retention_days": 1}]}],
         "storage": {"disk_tb": 1, "raid": "none"}})",
       "groups[1].name: must differ from the other groups' names"},
      {"raid name",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid7"})"),
       "storage.raid: must be \"none\", \"raid0\", \"raid1\", \"raid5\", \"raid6\", \"raid10\", "
       "\"raid50\" or \"raid60\""},
      {"set size for raid60",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid60"})"),
       "storage.raid_set_size: is missing (raid50 and raid60 need it)"},
      {"array too small for the level",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid6", "max_disks_per_array": 3})"),
       "storage.max_disks_per_array: must be at least 4 for raid6"},
      {"missing storage", R"({"format": 1, "groups": [
         {"name": "A", "cameras": 1, "streams": [{"bitrate_kbps": 1, "retention_days": 1}]}]})",
       "storage: is missing"},
      {"recorder ingest", WithRoot(R"("recorder": {"max_ingest_mbps": 0})"),
       "recorder.max_ingest_mbps: must be more than 0"},
      {"recorder key", WithRoot(R"("recorder": {"max_camera": 16})"),
       "recorder.max_camera: unknown key; did you mean \"max_cameras\"?"},
      {"recorder bays against the storage's",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid6", "bays_per_recorder": 12},
                      "recorder": {"bays": 8})"),
       "recorder.bays: differs from storage.bays_per_recorder (12)"},
      {"spares per recorder and for the site",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid6", "hot_spares": 1},
                      "recorder": {"hot_spares": 1})"),
       "recorder.hot_spares: must not be given with storage.hot_spares (spares per recorder, or "
       "for the site)"},
      {"groups kept whole, not a boolean", WithRoot(R"("recorder": {"keep_groups_whole": 1})"),
       "recorder.keep_groups_whole: must be true or false"},
      {"viewing without its bitrate", WithRoot(R"("recorder": {"viewing": {"streams": 4}})"),
       "recorder.viewing.kbps: is missing"},
      {"recorder bays below the smallest array",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid6"}, "recorder": {"bays": 3})"),
       "recorder.bays: must be at least 4 for raid6"},
      {"link limit", WithRoot(R"("network": {"max_link_percent": 101})"),
       "network.max_link_percent: must be at most 100"},
      {"cost years", WithRoot(R"("cost": {"years": 0})"), "cost.years: must be more than 0"},
      {"negative price", WithRoot(R"("cost": {"disk_price": -1})"),
       "cost.disk_price: must be at least 0"},
      {"failure rate",
       ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})",
                   R"({"disk_tb": 8, "raid": "raid6", "afr_percent": 0})"),
       "storage.afr_percent: must be more than 0"},
      {"uplink", R"({"format": 1, "groups": [{"name": "A", "cameras": 1, "uplink_mbps": -5,
         "streams": [{"bitrate_kbps": 1, "retention_days": 1}]}],
         "storage": {"disk_tb": 1, "raid": "none"}})",
       "groups[0].uplink_mbps: must be more than 0"},
      {"stream names twice", R"({"format": 1, "groups": [{"name": "A", "cameras": 1,
         "streams": [{"name": "main", "bitrate_kbps": 1, "retention_days": 1},
                     {"name": "main", "bitrate_kbps": 1, "retention_days": 1}]}],
         "storage": {"disk_tb": 1, "raid": "none"}})",
       "groups[0].streams[1].name: must differ from the group's other streams' names"},
      {"empty stream name", ProjectWith(R"({"name": "", "bitrate_kbps": 1, "retention_days": 1})"),
       "groups[1].streams[0].name: must not be empty"},
  };
  // Several rows test a rule between two fields rather than one value. An array of raid6 needs 4
  // disks, so max_disks_per_array and recorder.bays are refused at 3, and recorder.bays must agree
  // with storage.bays_per_recorder when both are given, so 8 against 12 is an error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto project = ReadProject(c.text);
    // Ends the whole test at the first text that is read after all, since the next line needs an
    // error to compare; the rows after it are then not run.
    ASSERT_FALSE(project);
    EXPECT_EQ(project.error().message, c.message);
  }
}

// Syntax errors in this program's words, at the byte where the text stops
// being JSON; nlohmann/json refuses each text too, and reads the good ones.
TEST(ProjectFile, SyntaxErrorsSayWhatWasExpectedWhere) {
  // Columns count from 1, and the place is the first character that cannot continue the text. In
  // {"a": 01} the 0 at column 7 is already a complete number, so the 1 at column 8 is the
  // surprise. In {"a": nul} the word breaks off at the brace in column 10. The character found is
  // quoted whole, é with both of its bytes.
  struct {
    const char* text;
    const char* message;  // null: the text is JSON
  } cases[] = {
      // clang-format off
      {"", "line 1, column 1: expected a value, found the end of the file"},
      {"  \n ", "line 2, column 2: expected a value, found the end of the file"},
      {"{\"a\": 1,}", "line 1, column 9: expected a key in double quotes, found '}'"},
      {"{\"a\" 1}", "line 1, column 6: expected ':' after the key, found '1'"},
      {"{\"a\": 1 \"b\": 2}", "line 1, column 9: expected ',' or '}', found '\"'"},
      {"[1, 2", "line 1, column 6: expected ',' or ']', found the end of the file"},
      {"[1,]", "line 1, column 4: expected a value, found ']'"},
      {"{'a': 1}", "line 1, column 2: expected a key in double quotes, found '''"},
      {"{\"a\": 01}", "line 1, column 8: expected ',' or '}', found '1'"},
      {"{\"a\": -x}", "line 1, column 8: expected a digit, found 'x'"},
      {"{\"a\": 1.}", "line 1, column 9: expected a digit after the decimal point, found '}'"},
      {"{\"a\": 1e}", "line 1, column 9: expected a digit in the exponent, found '}'"},
      {"{\"a\": nul}", "line 1, column 10: expected \"null\", found '}'"},
      {"{\"a\": \"x}", "line 1, column 10: expected '\"' to end the string, found the end of the file"},
      {"{\"a\": \"x\ny\"}", "line 1, column 9: expected '\"' to end the string (a control character in a string is written as an escape), found the end of the line"},
      {"{\"a\": \"\\q\"}", "line 1, column 9: expected an escape (\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t or \\uXXXX), found 'q'"},
      {"{\"a\": \"\\u12g4\"}", "line 1, column 12: expected a hexadecimal digit of a \\u escape, found 'g'"},
      {"{\"a\": \"\xff\"}", "line 1, column 8: expected UTF-8 text, found a byte that is not UTF-8"},
      {"{\"a\": é}", "line 1, column 7: expected a value, found 'é'"},
      {"{} x", "line 1, column 4: expected the end of the file, found 'x'"},
      {"\xEF\xBB\xBF{\"a\": [1, -2.5e+3, true, false, null, \"\\u00e9\\n\"]}", nullptr},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Called directly and not through ReadProject, so that texts such as [1,] are judged as JSON
    // and not as projects. The result is empty when the text is good.
    const auto message = JsonSyntaxError(c.text);
    // By default the library refuses a text by throwing, so a normal return already means that it
    // was read; is_discarded covers a refusal without an exception.
    bool nlohmann_reads = true;
    try {
      nlohmann_reads = !nlohmann::json::parse(c.text).is_discarded();
    } catch (const nlohmann::json::exception&) {
      nlohmann_reads = false;
    }
    // The two parsers have to agree in both directions. A check stricter than the library would
    // turn good files away, and a laxer one would leave the user without the words on what was
    // expected and found.
    if (c.message == nullptr) {
      EXPECT_FALSE(message) << message->message;
      EXPECT_TRUE(nlohmann_reads);
    } else {
      // ASSERT, because the next line dereferences the result.
      ASSERT_TRUE(message);
      EXPECT_EQ(message->message, c.message);
      EXPECT_FALSE(nlohmann_reads);
    }
  }
}

// The nesting limit counts brackets outside strings only: an escaped quote
// does not end a string.
TEST(ProjectFile, NestingCountsNoBracketInAString) {
  // In the JSON text both quotes are escaped, so the string runs on through 40 brackets and 40
  // braces, far more than the 16 levels allowed. A count that took the escaped quote for the end
  // of the string would see them as nesting and refuse the file.
  const std::string name = "\\\"" + std::string(40, '[') + "\\\"" + std::string(40, '{');
  const auto project = ReadProject(R"({"format": 1, "name": ")" + name + R"(", "groups": [
    {"name": "A", "cameras": 1, "streams": [{"bitrate_kbps": 1, "retention_days": 1}]}],
    "storage": {"disk_tb": 1, "raid": "none"}})");
  ASSERT_TRUE(project) << project.error().message;
  EXPECT_EQ(project->name, "\"" + std::string(40, '[') + "\"" + std::string(40, '{'));
}

TEST(ProjectFile, RefusesFilesAboveTheSizeLimit) {
  // Spaces after the closing brace leave the JSON valid, so size is the one reason to refuse it.
  // The text is over the limit by the length of the project; the exact edge is a row of
  // LimitsAtTheirEdges.
  const std::string text = ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})") +
                           std::string(kMaxProjectFileBytes, ' ');
  const auto project = ReadProject(text);
  ASSERT_FALSE(project);
  EXPECT_EQ(project.error().message, "the file is larger than 16777216 bytes");
}

TEST(ProjectFile, ReadsEveryFeature) {
  const auto project = ReadProject(R"({"format": 1, "name": "All", "estimate": "high",
    "time_zone": "Europe/Berlin",
    "customer": "Trust", "site": "Mill Lane", "prepared_by": "Sam", "notes": "One.\nTwo.",
    "groups": [{"name": "G", "cameras": 3, "streams": [
      {"name": "main", "bitrate_mbps": 1.5, "audio_kbps": 64, "recording": {"mode": "schedule",
       "week_hours": [10, 10, 10, 10, 10, 0, 0]}, "retention_days": 14},
      {"resolution": "2688x1520", "fps": 12.5, "codec": "h265", "smart_factor": 0.5,
       "scene_activity": "low", "estimate": "low", "recording": {"mode": "event",
       "activity_percent": 10, "pre_record_s": 5, "post_record_s": 10, "events_per_hour": 4},
       "retention_days": 90}],
      "measured": {"written_gb": 100, "hours": 24, "per_camera": true}}],
    "storage": {"disk_tib": 12, "raid": "raid60", "raid_set_size": 6, "max_disks_per_array": 12,
      "hot_spares": 2, "reserve_percent": 3.5, "fill_target_percent": 90,
      "bays_per_recorder": 24}})");
  ASSERT_TRUE(project) << project.error().message;
  const Project& p = *project;
  // The level for the whole project. The second stream states its own, low, and must keep it.
  EXPECT_EQ(p.estimate_level, EstimateLevel::kHigh);
  EXPECT_EQ(p.time_zone, "Europe/Berlin");
  // One literal with the fields in the order customer, site, prepared_by, notes; the line break in
  // the notes must survive.
  EXPECT_EQ(p.details, (ProjectDetails{"Trust", "Mill Lane", "Sam", "One.\nTwo."}));
  const Stream& main = p.groups[0].streams[0];
  EXPECT_EQ(main.name, "main");
  // Megabits are stored as kilobits, 1.5 * 1000 = 1500, in the same field that bitrate_kbps fills.
  EXPECT_EQ(main.bitrate_kbps, 1500.0);
  EXPECT_EQ(main.audio_kbps, 64.0);
  // Index 0 is Monday, as the seven numbers start there.
  EXPECT_EQ(main.recording.week_hours->at(0), 10.0);
  const Stream& sub = p.groups[0].streams[1];
  // A stream with no name reads as one with an empty name, although a name written as "" is
  // refused.
  EXPECT_EQ(sub.name, "");
  // A stream described by resolution, fps and codec holds an estimate instead of a bitrate. It is
  // asserted first because the lines below reach into it.
  ASSERT_TRUE(sub.estimate);
  EXPECT_EQ(sub.estimate->width, 2688);
  EXPECT_EQ(sub.estimate->height, 1520);
  EXPECT_EQ(sub.estimate->codec, Codec::kH265);
  EXPECT_EQ(sub.estimate->activity, SceneActivity::kLow);
  EXPECT_EQ(sub.estimate_level, EstimateLevel::kLow);
  EXPECT_EQ(sub.recording.events_per_hour, 4.0);
  EXPECT_TRUE(p.groups[0].measured->per_camera);
  // disk_tib counts in powers of two: one TiB is 2^40 = 1099511627776 bytes.
  EXPECT_EQ(p.storage.DiskBytes(), 12 * 1099511627776.0);
  EXPECT_EQ(p.storage.raid_set_size, 6);
  EXPECT_EQ(p.storage.bays_per_recorder, 24);

  // Written and read again: equal, every number exactly.
  const auto again = ReadProject(WriteProject(p));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, p);
}

// Groups kept whole: false unless given, written only when true.
TEST(ProjectFile, ReadsAndWritesKeepGroupsWhole) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    // The round for false leaves the member out instead of writing false, so it tests the default.
    const std::string given = keep ? R"(, "keep_groups_whole": true)" : "";
    // The storage argument closes its own object and goes on with the recorder, whose brace is
    // added after the optional member.
    const auto project = ReadProject(ProjectWith(
        R"({"bitrate_kbps": 1, "retention_days": 1})",
        R"({"disk_tb": 8, "raid": "none"}, "recorder": {"max_cameras": 8)" + given + "}"));
    ASSERT_TRUE(project) << project.error().message;
    ASSERT_TRUE(project->recorder);
    EXPECT_EQ(project->recorder->keep_groups_whole, keep);
    const std::string written = WriteProject(*project);
    // Looks at the written text, because the project read back is the same whether false was
    // written or left out.
    EXPECT_EQ(written.find("keep_groups_whole") != std::string::npos, keep);
    const auto again = ReadProject(written);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, *project);
  }
}

TEST(ProjectFile, WritesNumbersThatReadBackExactly) {
  // ReadProject supplies a valid project, and three of its numbers are then changed in place. A
  // value added to the list must lie in the range the reader takes for all three, a percentage
  // among them.
  Project p = *ReadProject(ProjectWith(R"({"bitrate_kbps": 1, "retention_days": 1})"));
  // 0.1 and 1/3 have no exact binary form, and a double can need 17 significant digits to come
  // back as the same value, so a writer that rounds to fewer fails here. 4.9e-24 is a number that
  // a fixed count of decimals would turn into 0.
  const double awkward[] = {0.1, 1.0 / 3, 2.0 / 3 * 100, 12.3456789012345678, 4.9e-24};
  for (double v : awkward) {
    SCOPED_TRACE(v);
    p.groups[1].streams[0].bitrate_kbps = v;
    p.groups[1].streams[0].retention_days = v;
    p.storage.reserve_percent = v;
    const auto back = ReadProject(WriteProject(p));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, p);
  }
}

TEST(ProjectFile, ReadsEveryExampleInTheRepository) {
  int files = 0;
  // Goes through the one folder and not into subfolders, so a new example placed there is tested
  // without a change here.
  for (const auto& entry : std::filesystem::directory_iterator(DRAVELIN_PLAN_EXAMPLES)) {
    if (entry.path().extension() != ".json") {
      continue;  // recordings files beside the projects
    }
    SCOPED_TRACE(entry.path().string());
    const auto project = ReadProjectFile(entry.path());
    // ASSERT, since the project is dereferenced below; one bad example therefore ends the test
    // before the files after it.
    ASSERT_TRUE(project) << project.error().message;
    const auto again = ReadProject(WriteProject(*project));
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, *project);
    ++files;
  }
  // Without a lower bound, a folder with no projects would pass with nothing read. More examples
  // are fine; the number has to come down only if fewer than seven remain.
  EXPECT_GE(files, 7);
}

TEST(ProjectFile, AFileThatCannotBeOpenedGivesTheSystemsReason) {
  const std::filesystem::path examples(DRAVELIN_PLAN_EXAMPLES);
  const auto missing = ReadProjectFile(examples / "none.json");
  ASSERT_FALSE(missing);
  // The second half is the system's own text for a missing file, in the English wording of POSIX
  // systems.
  EXPECT_EQ(missing.error().message, "cannot open the file: No such file or directory");
  // A directory does exist, and on Linux it can even be opened for reading and fails only when
  // bytes are asked for, so it is expected to get words of its own.
  const auto folder = ReadProjectFile(examples);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "cannot open the file: it is a directory");
}

// Nesting counts the arrays and objects open at once, of both kinds, not
// how many the file has; limits are inclusive; a text that nlohmann/json
// refuses past the syntax check is placed at the byte where it stops being
// JSON.
// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Replaces the first occurrence alone. In a text from ProjectWith, "name" is then the project's
  // own key, which comes before the groups, and "A" is the name of the first group. If the wanted
  // text is not there, find gives npos and replace throws std::out_of_range, so a row that no
  // longer fits its template fails at once.
  return text.replace(text.find(from), from.size(), to);
}

// Zero times gives an empty string, which ManyStreams needs for a group of one stream.
std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// A project of `groups` groups of `streams` streams each, then, when
// `extra` is more than 0, one more group of `extra` streams.
std::string ManyStreams(std::size_t groups, std::size_t streams, std::size_t extra = 0) {
  const std::string stream = R"({"bitrate_kbps": 1, "retention_days": 1})";
  // The count must be at least 1: one stream is written outright and count - 1 more follow, and 0
  // - 1 would wrap around in size_t. The index keeps the names apart, as two groups of the same
  // name are refused.
  auto group = [&](std::size_t index, std::size_t count) {
    return R"({"name": "g)" + std::to_string(index) + R"(", "cameras": 1, "streams": [)" + stream +
           Repeat(", " + stream, count - 1) + "]}";
  };
  std::string text = R"({"format": 1, "groups": [)";
  for (std::size_t i = 0; i < groups; ++i) {
    text += (i == 0 ? "" : ", ") + group(i, streams);
  }
  if (extra > 0) {
    // The extra group takes the next index, so after 1250 full groups it is groups[1250] in a
    // message. It is written behind a comma and therefore needs at least one group before it.
    text += ", " + group(groups, extra);
  }
  return text + R"(], "storage": {"disk_tb": 8, "raid": "none"}})";
}

// Many rows come in pairs, the largest value that is read and the next one up with its message, so
// that a limit moved by one in either direction fails one of the two.
TEST(ProjectFile, LimitsAtTheirEdges) {
  const std::string stream = R"({"bitrate_kbps": 1, "retention_days": 1})";
  const auto with_storage = [&](const std::string& storage) {
    return ProjectWith(stream, storage);
  };
  const std::string valid = ProjectWith(stream);
  // Opens 82 brackets and braces in all, once wrapped in the outer array of its row, but no more
  // than 3 at a time. A counter that did not go down again at the closing ones would refuse it.
  std::string side_by_side;
  for (int i = 0; i < 40; ++i) {
    side_by_side += "[{}], ";
  }
  // Columns follow from the text. Before the item too many, {"groups": [ takes 12 bytes and 20000
  // items of 3 bytes take 60000, so it starts at 60013. Before the 65th key, the brace and 64
  // members of 8 bytes take 513, so it starts at 514. Those 64 members share one key, so repeated
  // keys count too.
  struct {
    // Containers count as values: the object and the array x are 2, 49 arrays of 20000 numbers are
    // 49 * 20001 = 980049, and the last array with its 19948 numbers is 19949, together 1000000.
    // In the row after it, the last array is longer, and the place given is its 19949th item,
    // value 1000001.
    const char* name;
    // Names are measured in characters, so 200 times é is read although it takes 400 bytes; keys
    // are measured in bytes. The text with the huge key has 2 + (16777216 - 8) + 5 = 16777215
    // bytes, one under the size limit, so it is the key that is refused.
    std::string text;
    // An unpaired surrogate is a well-formed escape, so the message is the general one and not one
    // of expected and found. A high one alone is placed at the closing quote, column 30, where its
    // partner should begin; a low one alone is placed at its own last digit, column 18.
    std::string message;  // empty: read
  } cases[] = {
      {"16 levels", std::string(16, '[') + std::string(16, ']'), "the file: must be an object"},
      {"an object as the 17th level", std::string(16, '[') + "{}" + std::string(16, ']'),
       "line 1, column 17: nested deeper than 16 levels"},
      {"many arrays side by side", "[" + side_by_side + "[]]", "the file: must be an object"},
      {"exactly the largest file", valid + std::string(kMaxProjectFileBytes - valid.size(), ' '),
       ""},
      {"hot spares at most",
       with_storage(R"({"disk_tb": 8, "raid": "raid6", "hot_spares": 10000})"), ""},
      {"hot spares above", with_storage(R"({"disk_tb": 8, "raid": "raid6", "hot_spares": 10001})"),
       "storage.hot_spares: must be at most 10000"},
      {"largest array at most",
       with_storage(R"({"disk_tb": 8, "raid": "raid6", "max_disks_per_array": 1024})"), ""},
      {"largest array above",
       with_storage(R"({"disk_tb": 8, "raid": "raid6", "max_disks_per_array": 1025})"),
       "storage.max_disks_per_array: must be at most 1024"},
      {"bays at most",
       with_storage(R"({"disk_tb": 8, "raid": "raid6", "bays_per_recorder": 1024})"), ""},
      {"bays above", with_storage(R"({"disk_tb": 8, "raid": "raid6", "bays_per_recorder": 1025})"),
       "storage.bays_per_recorder: must be at most 1024"},
      {"set size at most",
       with_storage(
           R"({"disk_tb": 8, "raid": "raid60", "raid_set_size": 64, "max_disks_per_array": 1024})"),
       ""},
      {"set size above",
       with_storage(
           R"({"disk_tb": 8, "raid": "raid60", "raid_set_size": 65, "max_disks_per_array": 1024})"),
       "storage.raid_set_size: must be at most 64"},
      {"a name of 200 characters",
       Replaced(ProjectWith(stream), "\"Site\"", "\"" + std::string(200, 'n') + "\""), ""},
      {"a name of 200 two-byte characters",
       Replaced(ProjectWith(stream), "\"Site\"", "\"" + Repeat("\xC3\xA9", 200) + "\""), ""},
      {"a name of 201 characters",
       Replaced(ProjectWith(stream), "\"A\"", "\"" + std::string(201, 'n') + "\""),
       "groups[0].name: must be at most 200 characters"},
      {"a customer of 200 characters",
       Replaced(ProjectWith(stream), "\"name\"",
                "\"customer\": \"" + std::string(200, 'c') + "\", \"name\""),
       ""},
      {"a site of 201 characters",
       Replaced(ProjectWith(stream), "\"name\"",
                "\"site\": \"" + std::string(201, 's') + "\", \"name\""),
       "site: must be at most 200 characters"},
      {"prepared_by not a string",
       Replaced(ProjectWith(stream), "\"name\"", "\"prepared_by\": 7, \"name\""),
       "prepared_by: must be a string"},
      {"notes of 2000 two-byte characters",
       Replaced(ProjectWith(stream), "\"name\"",
                "\"notes\": \"" + Repeat("\xC3\xA9", 2000) + "\", \"name\""),
       ""},
      {"notes of 2001 characters",
       Replaced(ProjectWith(stream), "\"name\"",
                "\"notes\": \"" + std::string(2001, 'n') + "\", \"name\""),
       "notes: must be at most 2000 characters"},
      {"a key of 64 bytes", "{\"" + std::string(64, 'k') + "\": 1}",
       std::string(40, 'k') + "...: unknown key; did you mean \"network\"?"},
      {"a key of 65 bytes", "{\"format\": 1,\n \"" + std::string(65, 'k') + "\": 1}",
       "line 2, column 2: a key of more than 64 bytes"},
      {"a key of 16 MiB", "{\"" + std::string(kMaxProjectFileBytes - 8, 'k') + "\": 1}",
       "line 1, column 2: a key of more than 64 bytes"},
      {"an array of 20001 items", "{\"groups\": [" + Repeat("{},", 20'000) + "{}]}",
       "line 1, column 60013: an array of more than 20000 items"},
      {"20000 streams in all", ManyStreams(1250, 16), ""},
      {"20001 streams in all", ManyStreams(1250, 16, 1),
       "groups[1250].streams: makes more than 20000 streams in the project"},
      {"1000000 values",
       "{\"x\": [" + Repeat("[" + Repeat("1,", 19'999) + "1],", 49) + "[" + Repeat("1,", 19'947) +
           "1]]}",
       "x: unknown key; did you mean \"name\"?"},
      {"1000001 values",
       "{\"x\": [" + Repeat("[" + Repeat("{},", 19'999) + "{}],", 49) + "[" +
           Repeat("{},", 19'949) + "{}]]}",
       "line 1, column 2999951: more than 1000000 values"},
      {"an object of 65 keys", "{" + Repeat("\"a\": 1, ", 64) + "\"b\": 1}",
       "line 1, column 514: an object of more than 64 keys"},
      {"an unpaired high surrogate", R"({"format": 1, "name": "\ud800"})",
       "line 1, column 30: not valid JSON text"},
      {"an unpaired low surrogate", "{\"format\": 1,\n \"name\": \"ab\\udc00x\"}",
       "line 2, column 18: not valid JSON text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto project = ReadProject(c.text);
    // A row to be read uses EXPECT, so the rows after it still run when it fails. A row to be
    // refused uses ASSERT, as there is no error to compare once the text has been read.
    if (c.message.empty()) {
      EXPECT_TRUE(project) << project.error().message;
    } else {
      ASSERT_FALSE(project);
      EXPECT_EQ(project.error().message, c.message);
    }
  }
}

// The defaults of the schema's objects, with their own alternatives
// (oneOf, anyOf): each key and its default.
std::vector<std::pair<std::string, nlohmann::json>> DefaultsOf(const nlohmann::json& node) {
  // Looks at the properties of this object but not inside them, so an object nested in a property,
  // such as measured in a group, needs a place of its own in the test. References in the schema
  // are not followed either.
  std::vector<std::pair<std::string, nlohmann::json>> defaults;
  if (node.contains("properties")) {
    for (const auto& [key, value] : node["properties"].items()) {
      // Must come before the lookup: on a const value, operator[] with a key that is not there is
      // undefined behaviour.
      if (value.contains("default")) {
        defaults.emplace_back(key, value["default"]);
      }
    }
  }
  // An object may declare keys in its alternatives too, so these are searched the same way,
  // however deep they nest. A key with a default in two alternatives is listed twice.
  for (const char* alternatives : {"oneOf", "anyOf", "allOf"}) {
    if (node.contains(alternatives)) {
      for (const nlohmann::json& alternative : node[alternatives]) {
        const auto more = DefaultsOf(alternative);
        defaults.insert(defaults.end(), more.begin(), more.end());
      }
    }
  }
  return defaults;
}

// How many defaults the schema states anywhere.
std::size_t CountDefaults(const nlohmann::json& node) {
  // Walks the whole tree, arrays included, by the bare key name and with no idea of what a schema
  // is. That makes it independent of DefaultsOf and able to show what DefaultsOf did not reach. A
  // property that was itself called default would count as well.
  std::size_t count = 0;
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      count += (key == "default" ? 1 : 0) + CountDefaults(value);
    }
  } else if (node.is_array()) {
    for (const nlohmann::json& value : node) {
      count += CountDefaults(value);
    }
  }
  return count;
}

// Every default the schema states is the reader's: a project that gives
// the value as the schema's default reads equal to one that leaves it out.
TEST(ProjectSchema, StatesTheReadersDefaults) {
  // The schema lies one folder above the examples.
  std::ifstream file(std::filesystem::path(DRAVELIN_PLAN_EXAMPLES) / ".." / "project.schema.json");
  ASSERT_TRUE(file) << "the schema cannot be opened";
  const nlohmann::json schema = nlohmann::json::parse(file);
  // The objects under test stand here already, even the empty network, because adding a whole
  // object could change the project by itself. A key with a default must stay out of this text, or
  // the plain project would hold a different value to compare with. The mode is event because
  // activity_percent is accepted with that mode alone.
  const nlohmann::json base = nlohmann::json::parse(R"({
    "format": 1,
    "network": {},
    "groups": [{"name": "a", "cameras": 2, "measured": {"written_gb": 10, "hours": 24},
                "streams": [{"resolution": "1080p", "fps": 15, "codec": "h264", "retention_days": 7,
                             "recording": {"mode": "event", "activity_percent": 40}}]}],
    "storage": {"disk_tb": 8, "raid": "raid6"},
    "recorder": {"max_cameras": 32},
    "cost": {"currency": "EUR"}
  })");
  const Expected<Project> plain = ReadProject(base.dump());
  ASSERT_TRUE(plain) << plain.error().message;
  // Where each of the schema's objects stands in `base`.
  using Pointer = nlohmann::json::json_pointer;
  // First the pointer to an object's definition in the schema, then the pointer to such an object
  // in the base project. A new definition that states defaults needs a row here, and an object in
  // the base project if there is none yet.
  const std::vector<std::pair<Pointer, Pointer>> places = {
      {Pointer("/properties/network"), Pointer("/network")},
      {Pointer("/$defs/group"), Pointer("/groups/0")},
      {Pointer("/$defs/group/properties/measured"), Pointer("/groups/0/measured")},
      {Pointer("/$defs/stream"), Pointer("/groups/0/streams/0")},
      {Pointer("/$defs/recording"), Pointer("/groups/0/streams/0/recording")},
      {Pointer("/$defs/storage"), Pointer("/storage")},
      {Pointer("/$defs/recorder"), Pointer("/recorder")},
      {Pointer("/$defs/cost"), Pointer("/cost")},
  };
  std::size_t checked = 0;
  for (const auto& [in_schema, in_project] : places) {
    // at throws when the pointer leads nowhere, so a definition that was renamed in the schema
    // fails the test instead of being passed over.
    for (const auto& [key, value] : DefaultsOf(schema.at(in_schema))) {
      SCOPED_TRACE(in_project.to_string() + "/" + key);
      // A fresh copy for one key at a time, so that a wrong default is tied to the key in the
      // trace and cannot be mixed up with another.
      nlohmann::json given = base;
      given[in_project][key] = value;
      const Expected<Project> read = ReadProject(given.dump());
      // A default has to be a value the reader accepts when it is written out, not just the one it
      // falls back on.
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_TRUE(*read == *plain)
          << "the schema's default " << value.dump() << " is not the reader's";
      ++checked;
    }
  }
  // The loop alone would pass in silence over a default in an object that is not in the list, or
  // in a nested property that DefaultsOf does not enter. Comparing the two counts makes such a
  // default fail the test.
  EXPECT_EQ(checked, CountDefaults(schema))
      << "a default of the schema stands where no place leads";
}

}  // namespace
}  // namespace dravelin::plan
