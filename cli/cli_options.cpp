/*
 * Turns the arguments of the calculation, batch and plan commands into an Options or PlanOptions,
 * and prints the help of the calculation and batch commands. Each parser builds a list of rules
 * whose readers hold references to the caller's options, hands it to ReadCommandLine, which runs
 * those readers, and then checks what a single value cannot show, such as options that exclude
 * each other. The batch flag and the scenario's mode must be set beforehand, since they choose the
 * rules and the help text. Errors come back as text, empty on success, and the options may already
 * be partly filled when an error is returned.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "cli/cli_text.h"
#include "plan/ask.h"
#include "plan/names.h"
#include "plan/time_zone.h"
#include "plan/typed.h"
#include "report/report.h"

namespace cli {

namespace {

// Stops in the middle of the option list, because WriteHelp continues that list with kDisksHelp
// and the --json line. The last entry therefore has to end with a newline and no blank line; the
// same goes for the other two mode texts.
constexpr std::string_view kSizeHelp =
    R"(Usage: dravelin-cli size --bitrate KBPS (--days N | --hours N | --minutes N)
                         [--channels N] [--disks LIST] [--decimal] [--json]

Calculates the record size that the channels need at the bitrate for the
record time, and how many disks that size fills.

Options:
  --bitrate KBPS   bitrate of one channel, in Kbps
  --channels N     number of channels (default 1); a fraction such as 2.5
                   is taken as it is, as the window takes it
  --days N         record time in days,
  --hours N          or in hours,
  --minutes N        or in minutes: give one of the three
)";

constexpr std::string_view kTimeHelp =
    R"(Usage: dravelin-cli time (--gb N | --mb N) --bitrate KBPS
                         [--channels N] [--disks LIST] [--decimal] [--json]

Calculates how long the record size lasts for the channels at the bitrate, in
days, hours and minutes, and how many disks that size fills.

Options:
  --gb N           record size in GB (1 GB = 1024 MB),
  --mb N             or in MB: give one of the two
  --bitrate KBPS   bitrate of one channel, in Kbps
  --channels N     number of channels (default 1); a fraction such as 2.5
                   is taken as it is, as the window takes it
)";

constexpr std::string_view kBitrateHelp =
    R"(Usage: dravelin-cli bitrate (--gb N | --mb N) (--days N | --hours N | --minutes N)
                            [--channels N] [--disks LIST] [--decimal] [--json]

Calculates the bitrate of one channel that fits the channels into the record
size for the record time, and how many disks that size fills.

Options:
  --gb N           record size in GB (1 GB = 1024 MB),
  --mb N             or in MB: give one of the two
  --days N         record time in days,
  --hours N          or in hours,
  --minutes N        or in minutes: give one of the three
  --channels N     number of channels (default 1); a fraction such as 2.5
                   is taken as it is, as the window takes it
)";

// Ends right after "Options:" since the quantities are columns here, not options, so the list
// starts with the entries of kDisksHelp.
constexpr std::string_view kBatchHelp =
    R"(Usage: dravelin-cli batch FILE [--disks LIST] [--decimal] [--json]

Answers the scenarios of a CSV file (FILE, or - for standard input), one per
row, and writes a CSV of the results to standard output.

The first line names the columns, in any case and order: mode, any of
bitrate, channels, days, hours, minutes, gb and mb, and optionally name (or
label), which is carried into the output. Cells are separated by commas, or
by semicolons when the first line has semicolons and no comma. Each row gives
a mode (size, time or bitrate) and the quantities that mode needs, as the
command of that name takes them; an empty cell gives nothing. Cells may be
quoted; spaces around them are dropped. Lines may end in LF, CRLF or CR;
empty lines are ignored.

The output has the columns line, name (when the file has one), mode,
bitrate, channels, days, hours, minutes, gb, mb, one disks_<capacity>gb
column per disk capacity, and error. A row that cannot be answered is
reported on standard error with its line number, and in the output with its
cells as given and its error; the other rows go on, and the exit status is 1.

Options:
)";

// The factor of 1000 between TB and GB is the one ReadDiskList multiplies by, so the two must
// change together. It differs from the record size, where 1 GB is 1024 MB.
constexpr std::string_view kDisksHelp =
    R"(  --disks LIST     count disks of these capacities instead of
                   160,250,320,400,500,750,1000: in GB, or in TB with a TB
                   suffix (1 TB = 1000 GB), separated by commas, each once:
                   "2000,4000" or "2TB, 4TB"
  --decimal        count a GB of disk capacity as 10^9 bytes, as disks are
                   sold, instead of the window's 1024 MB
)";

// The raw string opens with a line break, which puts an empty line between the option list and
// this paragraph.
constexpr std::string_view kNumbersHelp =
    R"(
Numbers are written as 512, 91.3, .5 or 1e3: no minus sign, no spaces,
nothing after the number. Each is rounded to single precision, as the window
rounds a typed value, and the answers are shown as the window shows them.
The units are the window's: 1 Kbps = 1024 bit/s, 1 MB = 1024 x 1024 bytes,
1 GB = 1024 MB.
)";

// The help of each mode's command, indexed by CalcMode.
constexpr std::string_view kModeHelp[] = {kSizeHelp, kTimeHelp, kBitrateHelp};

using dravelin::text::Trimmed;

// Whether `text` ends with `suffix`, ignoring the case of ASCII letters.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // Without this check the subtraction below would wrap around for a short text such as "5", and
  // substr would throw std::out_of_range.
  if (text.size() < suffix.size()) {
    return false;
  }
  const std::string_view end = text.substr(text.size() - suffix.size());
  // Both ranges have the same length here, as this form of std::equal needs. The casts matter
  // because std::tolower is undefined for negative values, which a char holding a UTF-8 byte may
  // have.
  return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

namespace plan = dravelin::plan;

// Reads a usable size, `text` in units of `unit` bytes, into `bytes`.
std::string ReadUsableSize(std::string_view name, const std::string& text, double unit,
                           std::optional<double>& bytes) {
  const plan::TypedNumber size = plan::ReadUsableSize(text, unit);
  // A size out of range gets the planner's own wording, while text that is no proper number gets
  // the wording shared with the other number options, through ProblemOf. `bytes` is written on
  // success alone. Leaving out a default lets a compiler that checks enum switches point out a new
  // TypedProblem.
  switch (size.problem) {
    case plan::TypedProblem::kNone:
      bytes = size.value;
      return {};
    case plan::TypedProblem::kTooSmall:
    case plan::TypedProblem::kTooLarge:
      return std::string(name) + ": " + plan::UsableSizeError(text, size.problem);
    case plan::TypedProblem::kNotANumber:
    case plan::TypedProblem::kTooLong:
    case plan::TypedProblem::kNegative:
      break;
  }
  return DescribeProblem(name, text, ProblemOf(size.problem));
}

}  // namespace

// Batch is tested first because the mode in options.scenario says nothing about a batch, where
// each row brings its own.
std::string_view CommandName(const Options& options) {
  return options.batch ? "batch" : ModeName(options.scenario.mode);
}

void WriteHelp(std::ostream& out, const Options& options) {
  // The index is not checked, so a new CalcMode needs its text in kModeHelp at the matching
  // position.
  out << (options.batch ? kBatchHelp : kModeHelp[static_cast<std::size_t>(options.scenario.mode)]);
  out << kDisksHelp;
  if (options.batch) {
    out << "  --json           write one JSON object per row instead of CSV\n";
  } else {
    out << "  --json           print one JSON object instead of the table\n";
  }
  out << "  --help           show this help\n" << kNumbersHelp;
}

// Expects the command word in args[0], so `args` must not be empty. The rules are built first,
// then ReadCommandLine fills `options` through the readers, and last come the checks that need the
// complete command line.
std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  CommandRules rules;
  rules.command = CommandName(options);
  // Batch takes its file as the one plain argument. A calculation takes none, so a stray "4" is
  // refused by ReadCommandLine.
  rules.arguments = options.batch ? 1 : 0;
  if (!options.batch) {
    // Rules are read in list order, so when several values are bad, the quantities are reported in
    // enum order and before --disks, whatever order they were typed in.
    for (int i = 0; i < kQuantityCount; ++i) {
      // The reader below runs after this loop has ended, so it must capture `q` by value;
      // `options` belongs to the caller and can be held by reference.
      const auto q = static_cast<Quantity>(i);
      rules.options.push_back(
          ValueOption(NameOf(q, Naming::Option), "a number",
                      [&options, q](std::string_view name, const std::string& text) {
                        const NumberReading reading = ReadNumber(text);
                        if (reading.problem != NumberProblem::None) {
                          return DescribeProblem(name, text, reading.problem);
                        }
                        // Keeps the text as typed beside the rounded number, as ReadRow does for a
                        // batch cell.
                        options.scenario.Arg(q) = Argument{text, reading.value};
                        return std::string();
                      }));
    }
  }
  rules.options.push_back(ValueOption("--disks", "a list of disk capacities",
                                      [&options](std::string_view name, const std::string& text) {
                                        return ReadDiskList(text, name, options.disks);
                                      }));
  // A flag rule can set just a bool, so the choice is held here and turned into a GbConvention
  // once the command line has been accepted.
  bool decimal = false;
  rules.options.push_back(Flag("--decimal", decimal));
  // ReadCommandLine assigns a flag whether or not it was given, so an earlier value of
  // options.json is overwritten with false when --json is absent.
  rules.options.push_back(Flag("--json", options.json));
  if (options.batch) {
    // Called with an option that starts with "--" and is cut at any "=", so substr(2) stays in
    // range: "--bitrate=512" arrives as "--bitrate" and is looked up as "bitrate". An empty result
    // leaves the option to be refused as unknown.
    rules.refuse = [](std::string_view option) {
      return QuantityNamed(option.substr(2))
                 ? std::string(option) + " does not apply to batch: give it as a column of the file"
                 : std::string();
    };
  }
  std::vector<std::string> files;
  // The readers run inside this call, while `decimal` and `files` are still alive. The first
  // element, the command word, is skipped.
  if (std::string error =
          ReadCommandLine(std::vector<std::string>(args.begin() + 1, args.end()), rules, files);
      !error.empty()) {
    return error;
  }
  options.disks.convention = decimal ? GbConvention::Decimal : GbConvention::Binary;

  // The quantities were each read alone; this checks them together against the mode. A batch has
  // no quantities yet, and ReadRow makes the same check for each row with column names in its
  // messages.
  if (!options.batch) {
    return CheckScenario(options.scenario, Naming::Option);
  }
  if (files.empty()) {
    return "the scenario file is missing: give FILE, or - for standard input";
  }
  // One file at most can be here, as a second argument was refused through rules.arguments. The
  // name is not opened or checked at this point; "-" is recognised by RunBatch.
  options.file = files[0];
  return {};
}

namespace {

// Appends to `rules` those of --disks, --usable-tb and --usable-tib, which
// read into options.storage and count each one given in `storage_given`.
void AddStorageOptionRules(std::vector<OptionRule>& rules, PlanOptions& options,
                           int& storage_given) {
  // Makes a reader for one unit: 1e12 bytes for TB, 2^40 (1,099,511,627,776) bytes for TiB. The
  // readers outlive this function, but the references they hold are to objects of the caller,
  // which must last until ReadCommandLine returns; `unit` is copied because it ends with the call.
  auto usable = [&options, &storage_given](double unit) {
    return [&options, &storage_given, unit](std::string_view name, const std::string& text) {
      // Both usable-size options write the same usable_bytes, so that field could not show that
      // both were given. The count does.
      ++storage_given;
      return ReadUsableSize(name, text, unit, options.storage.usable_bytes);
    };
  };
  rules.insert(
      rules.end(),
      {
          ValueOption("--disks", "a number of disks",
                      [&options, &storage_given](std::string_view name, const std::string& text) {
                        ++storage_given;
                        const plan::Expected<std::int64_t> count = plan::ReadDiskCount(text);
                        if (!count) {
                          return std::string(name) + ": " + count.error().message;
                        }
                        options.storage.disks = *count;
                        return std::string();
                      }),
          ValueOption("--usable-tb", "a size in TB", usable(1e12)),
          ValueOption("--usable-tib", "a size in TiB", usable(0x1p40)),
      });
}

// Appends to `rules` those of the answer's form and the reports: --json and
// --csv, which set `json` and `csv`, then --html, --pdf, --date, --binary
// and --strict.
void AddReportOptionRules(std::vector<OptionRule>& rules, PlanOptions& options, bool& json,
                          bool& csv) {
  // --json and --csv go to the caller's variables, not to `options`, so that CheckOneOfEach can
  // refuse the pair before either is stored.
  rules.insert(rules.end(),
               {
                   Flag("--json", json),
                   Flag("--csv", csv),
                   ValueOption("--html", "a file name",
                               [&options](std::string_view name, const std::string& text) {
                                 // "--html=" reaches the reader as empty text, so a missing name
                                 // has to be caught here. "-" passes, and CheckOneOfEach then
                                 // treats it as competing with --json and --csv.
                                 if (text.empty()) {
                                   return std::string(name) + ": needs a file name";
                                 }
                                 options.html = text;
                                 return std::string();
                               }),
                   ValueOption("--pdf", "a file name",
                               [&options](std::string_view name, const std::string& text) {
                                 // Unlike --html, a PDF cannot be sent to "-".
                                 if (text.empty() || text == "-") {
                                   return std::string(name) + ": needs a file name";
                                 }
                                 options.pdf = text;
                                 return std::string();
                               }),
                   ValueOption("--date", "a date",
                               [&options](std::string_view name, const std::string& text) {
                                 if (!dravelin::report::IsReportDate(text)) {
                                   return std::string(name) + ": " + Quoted(text) +
                                          " is not a date as YYYY-MM-DD (such as 2026-03-31)";
                                 }
                                 options.date = text;
                                 return std::string();
                               }),
                   Flag("--binary", options.binary),
                   Flag("--strict", options.strict),
               });
}

// Appends to `rules` those of the options that only some questions take:
// --confidence, --recordings, --skip-bad-rows and --time-zone.
void AddQuestionOptionRules(std::vector<OptionRule>& rules, PlanOptions& options) {
  rules.insert(
      rules.end(),
      {
          ValueOption("--confidence", "a percentage",
                      [&options](std::string_view name, const std::string& text) {
                        const plan::Expected<double> percent = plan::ReadConfidence(text);
                        if (!percent) {
                          return std::string(name) + ": " + percent.error().message;
                        }
                        options.confidence = *percent;
                        return std::string();
                      }),
          RepeatableOption("--recordings", "a recordings file",
                           [&options](std::string_view name, const std::string& text) {
                             if (text.empty()) {
                               return std::string(name) + ": needs a file name";
                             }
                             // Runs once for each use of the option, so the files stay in the
                             // order of the command line.
                             options.recordings.push_back(text);
                             return std::string();
                           }),
          Flag("--skip-bad-rows", options.skip_bad_rows),
          ValueOption("--time-zone", "a time zone",
                      [&options](std::string_view name, const std::string& text) {
                        if (!plan::IsTimeZoneName(text)) {
                          return std::string(name) + ": " + Quoted(text) +
                                 " is not a time zone (an IANA name such as Europe/Berlin, UTC, or "
                                 "an offset such as +01:00)";
                        }
                        options.time_zone = text;
                        return std::string();
                      }),
      });
}

// Reads the arguments that are not options, the question then the project
// file, into `options`. Returns a one-line error message, or an empty
// string.
std::string ReadQuestionAndFile(const std::vector<std::string>& arguments, PlanOptions& options) {
  // ReadCommandLine has already refused a third argument, so only missing ones need a check here.
  // The question is judged first: with an unknown question and no file, the question is what gets
  // reported.
  if (arguments.empty()) {
    return "the question is missing: give " + plan::KeyList<plan::Question>("or", false) +
           ", then the project file";
  }
  const std::optional<plan::Question> question = plan::FromKey<plan::Question>(arguments[0]);
  if (!question) {
    return "unknown question " + Quoted(arguments[0]) + "; the questions are " +
           plan::KeyList<plan::Question>("and", false);
  }
  options.question = *question;
  if (arguments.size() < 2) {
    return "the project file is missing";
  }
  options.file = arguments[1];
  return {};
}

// Refuses more than one storage, or more than one of --json, --csv and
// --html -. Returns a one-line error message, or an empty string.
std::string CheckOneOfEach(int storage_given, bool json, bool csv, const PlanOptions& options) {
  // ReadCommandLine runs the reader of such an option once and refuses a second use itself, so a
  // count above one means different options: "--disks 8 --usable-tb 10" counts 2. A count of zero
  // passes.
  if (storage_given > 1) {
    return "give one of --disks, --usable-tb and --usable-tib";
  }
  if (json && csv) {
    return "give one of --json and --csv";
  }
  // --html with a file name may accompany --json or --csv; "-" is the value that conflicts with
  // them.
  if ((json || csv) && options.html == "-") {
    return "give one of --json, --csv and --html -";
  }
  return {};
}

// Refuses an option that the question, or the absence of --recordings,
// leaves without use. Returns a one-line error message, or an empty string.
std::string CheckQuestionOptions(const PlanOptions& options) {
  // The order matters: once this has passed, having recordings implies the question is check, so
  // the next two tests need to look for recordings alone.
  if (!options.recordings.empty() && options.question != plan::Question::kCheck) {
    return "--recordings is for check";
  }
  if (options.skip_bad_rows && options.recordings.empty()) {
    return "--skip-bad-rows is for --recordings";
  }
  if (options.time_zone && options.recordings.empty()) {
    return "--time-zone is for --recordings";
  }
  if (options.confidence && options.question != plan::Question::kSize) {
    return "--confidence is for size";
  }
  return {};
}

}  // namespace

// Takes the arguments after the command word, whereas ParseOptions expects that word in front. The
// steps run in a fixed order because CheckQuestionOptions relies on the question that
// ReadQuestionAndFile stores, and CheckOneOfEach on the values and the count that the readers
// leave.
std::string ParsePlanOptions(const std::vector<std::string>& args, PlanOptions& options) {
  int storage_given = 0;  // how many of --disks, --usable-tb and --usable-tib
  bool json = false;
  bool csv = false;
  CommandRules rules;
  rules.command = "plan";
  rules.arguments = 2;
  // The order of these three calls is the order in which values are read, so a bad --disks is
  // reported before a bad --date or --confidence.
  AddStorageOptionRules(rules.options, options, storage_given);
  AddReportOptionRules(rules.options, options, json, csv);
  AddQuestionOptionRules(rules.options, options);
  std::vector<std::string> arguments;
  if (std::string error = ReadCommandLine(args, rules, arguments); !error.empty()) {
    return error;
  }
  if (std::string error = ReadQuestionAndFile(arguments, options); !error.empty()) {
    return error;
  }
  if (std::string error = CheckOneOfEach(storage_given, json, csv, options); !error.empty()) {
    return error;
  }
  options.json = json;
  options.csv = csv;
  return CheckQuestionOptions(options);
}

// Splits the list at commas and turns each item into a capacity in GB: "2000, 4TB" gives 2000 and
// 4000. The result replaces disks.capacitiesGB at the very end, so a refused list leaves the
// earlier capacities in place.
std::string ReadDiskList(std::string_view list, std::string_view name, DiskSet& disks) {
  std::vector<float> capacities;
  // Runs parallel to `capacities`: the item at an index is the text that gave the capacity there.
  // The views point into `list`.
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    // The last item has no comma after it and runs to the end of the list. An empty item, as after
    // a trailing comma, is not skipped but goes on to ReadNumber like the others.
    const std::string_view item = Trimmed(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    const bool terabytes = EndsWithNoCase(item, "TB");
    // Both suffixes are two bytes long, so one cut serves for either, and the second trim allows
    // "2 TB". A GB suffix is dropped without scaling, since GB is the unit stored.
    const std::string_view number =
        terabytes || EndsWithNoCase(item, "GB") ? Trimmed(item.substr(0, item.size() - 2)) : item;
    NumberReading reading = ReadNumber(number);
    // Converts the text again because reading.value is already rounded to single precision.
    // ReadNumber has accepted the text by now, and the copy into a std::string supplies the
    // terminating null that strtod needs and a string_view lacks.
    if (reading.problem == NumberProblem::None && terabytes) {
      // The number of TB, read to double precision, times 1000, rounded once
      // to single precision.
      reading.value =
          static_cast<float>(std::strtod(std::string(number).c_str(), nullptr) * 1000.0);
      // A number that fits single precision can outgrow it when scaled: 1e36 TB is 1e39 GB, above
      // the largest float of about 3.4e38.
      if (!std::isfinite(reading.value)) {
        reading.problem = NumberProblem::NotFinite;
      }
    }
    if (reading.problem != NumberProblem::None) {
      // Names the whole item, suffix included, so that the message shows what was typed.
      return DescribeProblem(name, item, reading.problem);
    }
    if (reading.value == 0.0f) {
      return std::string(name) + ": " + Quoted(item) + " is zero; a disk capacity must be positive";
    }
    // Exact comparison suits values already rounded to single precision: "2TB" and "2000" both
    // give 2000, and "16777216" and "16777217" round to the same float, so either pair counts as a
    // duplicate.
    const auto same = std::find(capacities.begin(), capacities.end(), reading.value);
    if (same != capacities.end()) {
      // The position in `capacities` finds the earlier text, so "2TB,2TB" is reported as given
      // twice, while "2000,2TB" names both spellings as the same capacity.
      const std::string_view first = items[static_cast<std::size_t>(same - capacities.begin())];
      return std::string(name) + ": " +
             (first == item ? Quoted(item) + " given twice"
                            : Quoted(first) + " and " + Quoted(item) + " are the same capacity") +
             "; give each capacity once";
    }
    capacities.push_back(reading.value);
    items.push_back(item);
    // Tested after the item is handled, so a list without a comma still yields its single item and
    // the last item is not lost.
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  disks.capacitiesGB = std::move(capacities);
  return {};
}

}  // namespace cli
