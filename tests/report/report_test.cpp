/*
 * Checks the text, JSON, CSV and HTML reports of a plan, together with the atomic file writer, the
 * date check and the SHA-256 digest that go with them. The report tests share one path: read an
 * example project, sometimes change it, put a question to Ask, render the plan to a string, then
 * search or parse that string. Reports of measured recordings are reached by setting a hand-made
 * forecast on a plan that Ask has answered. Many expected figures are literals that follow from
 * the example files, so a changed example fails these tests even when the report code is right.
 * The tests keep no state in common; those that write files work in randomly named temporary
 * folders of their own.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plan/ask.h"
#include "project/project_file.h"
#include "report/model.h"
#include "report/sha256.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dravelin::report {
namespace {

using namespace plan;

// Reads an example project from the folder that the build passes in as DRAVELIN_PLAN_EXAMPLES. The
// project is returned by value, so a test can rename groups or swap the storage without affecting
// other tests.
Project Example(const char* file) {
  const auto p = ReadProjectFile(std::filesystem::path(DRAVELIN_PLAN_EXAMPLES) / file);
  EXPECT_TRUE(p) << p.error().message;
  return *p;
}

// Asks how long the recordings last on a fixed number of disks. Because the count is given and not
// computed, a test can ask for disk counts that leave some disks unused.
Plan Time(const Project& p, std::int64_t disks) {
  StorageChoice c;
  c.disks = disks;
  const auto plan = Ask(p, Question::kTime, c);
  EXPECT_TRUE(plan) << plan.error().message;
  return *plan;
}

TEST(TextReport, WorkedExampleFigures) {
  const Project p = Example("warehouse.json");
  StorageChoice six;
  six.disks = 6;
  // With six disks, 22.8 TB are usable against 22.032 TB needed, a ratio of 1.03486. It stretches
  // 30 days to 31.0458, and the planned 4000 and 2000 kbps to 4139.43 and 2069.72, which are the
  // figures the time and bitrate rows look for.
  struct {
    const char* name;
    Expected<Plan> plan;
    std::vector<std::string> lines;  // each appears in the report
  } cases[] = {
      {"size",
       Ask(p, Question::kSize, {}),
       {"Entrances  1       16       continuous            4000                30         691.2",
        "Yard       1       8        event 25%             2000                30          43.2",
        "734.4       22.032              68           80",
        "Disks:    6 = 1 array of 5 disks + 1 hot spare (3 data disks)", "Raw:      48 TB",
        "Ingress:  68 Mbps average, 80 Mbps peak", "(SI units: 1 GB = 10^9 bytes"}},
      {"time", Ask(p, Question::kTime, six), {"31.0458", "Retention (days)", "Target (days)"}},
      {"bitrate", Ask(p, Question::kBitrate, six), {"4139.43", "2069.72", "Planned (kbps)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The plans are computed while the table is built, so a failed answer shows up only here. The
    // assertion must come before the plan is dereferenced.
    ASSERT_TRUE(c.plan) << c.plan.error().message;
    const std::string text = TextReport(*c.plan);
    for (const std::string& line : c.lines) {
      EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
  }
}

TEST(TextReport, BinaryUnitsOnRequest) {
  // The braces set the first report option, which selects binary units; the plan itself is the
  // same one as for the SI report. Only the headings and the printed figures change.
  const std::string text = TextReport(*Ask(Example("warehouse.json"), Question::kSize, {}), {true});
  EXPECT_NE(text.find("Per day (GiB)"), std::string::npos);
  EXPECT_NE(text.find("Stored (TiB)"), std::string::npos);
  // 48 TB are 43.6557 TiB: never shown larger than the disks deliver.
  EXPECT_NE(text.find("Raw:      43.6557 TiB"), std::string::npos) << text;
}

// Every number of a JSON value, depth first.
TEST(JsonReport, OneObjectWhoseNumbersReadBackExactly) {
  // Six disks are the worked example's own size, so the usable storage is 22.8 TB and the average
  // ingress 68 Mbps.
  const Plan plan = Time(Example("warehouse.json"), 6);
  const std::string text = JsonReport(plan);
  // ordered_json keeps the keys in the order they were read. The plain json type sorts them, and
  // the comparison of the text written again, at the end of this test, would then fail on key
  // order alone.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["question"], "time");
  // Doubles are compared for equality on purpose: the report has to print enough digits for a
  // reader to get back the very same double, not one close to it.
  EXPECT_EQ(j["groups"][0]["result_retention_days"].get<double>(),
            plan.groups[0].result_retention_days);
  EXPECT_EQ(j["groups"][1]["streams"][0]["stored_tb"].get<double>(),
            plan.streams[1].stored_bytes / 1e12);
  EXPECT_EQ(j["storage"]["disks"], 6);
  EXPECT_EQ(j["storage"]["usable_tb"].get<double>(), 22.8);
  EXPECT_EQ(j["factor"].get<double>(), plan.factor);
  EXPECT_EQ(j["ingress"]["average_mbps"].get<double>(), 68);
  // Written again from what was read: the same text, so no digit was lost.
  EXPECT_EQ(j.dump(2) + "\n", text);
}

TEST(CsvReport, RowsPerStreamGroupAndTotalReadBackExactly) {
  const Project p = Example("dual-stream.json");
  const Plan plan = *Ask(p, Question::kSize, {});
  std::istringstream in(CsvReport(plan));
  std::string header;
  std::getline(in, header);
  // rfind with position 0 can match only at the start, so this tests a prefix without searching
  // the rest of the line.
  EXPECT_EQ(header.rfind("row,group,stream,cameras,recording,video_kbps,", 0), 0u) << header;
  EXPECT_NE(header.find(",daily_gb,stored_tb,average_mbps,peak_mbps"), std::string::npos);
  std::size_t streams = 0;
  std::size_t groups = 0;
  std::size_t totals = 0;
  std::string line;
  // Stream rows carry no index into the plan, so they are matched by position: the rows have to
  // come in the order of plan.streams, even where they belong to different groups.
  std::size_t stream_index = 0;
  while (std::getline(in, line)) {
    // The first cell tells the kinds of row apart. The blank line and the storage section after
    // the total also pass through this loop; their first cells are empty, "section" and "storage",
    // so they count as none of the three kinds.
    const std::string kind = line.substr(0, line.find(','));
    if (kind == "stream") {
      // The stored_tb field reads back to the plan's double.
      const StreamResult& s = plan.streams[stream_index++];
      std::vector<std::string> fields;
      std::stringstream ls(line);
      for (std::string f; std::getline(ls, f, ',');) {
        fields.push_back(f);
      }
      double stored = 0;
      // The header ends in stored_tb, average_mbps, peak_mbps, so stored_tb is the third field
      // from the end. Counting from the back keeps this independent of the columns in between, but
      // a new column after stored_tb needs a new offset.
      const std::string& field = fields[fields.size() - 3];
      std::from_chars(field.data(), field.data() + field.size(), stored);
      EXPECT_EQ(stored, s.stored_bytes / 1e12) << line;
      ++streams;
    }
    // The comparison adds 1 or 0, so each line raises at most one of the counters.
    groups += kind == "group";
    totals += kind == "total";
  }
  EXPECT_EQ(streams, plan.streams.size());
  EXPECT_EQ(groups, plan.groups.size());
  EXPECT_EQ(totals, 1u);
}

// The fields of a CSV line (no quoted cells).
std::vector<std::string> CsvFields(const std::string& line) {
  // Splits at each comma without regard to quotes. A line that ends in a comma yields no last
  // empty field, because getline finds nothing more to read; the caller's comparison of key and
  // value counts would show that as a mismatch.
  std::vector<std::string> fields;
  std::stringstream ls(line);
  for (std::string f; std::getline(ls, f, ',');) {
    fields.push_back(f);
  }
  return fields;
}

// Holds the CSV's storage section against the JSON report of the same plan: the CSV header cells
// serve as keys into the JSON, so the two reports cannot drift apart in names or figures. The rows
// cover both units, a given disk count and projects with recorders.
TEST(CsvReport, StorageAnswerLastWithTheJsonKeysAndFigures) {
  struct Case {
    const char* file;
    Question question;
    std::int64_t disks;  // 0: none given
    bool binary;
  };
  // clang-format off
  const Case cases[] = {
      {"warehouse.json",        Question::kSize, 0, false},
      {"warehouse.json",        Question::kSize, 0, true},
      {"warehouse.json",        Question::kTime, 9, false},
      {"school-recorders.json", Question::kSize, 0, false},
      {"city-recorders.json",   Question::kSize, 0, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.question)));
    StorageChoice choice;
    // The disk count stays unset for the size question, which is the one that works it out.
    // Passing on a 0 would be a given count of zero and not the absence of one.
    if (c.disks > 0) {
      choice.disks = c.disks;
    }
    const auto plan = Ask(Example(c.file), c.question, choice);
    ASSERT_TRUE(plan) << plan.error().message;
    ReportOptions options;
    options.binary = c.binary;
    const std::string csv = CsvReport(*plan, options);
    const auto j = nlohmann::json::parse(JsonReport(*plan, options));
    // The last two lines: the storage section's header and its one row.
    std::vector<std::string> lines;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    // The lines are read from the back below, down to the third from the end, so there must be at
    // least three.
    ASSERT_GE(lines.size(), 3u);
    // A blank line parts the storage section from the rows above, whose columns are different. A
    // reader can split the file there into two tables.
    EXPECT_EQ(lines[lines.size() - 3], "");
    const auto keys = CsvFields(lines[lines.size() - 2]);
    const auto values = CsvFields(lines.back());
    ASSERT_EQ(keys.size(), values.size()) << csv;
    EXPECT_EQ(keys[0], "section");
    EXPECT_EQ(values[0], "storage");
    std::size_t checked = 0;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      SCOPED_TRACE(keys[i]);
      // from_chars leaves the value untouched when a cell holds no number, so such a cell counts
      // as 0 and fails the comparison wherever the JSON figure is not 0.
      double value = 0;
      std::from_chars(values[i].data(), values[i].data() + values[i].size(), value);
      // Two columns are not in the JSON's storage object. The factor stands at the top level, and
      // the headroom is derived from it: a factor of 1.25 is a headroom of 25 percent. The
      // expression must stay the same as the report's, since the doubles are compared exactly.
      if (keys[i] == "headroom_percent") {
        EXPECT_EQ(value, (plan->factor - 1) * 100);
      } else if (keys[i] == "factor") {
        EXPECT_EQ(value, j["factor"].get<double>());
      } else {
        ASSERT_TRUE(j["storage"].contains(keys[i]));
        EXPECT_EQ(value, j["storage"][keys[i]].get<double>());
      }
      ++checked;
    }
    // Every figure of the answer is there: the disks to buy, their arrays
    // and spares, the usable and raw storage, and the headroom of a size.
    const std::string unit = c.binary ? "tib" : "tb";
    // The loop above checks only the columns that are present, so a column that vanished would go
    // unnoticed. This list names those that must be there, with the unit as part of the key, such
    // as needed_tib for binary units.
    for (const std::string& key :
         {"needed_" + unit, "usable_" + unit, "raw_" + unit, std::string("disks"),
          std::string("arrays"), std::string("hot_spare_disks"), std::string("data_disks"),
          std::string("factor")}) {
      EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    // Headroom is the surplus over a need that was asked for, so the column belongs to the size
    // question alone; the row that asks for time with nine disks must lack it.
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "headroom_percent") != keys.end(),
              c.question == Question::kSize);
    EXPECT_GE(checked, 8u);
  }
}

// Pins the exact header and the order of the columns. The six disks are one array of 5, 1 hot
// spare and 0 unused, with 3 data disks; both larger-array columns are 0 because there is one
// array size. The expected row stops before the factor and headroom, whose long decimals are
// compared in the test above.
TEST(CsvReport, StorageAnswerOfTheWorkedExample) {
  const auto plan = Ask(Example("warehouse.json"), Question::kSize, {});
  ASSERT_TRUE(plan) << plan.error().message;
  const std::string csv = CsvReport(*plan);
  EXPECT_NE(csv.find("\nsection,needed_tb,usable_tb,raw_tb,disks,arrays,disks_per_array,"
                     "larger_arrays,larger_array_disks,array_disks,hot_spare_disks,unused_disks,"
                     "data_disks,factor,headroom_percent\n"
                     "storage,22.032,22.8,48,6,1,5,0,0,5,1,0,3,"),
            std::string::npos)
      << csv;
}

TEST(HtmlReport, SelfContainedWithChartsAndAssumptions) {
  Project p = Example("warehouse.json");
  // The name holds each of the characters <, >, & and the double quote, so one name tests the
  // escaping of all four.
  p.groups[0].name = "Gate <A> & \"B\"";
  const std::string html = HtmlReport(*Ask(p, Question::kSize, {}));
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  // The page must open without a network or further files, so nothing in it may run a script, load
  // a source or link elsewhere.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos);
  EXPECT_NE(html.find("Gate &lt;A&gt; &amp; &quot;B&quot;"), std::string::npos);
  EXPECT_EQ(html.find("Gate <A>"), std::string::npos);
  EXPECT_NE(html.find("Storage by group (TB)"), std::string::npos);
  EXPECT_NE(html.find("Bandwidth by group (Mbps, average and peak)"), std::string::npos);
  // One picture for storage and one for bandwidth. A plan with measured recordings would add to
  // them, but this one has no forecast.
  std::size_t svgs = 0;
  for (std::size_t at = html.find("<svg"); at != std::string::npos;
       at = html.find("<svg", at + 1)) {
    ++svgs;
  }
  EXPECT_EQ(svgs, 2u);
  EXPECT_NE(html.find("<h2>Assumptions</h2>"), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
}

// The risk's assumptions in words: no read errors where the rate is 0 (not
// "one unreadable bit in inf"), and a hot spare's rebuild at once, in the
// text and the HTML alike.
TEST(Reports, RiskAssumptionsInWords) {
  // Each row sets a read error rate and a number of spares, then looks for one phrase in each
  // format and for one that must be absent. The HTML turns the rate round: 1e-14 errors per bit
  // become one unreadable bit in 10^14 bits read. A rate of 0 has no such inverse, which is why it
  // needs words of its own.
  struct {
    const char* name;
    double ure_per_bit;
    int hot_spares;
    const char* text;  // in the text report's assumptions
    const char* html;  // in the HTML report's
    const char* neither;
  } cases[] = {
      {"no read errors", 0, 0, "no unrecoverable read errors (as given)",
       "no unreadable bits (as given)", "inf"},
      {"a rate", 1e-14, 0, "1e-14 unrecoverable read errors per bit read (as given)",
       "one unreadable bit in 10\u00b9\u2074 bits read (as given)", "hot spare stands in"},
      {"a hot spare", 1e-15, 1, "after a failure (an assumption), at once where a hot spare",
       "after a failure, at once where a hot spare stands in", "no unreadable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p = Example("warehouse.json");
    p.storage.ure_per_bit = c.ure_per_bit;
    p.storage.hot_spares = c.hot_spares;
    const auto plan = Ask(p, Question::kSize, {});
    ASSERT_TRUE(plan) << plan.error().message;
    const std::string text = TextReport(*plan);
    const std::string html = HtmlReport(*plan);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_NE(html.find(c.html), std::string::npos);
    // The unwanted phrase is searched for in the HTML only from this heading on, since the rule is
    // about the assumptions; the text report is searched from its start.
    const std::size_t assumptions = html.find("<h2>Assumptions</h2>");
    EXPECT_EQ(html.find(c.neither, assumptions), std::string::npos);
    EXPECT_EQ(text.find(c.neither), std::string::npos);
  }
}

// The HTML table ends with the total row, as the text, JSON and CSV reports
// do, and the bandwidth chart draws each group's average and its peak.
TEST(HtmlReport, TotalRowAndPeakBars) {
  // The total adds the two groups: 16 and 8 cameras, 64 and 4 Mbps on average, 64 and 16 Mbps at
  // peak. Columns that have no sum, such as the bitrate, stay empty but keep their cells so that
  // the row lines up with the others. Entrances stores 691.2 GB for 30 days, 20.736 TB, shown as
  // 20.7.
  const Plan plan = *Ask(Example("warehouse.json"), Question::kSize, {});
  const std::string html = HtmlReport(plan);
  // Rounded for people: 734.4 GB a day is 734, 22.032 TB is 22.
  EXPECT_NE(html.find("<tr class=\"total\"><td>Total</td><td></td><td class=\"n\">24</td><td></td>"
                      "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\">734</td>"
                      "<td class=\"n\">22</td><td class=\"n\">68</td><td class=\"n\">80</td></tr>"),
            std::string::npos)
      << html;
  // Yard: 4 Mbps on average, 16 at peak; Entrances 64 both.
  for (const char* bar :
       {"<title>Yard average: 4 Mbps</title>", "<title>Yard peak: 16 Mbps</title>",
        "<title>Entrances peak: 64 Mbps</title>", "<title>Entrances stored: 20.7 TB</title>"}) {
    EXPECT_NE(html.find(bar), std::string::npos) << bar;
  }
}

// Names from a project file reach every report harmless: the text report
// shows control characters escaped, so that a name neither acts on a
// terminal nor forges a line; JSON keeps them exactly; CSV starts no
// formula; HTML shows markup as text.
TEST(Reports, HostileNamesReachEveryReportHarmless) {
  // Each row gives a raw name and its expected form in two reports. In the CSV a name that starts
  // with =, +, -, @ or a tab gets a leading apostrophe and quotes, and inner quotes are doubled.
  // The literals with \x9B are split in two because a hex escape takes in all hex digits after it
  // and would swallow the 2 of "2J".
  struct {
    const char* what;
    std::string name;
    std::string text;  // the name in the text report
    std::string csv;   // the name as a CSV field
  } const cases[] = {
      {"terminal title and clear", "\x1b]0;PWNED\x07\x1b[2J", "\\x1b]0;PWNED\\x07\\x1b[2J",
       "\x1b]0;PWNED\x07\x1b[2J"},
      {"forged table line", "Gate\nTotal  forged  999", "Gate\\x0aTotal  forged  999",
       "\"Gate\nTotal  forged  999\""},
      {"carriage return", "Gate\r=1+1", "Gate\\x0d=1+1", "\"Gate\r=1+1\""},
      {"C1 control sequence introducer",
       "\xC2\x9B"
       "2J",
       "\\xc2\\x9b2J",
       "\xC2\x9B"
       "2J"},
      {"formula", "=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")",
       "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"plus formula", "+1+1", "+1+1", "\"'+1+1\""},
      {"minus formula", "-1+1", "-1+1", "\"'-1+1\""},
      {"at formula", "@SUM(1,1)", "@SUM(1,1)", "\"'@SUM(1,1)\""},
      {"tab formula", "\t=1+1", "\\x09=1+1", "\"'\t=1+1\""},
      {"markup", "<b>x</b>", "<b>x</b>", "<b>x</b>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This example is used because its first group has an estimated bitrate, so the name also
    // appears in the list of assumptions. The text report then shows it in three places: the
    // opening line, the table and that list.
    Project p = Example("estimated-bitrates.json");
    p.name = c.name;
    p.groups[0].name = c.name;
    const Plan plan = *Ask(p, Question::kSize, {});

    const std::string text = TextReport(plan);
    EXPECT_EQ(text.rfind(c.text + ": plan size", 0), 0u) << text;
    EXPECT_NE(text.find("\n" + c.text + "  "), std::string::npos) << text;  // the table
    EXPECT_NE(text.find("\n- " + c.text + ", stream 1: estimate"), std::string::npos) << text;
    // No control byte other than the line ends may remain. The cast matters where char is signed:
    // the bytes of UTF-8 text are then negative and would wrongly compare below 0x20.
    for (const char ch : text) {
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int{ch};
    }
    // U+009B is two bytes in UTF-8, both of them above 0x20, so the loop over single bytes cannot
    // notice it. Some terminals take it as the start of a control sequence.
    EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos);
    EXPECT_EQ(text.find("\nTotal  forged"), std::string::npos);

    const nlohmann::json json = nlohmann::json::parse(JsonReport(plan));
    // JSON has its own escapes for control characters, so parsing must give back the name byte for
    // byte; an extra escape added for display would corrupt the data for programs that read it.
    EXPECT_EQ(json["project"], c.name);
    EXPECT_EQ(json["groups"][0]["name"], c.name);

    const std::string csv = CsvReport(plan);
    // The stream and the group rows are both checked, because each writes the name itself. The
    // leading line end proves that the name's row starts a line of its own.
    EXPECT_NE(csv.find("\nstream," + c.csv + ",1,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\ngroup," + c.csv + ",,"), std::string::npos) << csv;

    const std::string html = HtmlReport(plan);
    EXPECT_EQ(html.find("<b>x"), std::string::npos);
  }
}

TEST(WriteFileAtomically, ReplacesWholeOrLeavesAlone) {
  // The random suffix keeps two runs at the same time from deleting each other's files. The test
  // counts the folder's entries at the end, so nothing else may write there.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("dravelin-plan-report-test-" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "report.html";
  // The writer returns an error or nothing, so a false result means success. The second write
  // replaces an existing file, with a text of another length so that leftovers of the first would
  // show.
  ASSERT_FALSE(WriteFileAtomically(file, "first"));
  ASSERT_FALSE(WriteFileAtomically(file, "second, longer"));
  std::ifstream in(file, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "second, longer");
  // The file is closed before the folder is removed, because Windows refuses to delete a file that
  // is still open.
  in.close();
  // Into a folder that does not exist: an error, and nothing written.
  const auto error = WriteFileAtomically(dir / "missing" / "report.html", "x");
  ASSERT_TRUE(error);
  // The target's name and the system's reason, never the temporary name.
  EXPECT_EQ(error->message, "cannot write " + (dir / "missing" / "report.html").string() +
                                ": No such file or directory");
  // One entry means that report.html is alone: no temporary file is left from the two writes or
  // the failed one, and the missing folder was not created.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++files;
  }
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
}

namespace {

// Reads bytes as they are, without translating line ends. A file that cannot be opened reads as an
// empty string, so an expected non-empty text also proves that the file exists. The extra
// parentheses around the first iterator keep the compiler from reading the line as a function
// declaration.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates or truncates the file. The stream is a temporary that is flushed and closed at the end
// of the statement, so the content is on hand for the next step.
void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in `dir` that WriteFileAtomically's temporary files take.
std::vector<std::string> TemporaryNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty listing instead of an
  // exception. The prefix below has to match the one the writer uses, or leftover files would go
  // unseen.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".dravelin-")) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

// Each kind of target: what is written, what is refused (and left alone),
// and that no temporary file stays behind either way.
TEST(WriteFileAtomically, TargetKinds) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() /
                        ("dravelin-report-targets-test-" + std::to_string(std::random_device{}()));
  fs::remove_all(root);
  using Check = void (*)(const fs::path& dir, const fs::path& target);
  // One kind of target for the table. Setup and check are plain function pointers, so their
  // lambdas can capture nothing and get the folder and the target as arguments.
  struct Row {
    const char* name;
    // Makes what the row needs in `dir` and returns the target.
    fs::path (*setup)(const fs::path& dir);
    const char* why;           // null: the write succeeds
    Check check;               // what must hold afterwards; may be null
    bool root_passes = false;  // root ignores permissions: skip the row as root
  };
  // The rows up to the missing folder run on every platform. Those within the #ifndef depend on
  // POSIX links, modes, FIFOs and device nodes, or on a name length and system messages found
  // there.
  const Row rows[] = {
      {"new file", [](const fs::path& dir) { return dir / "report.html"; }, nullptr,
       [](const fs::path&, const fs::path& target) { EXPECT_EQ(ReadAll(target), "new report"); }},
      {"replaced file",
       [](const fs::path& dir) {
         WriteText(dir / "report.html", "an older and longer report");
         return dir / "report.html";
       },
       nullptr,
       [](const fs::path&, const fs::path& target) { EXPECT_EQ(ReadAll(target), "new report"); }},
      {"directory",
       [](const fs::path& dir) {
         fs::create_directory(dir / "report.html");
         return dir / "report.html";
       },
       "it is not a regular file",
       [](const fs::path&, const fs::path& target) { EXPECT_TRUE(fs::is_directory(target)); }},
      {"missing folder", [](const fs::path& dir) { return dir / "missing" / "report.html"; },
       "No such file or directory",
       [](const fs::path& dir, const fs::path&) { EXPECT_FALSE(fs::exists(dir / "missing")); }},
#ifndef _WIN32
      {"250-byte file name",
       [](const fs::path& dir) { return dir / (std::string(245, 'r') + ".html"); }, nullptr,
       [](const fs::path&, const fs::path& target) {
         // 245 letters and ".html" make 250 bytes, 5 below the 255 that common file systems allow
         // for a name. A temporary name made by adding more than that to the target's own could
         // not be created.
         EXPECT_EQ(target.filename().string().size(), 250u);
         EXPECT_EQ(ReadAll(target), "new report");
       }},
      {"replaced private file keeps mode 0600",
       [](const fs::path& dir) {
         WriteText(dir / "report.html", "old");
         // Replacing a file by renaming a new one over it would give it the new file's mode, and
         // so could open a private report to others. The check below masks with perms::all to
         // compare just the nine read, write and execute bits.
         fs::permissions(dir / "report.html", fs::perms::owner_read | fs::perms::owner_write);
         return dir / "report.html";
       },
       nullptr,
       [](const fs::path&, const fs::path& target) {
         EXPECT_EQ(ReadAll(target), "new report");
         EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                   fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"symbolic link",
       [](const fs::path& dir) {
         WriteText(dir / "real.html", "old");
         // The link's target is relative and so resolves within the row's own folder. A rename
         // would replace the link itself and a direct write would change real.html; the check
         // rules out both.
         fs::create_symlink("real.html", dir / "report.html");
         return dir / "report.html";
       },
       "it is a symbolic link",
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_EQ(ReadAll(dir / "real.html"), "old");
       }},
      {"dangling symbolic link",
       [](const fs::path& dir) {
         fs::create_symlink("nowhere.html", dir / "report.html");
         return dir / "report.html";
       },
       "it is a symbolic link",
       [](const fs::path& dir, const fs::path& target) {
         // is_symlink looks at the link itself, while exists on its path would follow it and
         // report false here. The second check shows that the link was not written through to
         // create its target.
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_FALSE(fs::exists(dir / "nowhere.html"));
       }},
      {"file with another hard link",
       [](const fs::path& dir) {
         WriteText(dir / "report.html", "old");
         fs::create_hard_link(dir / "report.html", dir / "other.html");
         return dir / "report.html";
       },
       "it has other hard links",
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_EQ(ReadAll(target), "old");
         // A count of 2 shows that both names still share one file. Replacing report.html by a
         // rename would drop the count to 1 and leave other.html with the old text.
         EXPECT_EQ(fs::hard_link_count(dir / "other.html"), 2u);
       }},
      {"device node", [](const fs::path&) { return fs::path("/dev/null"); },
       "it is not a regular file",
       [](const fs::path&, const fs::path& target) {
         EXPECT_TRUE(fs::is_character_file(target));
         // A temporary file made next to the target would land in /dev and not in the row's
         // folder, so the general check after each row would miss it.
         EXPECT_TRUE(TemporaryNames("/dev").empty());
       }},
      {"FIFO",
       [](const fs::path& dir) {
         // Opening a FIFO for writing waits until someone reads from it. The refusal must
         // therefore come before the target is opened, or this row would hang.
         EXPECT_EQ(mkfifo((dir / "report.html").c_str(), 0644), 0);
         return dir / "report.html";
       },
       "it is not a regular file",
       [](const fs::path&, const fs::path& target) { EXPECT_TRUE(fs::is_fifo(target)); }},
      {"folder whose parent is a file",
       [](const fs::path& dir) {
         WriteText(dir / "file", "");
         return dir / "file" / "report.html";
       },
       "Not a directory",
       [](const fs::path& dir, const fs::path&) { EXPECT_EQ(ReadAll(dir / "file"), ""); }},
      {"read-only folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "locked");
         // Without the write permission the folder can be entered and listed, but nothing can be
         // created in it. The temporary file cannot be made, so the failure comes before the
         // target is touched.
         fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "locked" / "report.html";
       },
       "Permission denied",
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_FALSE(fs::exists(target));
         EXPECT_TRUE(TemporaryNames(dir / "locked").empty());
       },
       true},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
#ifndef _WIN32
    if (row.root_passes && geteuid() == 0) {
      continue;
    }
#endif
    const fs::path dir = root / "case";
    // The rows reuse one path, so whatever the row before left has to go first. The folder is made
    // again before setup puts the row's own files in it.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = row.setup(dir);
    const std::optional<Error> error = WriteFileAtomically(target, "new report");
    // The three branches keep the error from being read when there is none: a refusal that did not
    // happen is reported as a failure, and the row's check still runs to show what became of the
    // target.
    if (row.why == nullptr) {
      EXPECT_FALSE(error) << error->message;
    } else if (!error) {
      ADD_FAILURE() << "written, not refused";
    } else {
      EXPECT_EQ(error->message, "cannot write " + target.string() + ": " + row.why);
    }
    if (row.check != nullptr) {
      row.check(dir, target);
    }
    EXPECT_TRUE(TemporaryNames(dir).empty());
    std::error_code ignored;
    // Gives the locked folder back to its owner so that remove_all can clear it together with
    // anything left inside. In the rows without such a folder the call fails, which the ignored
    // error code absorbs.
    fs::permissions(dir / "locked", fs::perms::owner_all, ignored);
  }
  fs::remove_all(root);
}

// The storage summary names each level's arrays in its own words, and the
// largest array only where the level has one.
TEST(ReportModel, StorageSummaryOfEachLevel) {
  // Builds a storage of 10 TB disks that differs in just the fields a row is about. RAID 60 may
  // have arrays of up to 20 disks and the other levels 8; the limit is expected in the summary
  // only for RAID 6, 10 and 60.
  const auto storage = [](RaidLevel raid, int spares, int set = 0) {
    Storage s;
    s.disk_size = 10;
    s.raid = raid;
    s.raid_set_size = set;
    s.max_disks_per_array = raid == RaidLevel::kRaid60 ? 20 : 8;
    s.hot_spares = spares;
    return s;
  };
  // Twenty disks in RAID 60 sets of 5 are four sets, each with two disks of parity, which leaves 4
  // * 3 = 12 data disks. They fit the 24 bays of one recorder. With one bay per recorder, three
  // disks need three recorders.
  Storage bays = storage(RaidLevel::kRaid60, 0, 5);
  bays.bays_per_recorder = 24;
  Storage one_bay = storage(RaidLevel::kNone, 0);
  one_bay.bays_per_recorder = 1;
  // The counts are chosen to leave remainders. For RAID 6, ten disks less one spare are nine: an
  // array of 8, of which 6 hold data, and 1 unused. For RAID 10, fourteen disks exceed the limit
  // of 8 and split into arrays of 6 and 8. Five disks in RAID 1 give two pairs and one left over.
  struct {
    const char* name;
    Storage storage;
    std::int64_t disks;
    const char* storage_line;
    const char* disks_line;
    const char* recorders;  // null: no line
  } cases[] = {
      {"single disks", storage(RaidLevel::kNone, 0), 3,
       "10 TB disks, single-disk, 0 hot spares, 0% reserve", "3 = 3 single disks (3 data disks)",
       nullptr},
      {"mirrored pairs", storage(RaidLevel::kRaid1, 0), 5,
       "10 TB disks, RAID 1, 0 hot spares, 0% reserve",
       "5 = 2 mirrored pairs + 1 unused (2 data disks)", nullptr},
      {"an array, a spare and an unused disk", storage(RaidLevel::kRaid6, 1), 10,
       "10 TB disks, RAID 6, at most 8 disks per array, 1 hot spare, 0% reserve",
       "10 = 1 array of 8 disks + 1 hot spare + 1 unused (6 data disks)", nullptr},
      {"arrays of two sizes", storage(RaidLevel::kRaid10, 0), 14,
       "10 TB disks, RAID 10, at most 8 disks per array, 0 hot spares, 0% reserve",
       "14 = 1 array of 6 disks and 1 array of 8 disks (7 data disks)", nullptr},
      {"sets and recorders", bays, 20,
       "10 TB disks, RAID 60 of sets of 5, at most 20 disks per array, 0 hot spares, 0% reserve, "
       "24 bays per recorder",
       "20 = 1 array of 20 disks (12 data disks)", "1"},
      {"a bay per recorder", one_bay, 3,
       "10 TB disks, single-disk, 0 hot spares, 0% reserve, 1 bay per recorder",
       "3 = 3 single disks (3 data disks)", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p = Example("warehouse.json");
    p.storage = c.storage;
    const Plan plan = Time(p, c.disks);
    std::vector<std::pair<std::string, std::string>> expected = {{"Storage", c.storage_line},
                                                                 {"Disks", c.disks_line}};
    if (c.recorders != nullptr) {
      expected.push_back({"Recorders", c.recorders});
    }
    const auto summary = Summary(plan, UnitsOf({}));
    for (const auto& line : expected) {
      EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end())
          << line.first << ": " << line.second;
    }
    // The search above cannot show that a line is missing or comes twice. Counting requires
    // exactly one Recorders line where the bays are given and none elsewhere.
    EXPECT_EQ(std::count_if(summary.begin(), summary.end(),
                            [](const auto& line) { return line.first == "Recorders"; }),
              c.recorders != nullptr ? 1 : 0);
  }
}

// With more groups than a chart can show legibly, each chart draws the
// groups that store the most, in the project's order, and says so.
TEST(HtmlReport, ChartsDrawTheGroupsThatStoreTheMost) {
  Project p = Example("warehouse.json");
  const Group model = p.groups[0];
  p.groups.clear();
  // Two more than the limit of 50 makes 52 groups, so that exactly two have to be left out.
  const std::size_t count = kMaxChartedGroups + 2;
  // The groups are copies of one model, so what they store depends on the camera count alone. The
  // counts run from 2 to 6 and repeat, while G1 and G3 have 1. The two groups to drop are
  // therefore certain, although many of the others tie.
  for (std::size_t i = 0; i < count; ++i) {
    Group g = model;
    g.name = "G" + std::to_string(i);
    // G1 and G3 have one camera, the others more: those two are left out.
    g.cameras = i == 1 || i == 3 ? 1 : 2 + static_cast<std::int64_t>(i % 5);
    p.groups.push_back(g);
  }
  const std::string html = HtmlReport(*Ask(p, Question::kSize, {}));
  EXPECT_NE(html.find("<p>The charts show the 50 groups that store the most, of 52.</p>"),
            std::string::npos);
  const std::size_t charts = html.find("<h2>Charts</h2>");
  ASSERT_NE(charts, std::string::npos);
  // The names also stand in the table above, where all groups are listed, so the search starts at
  // the charts.
  const std::string drawn = html.substr(charts);
  std::size_t labels = 0;
  for (std::size_t at = drawn.find("stored: "); at != std::string::npos;
       at = drawn.find("stored: ", at + 1)) {
    ++labels;
  }
  EXPECT_EQ(labels, kMaxChartedGroups);
  // The angle brackets make the match cover a whole label; a bare G1 would also be found in G10 to
  // G19.
  for (const char* absent : {">G1<", ">G3<"}) {
    EXPECT_EQ(drawn.find(absent), std::string::npos) << absent;
  }
  // In the project's order.
  EXPECT_LT(drawn.find(">G0<"), drawn.find(">G2<"));
  EXPECT_LT(drawn.find(">G2<"), drawn.find(">G51<"));
}

// With recordings, each measured group gets its bytes per day against the
// plan and its 24 x 7 profile as a heat map.
TEST(HtmlReport, MeasuredDaysAndHoursOfTheWeek) {
  StorageChoice six;
  six.disks = 6;
  Plan plan = *Ask(Example("warehouse.json"), Question::kTime, six);
  Forecast f;
  MeasuredGroup m;
  // The index into the plan's groups: 1 is Yard, planned at 8 * 2000 kbps * 25% = 4 Mbps. The
  // measured days lie on both sides of the planned 43.2 GB.
  m.group = 1;
  m.daily_bytes = {40e9, 45e9, 50e9};
  m.planned_bps = 4e6;  // 43.2 GB a day
  // Index 0 is Monday 00:00 and the hours run on through the week, so 5 is Monday 05:00 and 167 is
  // Sunday 23:00. One hour at twice the rate of the rest gives exactly two shades.
  for (std::size_t h = 0; h < m.profile_bps.size(); ++h) {
    m.profile_bps[h] = h == 5 ? 2e6 : 1e6;
  }
  f.groups.push_back(m);
  f.days = 3;
  plan.forecast = f;
  const std::string html = HtmlReport(plan);
  EXPECT_NE(html.find("<h2>Measured by day and by hour</h2>"), std::string::npos);
  EXPECT_NE(html.find("<title>day 3: 50 GB</title>"), std::string::npos);
  EXPECT_NE(html.find("<title>planned: 43.2 GB</title>"), std::string::npos);
  const std::size_t table = html.find("<table class=\"heat\"");
  ASSERT_NE(table, std::string::npos);
  // Cuts out the heat map, so that the cells of the page's other tables are not counted.
  const std::string heat = html.substr(table, html.find("</table>", table) - table);
  std::size_t cells = 0;
  for (std::size_t at = heat.find("<td "); at != std::string::npos;
       at = heat.find("<td ", at + 1)) {
    ++cells;
  }
  // 7 days of 24 hours. The search for "<td " with its space counts the cells that carry
  // attributes, as the cells of the hours do.
  EXPECT_EQ(cells, 168u);
  // Monday 05:00 is the highest hour: full colour; the others half. Each
  // shade is a class of the report's style, given for the shades drawn.
  EXPECT_NE(heat.find("<td class=\"s100\" title=\"Mon 5:00: 2,000 kbps\">"), std::string::npos);
  EXPECT_NE(heat.find("<td class=\"s50\" title=\"Sun 23:00: 1,000 kbps\">"), std::string::npos);
  const std::string style = html.substr(0, html.find("</style>"));
  EXPECT_NE(style.find("table.heat td.s100{background:color-mix(in srgb,#2f6db5 100%,#fff)}"),
            std::string::npos);
  EXPECT_NE(style.find("table.heat td.s50{background:color-mix(in srgb,#2f6db5 50%,#fff)}"),
            std::string::npos);
  std::size_t shades = 0;
  for (std::size_t at = style.find("table.heat td.s"); at != std::string::npos;
       at = style.find("table.heat td.s", at + 1)) {
    ++shades;
  }
  EXPECT_EQ(shades, 2u);
  // The daily chart names its bars and its line in a legend.
  EXPECT_NE(html.find("<text x=\"18\" y=\"34\">measured</text>"), std::string::npos);
  EXPECT_NE(html.find(">planned</text>"), std::string::npos);
}

// Each chart scales its largest value to the full bar (380 px), draws no
// bar over another or outside the picture, and each group's average above
// its peak.
TEST(HtmlReport, ChartBarsFitAndNeverOverlap) {
  const Plan plan = *Ask(Example("dual-stream.json"), Question::kSize, {});
  ASSERT_GE(plan.groups.size(), 2u);
  const std::string html = HtmlReport(plan);
  // [\s\S] also matches line ends, which a dot does not, and the lazy *? stops at the first
  // closing tag, so each match is one chart. The rectangle pattern fixes x at 160 and the height
  // at 16, and so picks out the bars; if the layout changes, the test for empty bars fails instead
  // of passing with nothing checked.
  const std::regex svg_re("<svg[^>]* height=\"([0-9]+)\"[\\s\\S]*?</svg>");
  const std::regex rect_re(
      "<rect x=\"160\" y=\"([0-9]+)\" width=\"([^\"]+)\" "
      "height=\"16\"[^>]*><title>([^<]+)</title>");
  int charts = 0;
  for (auto svg = std::sregex_iterator(html.begin(), html.end(), svg_re);
       svg != std::sregex_iterator(); ++svg) {
    SCOPED_TRACE("chart " + std::to_string(++charts));
    const std::string chart = (*svg)[0];
    const int height = std::stoi((*svg)[1]);
    std::vector<std::pair<int, std::string>> bars;  // y and title
    double widest = 0;
    for (auto r = std::sregex_iterator(chart.begin(), chart.end(), rect_re);
         r != std::sregex_iterator(); ++r) {
      const double width = std::stod((*r)[2]);
      EXPECT_GE(width, 0);
      EXPECT_LE(width, 380);
      widest = std::max(widest, width);
      bars.push_back({std::stoi((*r)[1]), (*r)[3]});
    }
    ASSERT_FALSE(bars.empty());
    // At least one bar must be exactly the full width. Together with the upper limit this shows
    // that the scale follows the chart's own largest value.
    EXPECT_EQ(widest, 380);
    for (std::size_t i = 1; i < bars.size(); ++i) {
      // Bars come in the order of the markup, each at least one bar height below the one before.
      // The last is therefore the lowest, and checking it alone against the picture's height is
      // enough.
      EXPECT_GE(bars[i].first, bars[i - 1].first + 16)
          << bars[i - 1].second << " / " << bars[i].second;
    }
    EXPECT_LE(bars.back().first + 16, height);
    for (const GroupResult& g : plan.groups) {
      // Finds a group's bar by the start of its title, such as "Yard peak:"; the colon ends the
      // series name. The end iterator means that the chart has no such bar.
      const auto at = [&](const std::string& series) {
        return std::find_if(bars.begin(), bars.end(), [&](const auto& bar) {
          return bar.second.rfind(g.name + " " + series + ":", 0) == 0;
        });
      };
      // Only the bandwidth chart has peaks, so the storage chart skips this. The iterators are
      // compared by position, and positions follow the drawing order from top to bottom.
      if (at("peak") != bars.end()) {
        EXPECT_LT(at("average"), at("peak")) << g.name;
      }
    }
  }
  EXPECT_EQ(charts, 2);
}

TEST(HtmlReport, DatesOfTheCalendarOnly) {
  // February 29 is valid in 2024, which divides by 4, and in 2000, which divides by 400. The other
  // dates are the first and last that four digits of year allow.
  for (const char* date : {"2026-03-31", "2024-02-29", "2000-02-29", "0001-01-01", "9999-12-31"}) {
    EXPECT_TRUE(IsReportDate(date)) << date;
  }
  // 1900 divides by 100 but not by 400, so it had no February 29, and year 0000 is refused. The
  // rest fail on form: missing zeros, slashes, a trailing space, a sign in place of a digit, or
  // full-width digits, which look like numbers but are not ASCII.
  for (const char* date :
       {"", "2026-3-31", "2026-04-31", "2025-02-29", "1900-02-29", "0000-01-01", "2026-00-10",
        "2026-13-01", "2026-01-00", "2026/01/10", "2026-01-10 ", "２０２６-01-01", "+026-01-01"}) {
    EXPECT_FALSE(IsReportDate(date)) << date;
  }
}

// The report opens with who and what it is for and the date, then the
// plan in one sentence; the assumptions cite their sources as numbered
// notes.
TEST(HtmlReport, TitleBlockSummaryAndSources) {
  Project p = Example("school-recorders.json");
  // The notes replace those of the example and hold both markup and a line end: the markup has to
  // be escaped, while the line end has to survive into the page.
  p.details.notes = "Line <one>\nLine two";
  const std::string html = HtmlReport(*Ask(p, Question::kSize, {}), {}, "2026-03-31");
  const std::size_t header = html.find("<header class=\"title\">\n<h1>School</h1>");
  ASSERT_NE(header, std::string::npos);
  for (const char* part :
       {"<dt>Customer</dt><dd>Northfield Academy Trust</dd>",
        "<dt>Site</dt><dd>Northfield Primary School, 12 Mill Lane</dd>",
        "<dt>Prepared by</dt><dd>Sam Carter, Example Security Ltd</dd>",
        "<dt>Date</dt><dd><time datetime=\"2026-03-31\">31 March 2026</time></dd>",
        "<p class=\"notes\">Line &lt;one&gt;\nLine two</p>"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  const std::size_t summary = html.find("<h2>Summary</h2>");
  EXPECT_LT(header, summary);
  EXPECT_LT(summary, html.find("<h2>Cameras and streams</h2>"));
  // The sentence can be checked by hand: nine disks less two hot spares are seven, and one parity
  // disk in each of the two RAID 5 arrays leaves five data disks. These hold 100 TB, of which 95
  // TB are usable.
  EXPECT_NE(html.find("<p class=\"summary\">52 cameras, 30 to 60 days; 9 \u00d7 20 TB disks in 2 "
                      "recorders: 2 RAID 5 arrays and 2 hot spares; 95 TB usable, 20.9% above the "
                      "need; 203 Mbps average, 262 Mbps peak; 18,100 EUR over 5 years; 1 warning "
                      "below.</p>"),
            std::string::npos)
      << html.substr(summary, 600);
  // The risk cites the failure rate's source, then the risk model; the
  // link rule comes first, with the links.
  const std::size_t sources =
      html.find("<h3>Sources</h3>\n<ol class=\"sources\">\n<li>A common network");
  ASSERT_NE(sources, std::string::npos);
  EXPECT_NE(html.find("of their capacity [1].</li>"), std::string::npos);
  EXPECT_NE(html.find("2% chance a year (as given); one unreadable bit in 10\u00b9\u2075 bits "
                      "read [2]"),
            std::string::npos);
  // No formula reaches the assumptions; the units close the page.
  const std::string assumptions = html.substr(html.find("<h2>Assumptions</h2>"));
  EXPECT_EQ(assumptions.find("fps^0.6"), std::string::npos);
  EXPECT_NE(html.find("<p class=\"units\">SI units"), std::string::npos);
}

// Each stream names its camera where the file gives an estimate's inputs,
// and a planned estimate is marked; its assumption cites the models.
TEST(HtmlReport, CameraSpecificationsAndEstimates) {
  const Plan plan = *Ask(Example("estimated-bitrates.json"), Question::kSize, {});
  const std::string html = HtmlReport(plan, {}, "2026-03-31");
  std::size_t marked = 0;
  for (const StreamResult& s : plan.streams) {
    // A stream may have an estimate while the plan uses a bitrate from the project. The mark
    // belongs only where the estimate was planned with, so both conditions count.
    if (s.estimate && s.estimate_used) {
      ++marked;
    }
  }
  // Without a marked stream, the comparison of the two counts below would hold as 0 against 0 and
  // prove nothing.
  ASSERT_GT(marked, 0u);
  std::size_t shown = 0;
  for (std::size_t at = html.find("<span class=\"est\">bitrate estimated</span>");
       at != std::string::npos;
       at = html.find("<span class=\"est\">bitrate estimated</span>", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, marked);
  EXPECT_NE(html.find("<td>1080p, 25 fps, H.264 <span class=\"est\">"), std::string::npos);
  EXPECT_NE(html.find("bitrate estimated from resolution, frame rate, codec and scene activity"),
            std::string::npos);
  EXPECT_NE(html.find("<li>Bitrate estimates: the Kush gauge"), std::string::npos);
  EXPECT_NE(html.find(" [1]; planned at the typical value.</li>"), std::string::npos);
}

// Printing: rows, charts and the summary are never split, headings stay
// with what follows, the page fits A4 and Letter alike.
TEST(HtmlReport, PrintStylesheet) {
  const std::string html = HtmlReport(*Ask(Example("warehouse.json"), Question::kSize, {}));
  // Looks for the rules as exact text, so even a change of spacing in the stylesheet has to be
  // repeated here.
  for (const char* rule :
       {"@page{size:auto;", "@media print{", "tr,figure,svg,dl,p.summary{break-inside:avoid}",
        "h1,h2,h3,caption{break-after:avoid}", "thead{display:table-header-group}",
        "svg{max-width:100%;height:auto}"}) {
    EXPECT_NE(html.find(rule), std::string::npos) << rule;
  }
}

// The digests of FIPS 180-4's examples and of messages that fill a block
// up to its length field, just past it and exactly.
TEST(Sha256Base64, KnownDigests) {
  // clang-format off
  const struct { const char* name; std::string text; const char* digest; } cases[] = {
      {"empty", "", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
      {"abc", "abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
      {"55 bytes", std::string(55, 'a'), "n0OQ+NMMLdkuyfCVtl4rmumwqSWlJY4kHJ8ekQ9zQxg="},
      {"56 bytes", std::string(56, 'a'), "s1Q5pKxvCUi21vnjxq8PX1kM4g8b3nCQ73lwaG7Gc4o="},
      {"64 bytes", std::string(64, 'a'), "/+BU/nrgy23GXDr5th1SCfQ5hR20PQulmXM33xVGaOs="},
      {"a million", std::string(1000000, 'a'), "zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA="},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The padding adds one byte and an 8-byte length to the message. 55 + 9 = 64 just fills one
    // block, whereas 56 bytes leave no room for the length and need a second block, as do 64.
    EXPECT_EQ(Sha256Base64(c.text), c.digest) << c.name;
  }
}

// Every HTML report carries a Content-Security-Policy in its head, before its
// style: nothing may be fetched, and only its own style element, named by
// its digest, applies; it has no script and no style attribute.
TEST(HtmlReport, PolicyAllowsItsOwnStyleAndNothingElse) {
  StorageChoice six;
  six.disks = 6;
  Plan measured = *Ask(Example("warehouse.json"), Question::kTime, six);
  Forecast f;
  MeasuredGroup m;
  m.group = 0;
  m.daily_bytes = {40e9};
  m.planned_bps = 4e6;
  // The rates rise hour by hour from 0 to 2.3 Mbps each day, so many shades are drawn. Their rules
  // are part of the style element, whose digest must then be worked out for this report and cannot
  // be a constant.
  for (std::size_t h = 0; h < m.profile_bps.size(); ++h) {
    m.profile_bps[h] = static_cast<double>(h % 24) * 1e5;
  }
  f.groups.push_back(m);
  f.days = 1;
  measured.forecast = f;
  // The project name tries to close the style element and open one that loads a picture; the group
  // name tries to end an attribute and add a style of its own. Both must arrive as escaped text.
  Project hostile = Example("warehouse.json");
  hostile.name = "</style><style>body{background:url(http://example.invalid/)}";
  hostile.groups[0].name = "\" style=\"x";
  const std::pair<const char*, std::string> cases[] = {
      {"the worked example", HtmlReport(*Ask(Example("warehouse.json"), Question::kSize, {}))},
      {"measured hours", HtmlReport(measured)},
      {"hostile names", HtmlReport(*Ask(hostile, Question::kSize, {}))},
  };
  for (const auto& [name, html] : cases) {
    SCOPED_TRACE(name);
    const std::size_t head_end = html.find("</head>");
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    const std::size_t at = html.find(meta);
    // A browser applies a policy given in a meta element only to what follows it, so it has to
    // precede the style. If the element is missing, find returns npos, the largest value, and the
    // assertion fails as it should.
    ASSERT_LT(at, html.find("<style>"));
    EXPECT_EQ(html.find(meta, at + 1), std::string::npos);
    const std::size_t style_start = html.find("<style>") + 7;
    const std::size_t style_end = html.find("</style>");
    ASSERT_LT(style_end, head_end);
    // The digest covers the exact bytes between the two tags, line ends included, as a browser
    // computes it. One changed byte after hashing would make the browser drop the whole style. The
    // 7 above is the length of "<style>".
    const std::string style = html.substr(style_start, style_end - style_start);
    const std::size_t policy_start = at + meta.size();
    EXPECT_EQ(html.substr(policy_start, html.find('"', policy_start) - policy_start),
              "default-src 'none'; style-src 'sha256-" + Sha256Base64(style) +
                  "'; base-uri 'none'; form-action 'none'");
    EXPECT_EQ(html.find("<style", style_end), std::string::npos);
    EXPECT_EQ(style.find("url("), std::string::npos);
    // The space and the plain quote make this match real attributes only. In the hostile group
    // name the quotes are written as &quot;, so its harmless text is not mistaken for one.
    EXPECT_EQ(html.find(" style=\""), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
  }
}

}  // namespace
}  // namespace dravelin::report
