#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <nlohmann/json.hpp>

#include "cli/cli_app.h"
#include "cli/cli_pdf.h"
#include "plan/time_zone.h"

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
#include "tests/recordings/frigate_generator.h"
#endif

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunWith(const std::vector<std::string>& args) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

std::string Example() {
  return std::string(DRAVELIN_SOURCE_DIR) + "/docs/plan/examples/warehouse.json";
}

// A fresh directory of its own for each test, removed afterwards.
class PlanReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dravelin-plan-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      files.push_back(entry.path().filename());
    }
    return files;
  }

  fs::path dir_;
};

TEST_F(PlanReportFile, HtmlReportIsWrittenWholeBesideTheAnswer) {
  const fs::path report = dir_ / "report.html";
  const Outcome run = RunWith({"plan", "size", Example(), "--html", report.string()});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_NE(run.out.find("22.032 TB usable"), std::string::npos) << run.out;
  std::ifstream file(report);
  const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>")) << html.substr(0, 40);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("</html>"), std::string::npos);
  // No outside resource: nothing the page would fetch.
  EXPECT_EQ(html.find("src=\"http"), std::string::npos);
  EXPECT_EQ(html.find("href=\"http"), std::string::npos);
  EXPECT_EQ(Files(), std::vector<fs::path>{"report.html"});
}

#ifndef _WIN32
// The PATH environment variable set for one test, restored after it.
class PathSetTo {
 public:
  explicit PathSetTo(const std::string& path) {
    const char* old = std::getenv("PATH");
    if (old != nullptr) {
      old_ = old;
    }
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathSetTo() {
    if (old_) {
      ::setenv("PATH", old_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  PathSetTo(const PathSetTo&) = delete;
  PathSetTo& operator=(const PathSetTo&) = delete;

 private:
  std::optional<std::string> old_;
};

// The PDF is printed by the renderer on PATH and starts as a PDF does,
// with at least one page; no temporary file is left beside it.
TEST_F(PlanReportFile, PdfReportIsPrintedByTheRenderer) {
  if (cli::FindPdfRenderer().empty()) {
    GTEST_SKIP() << "no chromium on PATH";
  }
  const fs::path pdf = dir_ / "report.pdf";
  const fs::path html = dir_ / "report.html";
  const Outcome run = RunWith({"plan", "size", Example(), "--pdf", pdf.string(), "--html",
                               html.string(), "--date", "2026-03-31"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  std::ifstream file(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(bytes.starts_with("%PDF-")) << bytes.substr(0, 16);
  std::size_t pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
       at = bytes.find("/Type /Page", at + 1)) {
    pages += bytes.compare(at, 12, "/Type /Pages") != 0;
  }
  EXPECT_GE(pages, 1u);
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
  EXPECT_EQ(Files().size(), 2u);
}

// The TMPDIR environment variable set for one test, restored after it.
class TmpdirSetTo {
 public:
  explicit TmpdirSetTo(const fs::path& folder) {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) {
      old_ = old;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TmpdirSetTo() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TmpdirSetTo(const TmpdirSetTo&) = delete;
  TmpdirSetTo& operator=(const TmpdirSetTo&) = delete;

 private:
  std::optional<std::string> old_;
};

// Writes the stand-in renderer `renderer`: a shell script of `body`.
void WriteRenderer(const fs::path& renderer, const std::string& body) {
  {
    std::ofstream script(renderer);
    script << "#!/bin/sh\n" << body << "\n";
  }
  fs::permissions(renderer, fs::perms::owner_all);
}

// The line of a stand-in renderer that finds the PDF's path in the
// arguments (as $pdf) and the page's URL (as $url).
constexpr const char* kFindArguments =
    "for a in \"$@\"; do case $a in --print-to-pdf=*) pdf=${a#--print-to-pdf=};; "
    "file://*) url=$a;; esac; done\n";

// The renderer as a stand-in script on PATH: run from an argument vector,
// bounded in time, its output checked, the PDF placed by the report's
// rules; the private temporary folder is gone afterwards in every case.
// The renderer's folder and the target's name hold control characters,
// which every message shows escaped.
TEST_F(PlanReportFile, PdfRendererIsRunSafely) {
  const fs::path bin = dir_ / "bin\x1b[7m";
  const fs::path tmp = dir_ / "tmp";
  const fs::path out = dir_ / "out";
  fs::create_directories(bin);
  fs::create_directories(tmp);
  fs::create_directories(out);
  const fs::path renderer_path = bin / "chromium";
  const std::string renderer = dir_.string() + "/bin\\x1b[7m/chromium";
  const std::string find_pdf = kFindArguments;
  // What the renderer prints of a page titled "x".
  const std::string printed = "%PDF-1.4\n<< /Title (x) >>";
  struct {
    const char* name;
    std::string script;
    bool symlink_target;
    cli::PdfOutcome::Kind kind;
    std::string message;  // after "cannot write TARGET: "
  } cases[] = {
      {"printed", find_pdf + "printf '%%PDF-1.4\\n<< /Title (x) >>' > \"$pdf\"", false,
       cli::PdfOutcome::Kind::kWritten, ""},
      {"too slow", "exec /bin/sleep 30", false, cli::PdfOutcome::Kind::kFailed,
       renderer + " took longer than 1 s"},
      {"failed", "exit 3", false, cli::PdfOutcome::Kind::kFailed, renderer + " failed (status 3)"},
      {"no PDF", find_pdf + "echo '<html>' > \"$pdf\"", false, cli::PdfOutcome::Kind::kFailed,
       renderer + " made no PDF"},
      {"a page other than the report",
       find_pdf + "printf '%%PDF-1.4\\n<< /Title (Index of /tmp/) >>' > \"$pdf\"", false,
       cli::PdfOutcome::Kind::kFailed, renderer + " printed another page than the report"},
      {"a page without a title", find_pdf + "printf '%%PDF-1.4 x' > \"$pdf\"", false,
       cli::PdfOutcome::Kind::kFailed, renderer + " printed another page than the report"},
      {"a symbolic link as the target",
       find_pdf + "printf '%%PDF-1.4\\n<< /Title (x) >>' > \"$pdf\"", true,
       cli::PdfOutcome::Kind::kFailed, "it is a symbolic link"},
  };
  const PathSetTo path(bin.string());
  const TmpdirSetTo tmpdir(tmp);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    WriteRenderer(renderer_path, c.script);
    const fs::path target = out / "report\x1b]0;x\x07 with spaces.pdf";
    const std::string target_shown = out.string() + "/report\\x1b]0;x\\x07 with spaces.pdf";
    if (c.symlink_target) {
      fs::create_symlink(out / "elsewhere.pdf", target);
    }
    const auto start = std::chrono::steady_clock::now();
    const cli::PdfOutcome outcome =
        cli::WritePdf(target, "<title>x</title><p>x</p>", std::chrono::seconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(outcome.kind, c.kind);
    if (c.kind == cli::PdfOutcome::Kind::kWritten) {
      std::ifstream file(target, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), printed);
      EXPECT_EQ(outcome.message, "");
    } else {
      EXPECT_EQ(outcome.message, "cannot write " + target_shown + ": " + c.message);
      EXPECT_EQ(fs::exists(fs::symlink_status(target)), c.symlink_target);
      EXPECT_EQ(fs::is_symlink(target), c.symlink_target);
      EXPECT_FALSE(fs::exists(out / "elsewhere.pdf"));
    }
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

// The renderer opens the page by a file URL with every byte but unreserved
// characters and '/' percent-encoded, so that a temporary folder named with
// '#', '?', '%' or a space is no fragment, query or escape; a PDF that
// does not carry the report's title (a folder's listing, say) is refused.
// The stand-in reads the URL as a browser does and prints what it names.
TEST_F(PlanReportFile, PdfIsPrintedFromTheReportPage) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  // A folder that the URL, cut at its '#', would name.
  fs::create_directories(dir_ / "tmp");
  const fs::path tmp = dir_ / "tmp#a?b%41 c";
  fs::create_directories(tmp);
  const std::string browser =
      "PATH=/usr/bin:/bin\n" + std::string(kFindArguments) +
      "path=$(printf '%s' \"${url#file://}\" | sed 's/[#?].*//; s/%23/#/g; s/%3F/?/g; "
      "s/%20/ /g; s/%25/%/g')\n"
      "if [ -d \"$path\" ]; then title=\"Index of $path\"\n"
      "else title=$(sed -n 's:.*<title>\\(.*\\)</title>.*:\\1:p' \"$path\") || exit 1; fi\n"
      "printf '%%PDF-1.4\\n<< /Title (%s) >>' \"$title\" > \"$pdf\"";
  struct {
    const char* name;
    std::string page;
    std::string written;  // the PDF
  } cases[] = {
      {"a report", "<title>Site: plan size</title><p>x</p>",
       "%PDF-1.4\n<< /Title (Site: plan size) >>"},
      {"another report", "<title>Gate 2</title><p>y</p>", "%PDF-1.4\n<< /Title (Gate 2) >>"},
  };
  const PathSetTo path(bin.string());
  const TmpdirSetTo tmpdir(tmp);
  WriteRenderer(bin / "chromium", browser);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / "report.pdf";
    fs::remove(target);
    const cli::PdfOutcome outcome = cli::WritePdf(target, c.page, std::chrono::seconds(10));
    EXPECT_EQ(outcome.kind, cli::PdfOutcome::Kind::kWritten) << outcome.message;
    std::ifstream file(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.written);
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

// A PDF is taken as printed from the page when one of its /Title strings,
// literal or hexadecimal, in ASCII or UTF-16BE, is the page's title as a
// browser reads it (character references read, white space and control
// characters collapsed).
TEST(PdfCarriesTitle, TitleStringsAsTheRendererWritesThem) {
  // clang-format off
  const struct { const char* name; std::string pdf; std::string html; bool carries; } cases[] = {
      {"a literal string", "%PDF-1.4\n<</Title (Warehouse: plan size) /Creator (x)>>",
       "<head><title>Warehouse: plan size</title></head>", true},
      {"escapes and an octal byte", "<</Title (a \\(b\\) \\\\ c\\041)>>",
       "<title>a (b) \\ c!</title>", true},
      {"balanced parentheses", "<</Title (a (b) c)>>", "<title>a (b) c</title>", true},
      {"UTF-16 with its byte order mark, as Chromium writes it",
       "<</Title <FEFF00430061006600E900200028006D00610069006E00290020005C00200070006C0061006E003A00200078>>>",
       "<title>Caf\xc3\xa9 (main) \\ plan: x</title>", true},
      {"a surrogate pair, in lower case", "<</Title <feff0061d83dde00>>>",
       "<title>a\xf0\x9f\x98\x80</title>", true},
      {"character references and spaces", "<</Title (A & B <C> \"d\")>>",
       "<title>\n  A &amp; B\n &lt;C&gt;  &quot;d&quot; </title>", true},
      {"control characters, as Chromium writes them",
       "<</Title <FEFF00630074006C0020005B0032004AFFFD007A>>>",
       std::string("<title>\x01" "ctl\x7f\x1b" "[2J\0z</title>", 26), true},
      {"the second of two titles", "<</Title (Outline)>> <</Title (Report)>>",
       "<title>Report</title>", true},
      {"a folder's listing", "<</Title (Index of /tmp/a/)>>", "<title>Report</title>", false},
      {"another title that starts alike", "<</Title (Report 2)>>", "<title>Report</title>", false},
      {"no title in the PDF", "%PDF-1.4 x", "<title>Report</title>", false},
      {"a string cut off", "<</Title (Report", "<title>Report</title>", false},
      {"a page without a title", "<</Title ()>>", "<p>x</p>", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(cli::PdfCarriesTitle(c.pdf, c.html), c.carries) << c.name;
  }
}

// Without a renderer on PATH: one message, status 2, nothing written (not
// even the HTML report given with it).
TEST_F(PlanReportFile, PdfWithoutARendererIsRefused) {
  fs::create_directory(dir_ / "empty");
  const PathSetTo empty((dir_ / "empty").string());
  const Outcome run = RunWith({"plan", "size", Example(), "--pdf", (dir_ / "r.pdf").string(),
                               "--html", (dir_ / "r.html").string()});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err,
            "dravelin-cli plan: --pdf: no PDF renderer found: install chromium (or "
            "chromium-browser) on PATH\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Files(), std::vector<fs::path>{"empty"});
}
#endif

// The project file named as the report, under its own name or another that
// reaches the same file: refused with status 2 before anything is written.
TEST_F(PlanReportFile, HtmlReportNamingTheProjectFileIsRefused) {
  const fs::path project = dir_ / "site.json";
  fs::copy_file(Example(), project);
  const fs::path via_dot = dir_ / "." / "site.json";
  for (const fs::path& report : {project, via_dot}) {
    SCOPED_TRACE(report.string());
    const Outcome run = RunWith({"plan", "size", project.string(), "--html", report.string()});
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_EQ(run.err, "dravelin-cli plan: " + report.string() +
                           ": the report would replace the project file\n");
    EXPECT_EQ(run.out, "");
    std::ifstream copy(project, std::ios::binary);
    std::ifstream original(Example(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}),
              std::string(std::istreambuf_iterator<char>(original), {}));
    EXPECT_EQ(Files(), std::vector<fs::path>{"site.json"});
  }
}

// No report may replace a recordings file of the run: named as it is, by
// another spelling, or through a symbolic link; the recordings stay whole.
TEST_F(PlanReportFile, ReportNamingARecordingsFileIsRefused) {
  const fs::path project = dir_ / "site.json";
  fs::copy_file(std::string(DRAVELIN_SOURCE_DIR) + "/docs/plan/examples/warehouse-recorded.json",
                project);
  const fs::path recordings = dir_ / "recordings.csv";
  fs::copy_file(std::string(DRAVELIN_SOURCE_DIR) + "/docs/plan/examples/warehouse-recordings.csv",
                recordings);
  // A symbolic link to the recordings, where the system makes them.
  const fs::path link = dir_ / "link.csv";
  std::error_code no_link;
  fs::create_symlink(recordings, link, no_link);
  const fs::path input = no_link ? recordings : link;
  const fs::path other = dir_ / "other.csv";
  fs::copy_file(recordings, other);
  const std::string before = [&] {
    std::ifstream in(recordings, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  std::vector<fs::path> reports = {recordings, dir_ / "." / "recordings.csv"};
  if (!no_link) {
    reports.push_back(link);
  }
  for (const char* option : {"--html", "--pdf"}) {
    for (const fs::path& report : reports) {
      SCOPED_TRACE(std::string(option) + " " + report.string());
      const Outcome run =
          RunWith({"plan", "check", project.string(), "--recordings", other.string(),
                   "--recordings", input.string(), option, report.string()});
      EXPECT_EQ(run.status, cli::kExitUsage);
      EXPECT_EQ(run.err, "dravelin-cli plan: " + report.string() +
                             ": the report would replace a recordings file\n");
      EXPECT_EQ(run.out, "");
      std::ifstream in(recordings, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
      EXPECT_EQ(fs::is_symlink(link), !no_link);
    }
  }
}

#ifndef _WIN32
// Recordings from a pipe are read as CSV without seeking back; an input
// without line ends is refused at its over-long first line, not read on.
TEST_F(PlanReportFile, RecordingsFromPipesAndEndlessInputs) {
  const std::string examples = std::string(DRAVELIN_SOURCE_DIR) + "/docs/plan/examples/";
  const fs::path fifo = dir_ / "fifo.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string csv = examples + "warehouse-recordings.csv";
  std::thread writer([&] {
    std::ifstream in(csv, std::ios::binary);
    std::ofstream out(fifo, std::ios::binary);
    out << in.rdbuf();
  });
  const Outcome piped = RunWith(
      {"plan", "check", examples + "warehouse-recorded.json", "--recordings", fifo.string()});
  writer.join();
  const Outcome plain =
      RunWith({"plan", "check", examples + "warehouse-recorded.json", "--recordings", csv});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, plain.out);

  const Outcome zero =
      RunWith({"plan", "check", examples + "warehouse-recorded.json", "--recordings", "/dev/zero"});
  EXPECT_EQ(zero.status, cli::kExitUsage);
  EXPECT_EQ(zero.err,
            "dravelin-cli plan: /dev/zero: the header: the line is longer than 1048576 bytes\n");
}
#endif

// `path` as the arguments name it: in UTF-8, on every system.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Each row: a plan command line, its status, its standard error, a number of
// its JSON answer's storage, and what its report folder holds afterwards.
TEST_F(PlanReportFile, OptionsAreReadAndRefusedAsEveryCommandReadsThem) {
  const fs::path project = dir_ / u8"Überwachung-café.json";
  fs::copy_file(Example(), project);
  const fs::path out = dir_ / "out";
  fs::create_directory(out);
  const std::string missingDir = Utf8(out / "none" / "report.html");
  const std::string report = Utf8(out / u8"Bericht-été.html");
  const std::vector<std::string> timeOn = {"plan", "time", Utf8(project)};
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;            // without "dravelin-cli plan: " and the line end
    const char* key = nullptr;  // a number of the JSON answer's "storage"
    double value = 0.0;         // and its value, exactly
    std::vector<fs::path> files = {};
  };
  // 1.5 TiB in bytes, as TB and as TiB.
  constexpr double kTiB = 1649267441664.0;
  std::vector<Case> cases = {
      {"--usable-tib in TiB, shown in TB", with(timeOn, {"--usable-tib", "1.5", "--json"}),
       cli::kExitOk, "", "usable_tb", kTiB / 1e12},
      {"--usable-tib in TiB, shown in TiB",
       with(timeOn, {"--usable-tib", "1.5", "--json", "--binary"}), cli::kExitOk, "", "usable_tib",
       1.5},
      {"--usable-tb in TB, shown in TiB",
       with(timeOn, {"--usable-tb", "1.5", "--binary", "--json"}), cli::kExitOk, "", "usable_tib",
       1.5e12 / 0x1p40},
      {"a project and a report named beyond ASCII",
       with(timeOn, {"--disks", "6", "--json", "--html", report}),
       cli::kExitOk,
       "",
       "usable_tb",
       22.8,
       {u8"Bericht-été.html"}},
      {"--json with --csv", with(timeOn, {"--disks", "6", "--json", "--csv"}), cli::kExitUsage,
       "give one of --json and --csv"},
      {"two storages", with(timeOn, {"--disks", "6", "--usable-tb", "3"}), cli::kExitUsage,
       "give one of --disks, --usable-tb and --usable-tib"},
      {"an option given twice", with(timeOn, {"--disks", "6", "--disks=7"}), cli::kExitUsage,
       "--disks given twice (\"6\" and \"7\")"},
      {"--disks 0", with(timeOn, {"--disks", "0"}), cli::kExitUsage,
       "--disks: \"0\" is not a whole number of disks more than 0"},
      {"--disks 2.5", with(timeOn, {"--disks", "2.5"}), cli::kExitUsage,
       "--disks: \"2.5\" is not a whole number of disks more than 0"},
      {"a flag given a value", with(timeOn, {"--disks", "6", "--json=yes"}), cli::kExitUsage,
       "--json takes no value"},
      {"a misspelt option", with(timeOn, {"--disk", "9"}), cli::kExitUsage,
       "--disk: unknown option; did you mean --disks?"},
      {"--html without its file name", with(timeOn, {"--disks", "6", "--html"}), cli::kExitUsage,
       "--html: needs a file name"},
      {"--date not in the calendar", with(timeOn, {"--disks", "6", "--date", "2026-02-29"}),
       cli::kExitUsage, "--date: \"2026-02-29\" is not a date as YYYY-MM-DD (such as 2026-03-31)"},
      {"--date in another form", with(timeOn, {"--disks", "6", "--date", "31/03/2026"}),
       cli::kExitUsage, "--date: \"31/03/2026\" is not a date as YYYY-MM-DD (such as 2026-03-31)"},
      {"--html - with --json", with(timeOn, {"--disks", "6", "--html", "-", "--json"}),
       cli::kExitUsage, "give one of --json, --csv and --html -"},
      {"--pdf to standard output", with(timeOn, {"--disks", "6", "--pdf", "-"}), cli::kExitUsage,
       "--pdf: needs a file name"},
      {"--pdf naming the project file", with(timeOn, {"--disks", "6", "--pdf", Utf8(project)}),
       cli::kExitUsage, Utf8(project) + ": the report would replace the project file"},
      {"--html into a missing folder", with(timeOn, {"--disks", "6", "--html", missingDir}),
       cli::kExitFailed, "cannot write " + missingDir + ": No such file or directory"},
      {"a project file that is missing",
       {"plan", "size", Utf8(dir_ / u8"nöpe.json"), "--html", report},
       cli::kExitUsage,
       Utf8(dir_ / u8"nöpe.json") + ": cannot open the file: No such file or directory"},
      {"a question without its storage",
       {"plan", "time", Utf8(project), "--html", report},
       cli::kExitUsage,
       "time needs the storage: give --disks, --usable-tb or --usable-tib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directory(out);
    const Outcome run = RunWith(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err.empty() ? "" : "dravelin-cli plan: " + c.err + "\n");
    if (c.status != cli::kExitOk) {
      EXPECT_EQ(run.out, "");
    }
    if (c.key != nullptr) {
      const nlohmann::json answer = nlohmann::json::parse(run.out);
      EXPECT_EQ(answer["storage"][c.key].get<double>(), c.value) << answer["storage"].dump();
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(out)) {
      files.push_back(entry.path().filename());
    }
    EXPECT_EQ(files, c.files);
  }
}

// Texts from outside (file names, keys and names in a project file) reach
// standard error and the answer with their control characters escaped, and
// the CSV answer starts no formula.
TEST_F(PlanReportFile, HostileTextsReachNoTerminalRaw) {
  const std::string hostile = "\x1b]0;PWNED\x07\x1b[2J";
  const std::string shown = "\\x1b]0;PWNED\\x07\\x1b[2J";
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return Utf8(dir_ / name);
  };
  const std::string project = R"({"format": 1, "name": "Site", "groups": [
    {"name": "NAME", "cameras": 2, "streams": [{"bitrate_kbps": 1000, "retention_days": 7}]}],
    "storage": {"disk_tb": 8, "raid": "raid6"}})";
  const auto named = [&](const std::string& name) {
    std::string text = project;
    text.replace(text.find("NAME"), 4, name);
    return text;
  };
  const std::string example = Example();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;  // in standard output
    std::string err;  // in standard error
  };
  std::vector<Case> cases = {
      {"a missing project file's name",
       {"plan", "size", Utf8(dir_) + "/" + hostile + ".json"},
       "",
       shown + ".json: "},
      {"a report's name",
       {"plan", "size", example, "--html", Utf8(dir_) + "/" + hostile + "/r.html"},
       "",
       "cannot write " + Utf8(dir_) + "/" + shown + "/r.html: "},
      {"an unknown key",
       {"plan", "size", write("key.json", R"({"format": 1, "\u001b]0;PWNED\u0007\u001b[2J": 1})")},
       "",
       ": " + shown + ": unknown key; did you mean"},
      {"a group name in the text answer",
       {"plan", "size", write("name.json", named(R"(\u001b]0;PWNED\u0007\u001b[2J)"))},
       "\n" + shown + "  1  ",
       ""},
      {"a forged line in the text answer",
       {"plan", "size", write("line.json", named(R"(Gate\nTotal  forged  999)"))},
       "\nGate\\x0aTotal  forged  999  1  ",
       ""},
      {"a formula in the CSV answer",
       {"plan", "size", write("formula.json", named(R"(=2+5)")), "--csv"},
       "\nstream,\"'=2+5\",1,2,continuous,",
       ""},
  };
#ifndef _WIN32
  // Windows allows no control character in a file's name.
  cases.push_back({"a batch file's name in a row's message",
                   {"batch", write("\x1b[2J.csv", "mode,days\nsizes,30\n")},
                   "",
                   "\\x1b[2J.csv:2: mode: "});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunWith(c.args);
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    for (const std::string* text : {&run.out, &run.err}) {
      EXPECT_EQ(text->find_first_of("\x1b\x07\r"), std::string::npos) << *text;
      EXPECT_EQ(text->find("\nTotal  forged"), std::string::npos) << *text;
    }
  }
}

// The same recordings as Unix seconds (as a recorder's database holds them)
// answer as their local times with their offset do once the site's zone is
// given, the report naming it; without it, their days are UTC days.
TEST(PlanTimeZone, UnixSecondsInTheSitesZoneAnswerAsTheLocalTimes) {
  if (!dravelin::plan::HasTimeZoneDatabase()) {
    GTEST_SKIP() << "this build has no time-zone database";
  }
  const std::string source = DRAVELIN_SOURCE_DIR;
  const std::string project = source + "/docs/plan/examples/warehouse-recorded.json";
  const std::string local = source + "/docs/plan/examples/warehouse-recordings.csv";
  const std::string unix_seconds =
      source + "/tests/cli/golden/data/plan/warehouse-recordings-unix.csv";
  const Outcome expected = RunWith({"plan", "check", project, "--recordings", local});
  const Outcome in_berlin = RunWith(
      {"plan", "check", project, "--recordings", unix_seconds, "--time-zone", "Europe/Berlin"});
  const Outcome in_utc = RunWith({"plan", "check", project, "--recordings", unix_seconds});
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_EQ(in_berlin.status, 0) << in_berlin.err;
  const std::string note = "Days and hours in Europe/Berlin.\n";
  const std::size_t at = in_berlin.out.find(note);
  ASSERT_NE(at, std::string::npos) << in_berlin.out;
  EXPECT_EQ(std::string(in_berlin.out).erase(at, note.size()), expected.out);
  EXPECT_NE(in_utc.out, expected.out);
  EXPECT_EQ(in_utc.out.find("Days and hours in"), std::string::npos);
}

// The site's time zone from the project file, and --time-zone over it: the
// report names the zone its days are in; an unknown zone in the file is
// refused with the file, the key and the name, status 2.
TEST_F(PlanReportFile, TimeZoneFromTheProjectOrTheCommandLine) {
  const std::string examples = std::string(DRAVELIN_SOURCE_DIR) + "/docs/plan/examples/";
  std::ifstream in(examples + "warehouse-recorded.json", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const auto with_zone = [&](const std::string& name, const std::string& zone) {
    const fs::path project = dir_ / name;
    std::ofstream(project, std::ios::binary)
        << "{\"time_zone\": \"" + zone + "\", " + text.substr(text.find('{') + 1);
    return project.string();
  };
  const std::string csv = examples + "warehouse-recordings.csv";
  const std::string known = with_zone("known.json", "+01:00");
  const Outcome from_file = RunWith({"plan", "check", known, "--recordings", csv});
  EXPECT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_NE(from_file.out.find("\nDays and hours in +01:00.\n"), std::string::npos)
      << from_file.out;
  const Outcome over = RunWith({"plan", "check", known, "--recordings", csv, "--time-zone", "UTC"});
  EXPECT_EQ(over.status, 0) << over.err;
  EXPECT_NE(over.out.find("\nDays and hours in UTC.\n"), std::string::npos) << over.out;

  const std::string unknown = with_zone("unknown.json", "Mars/Olympus_Mons");
  const Outcome refused = RunWith({"plan", "check", unknown, "--recordings", csv});
  EXPECT_EQ(refused.status, cli::kExitUsage);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "dravelin-cli plan: " + unknown + ": time_zone: \"Mars/Olympus_Mons\"" +
                             (dravelin::plan::HasTimeZoneDatabase()
                                  ? " is not a known time zone\n"
                                  : ": time zones by name need a build with a time-zone database "
                                    "(here only UTC and offsets such as +01:00)\n"));
}

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE

// `plan check --recordings` answers the same from a generated CSV file and
// from the same rows in a recorder's database: the median, the band, the
// date the target is missed, and the duplicates left out.
TEST_F(PlanReportFile, GeneratedRecordingsAnswerAlikeFromCsvAndDatabase) {
  namespace gen = dravelin::plan::testing;
  gen::GeneratorOptions o;
  o.cameras = 3;
  o.days = 16;
  o.duplicate_chance = 0.02;
  o.step_day = 9;
  const fs::path csv = dir_ / "recordings.csv";
  const fs::path db = dir_ / "frigate.db";
  std::ofstream(csv, std::ios::binary) << gen::GenerateRecordingsCsv(o);
  // The database's rows name their stream as the CSV's do.
  ASSERT_EQ(gen::WriteGeneratedFrigateDatabase(db, o, nullptr, true), "");
  // Planned at less than the cameras record, so that the target is missed.
  const fs::path project = dir_ / "site.json";
  std::ofstream(project, std::ios::binary)
      << R"({"format": 1, "name": "Generated", "groups": [{"name": "Cams", "cameras": 3,)"
         R"( "camera_match": "cam*", "streams": [{"bitrate_kbps": 2500, "retention_days": 20}]}],)"
         R"( "storage": {"disk_tb": 1, "raid": "none"}})";
  const Outcome from_csv =
      RunWith({"plan", "check", project.string(), "--recordings", csv.string()});
  const Outcome from_db = RunWith({"plan", "check", project.string(), "--recordings", db.string()});
  EXPECT_EQ(from_csv.status, 0) << from_csv.err;
  EXPECT_EQ(from_db.status, 0) << from_db.err;
  EXPECT_EQ(from_csv.out, from_db.out);
  for (const char* text : {"Kept, median (days)", "Kept, P90 (days)", "Kept, P95 (days)",
                           "Short: at the measured rates the oldest recordings kept are younger "
                           "than a target from 2026-",
                           "Cams: a lasting change of +"}) {
    EXPECT_NE(from_db.out.find(text), std::string::npos) << text << "\n" << from_db.out;
  }
}

#endif

}  // namespace
