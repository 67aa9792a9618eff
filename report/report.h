// The reports of a plan: a readable text table, one JSON object, CSV rows,
// and a self-contained printable HTML page. Sizes are SI (GB = 10^9 bytes,
// TB = 10^12 bytes) unless `binary` asks for GiB and TiB; bitrates are
// always SI (kbps = 1000 bit/s, Mbps = 10^6 bit/s). Every heading names its
// unit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plan/plan.h"
#include "plan/result.h"

namespace dravelin::report {

struct ReportOptions {
  bool binary = false;  // GiB and TiB instead of GB and TB
};

// Whether `text` is a date of the Gregorian calendar as YYYY-MM-DD, the
// year 1 to 9999.
bool IsReportDate(std::string_view text);

// A table of the streams, the groups and the total, then the storage and
// the assumptions; numbers to 6 significant digits. Texts from the project
// file (its name, group names, resolutions) are shown as text::Escaped
// shows them, so that no control character reaches a terminal.
std::string TextReport(const plan::Plan& plan, const ReportOptions& options = {});

// One JSON object (with a final newline) whose numbers read back exactly
// (the shortest text that reads back to the same double).
std::string JsonReport(const plan::Plan& plan, const ReportOptions& options = {});

// A refusal as one JSON object (with a final newline): {"error": {"kind",
// "message", "file", "line", "column", "path", "rule", "limit"}}, kind the
// key of the error's kind (plan::KeyOf), message its whole text, and of
// the other parts (plan/result.h) only those the error has.
std::string JsonError(const plan::Error& error);

// A header row, then a row for each stream, each group and the total (the
// column "row" says which); numbers read back exactly, texts (group names,
// recordings) as text::AppendCsvText writes them, so that a spreadsheet
// reads no formula from a name.
std::string CsvReport(const plan::Plan& plan, const ReportOptions& options = {});

// A self-contained HTML page (no outside resources) to hand to a customer:
// a title block (the project's name, its details from the project file and
// the date), a summary in words, the tables (the streams with each camera's
// resolution, frame rate and codec, the groups and the total; the storage; the path's
// sections), inline SVG charts with titles and legends of the storage and
// the bandwidth (average and peak) by group, and the assumptions in words
// with their sources as numbered notes; a print stylesheet for A4 and
// Letter. Numbers for people: 3 significant figures (RoundedForPeople),
// percentages to one decimal, counts whole. With more than
// kMaxChartedGroups groups, the charts draw the kMaxChartedGroups that store
// the most, in the plan's order, and a line above them says so. `date` is
// the report's date as YYYY-MM-DD (IsReportDate); empty, or not a date:
// today's local date.
inline constexpr std::size_t kMaxChartedGroups = 50;
std::string HtmlReport(const plan::Plan& plan, const ReportOptions& options = {},
                       std::string_view date = {});

// Writes `content` to a new file beside `path` (a short hidden name, so a
// long `path` still fits the system's name limit), flushes it to the disk,
// then renames it to `path`, so that `path` is either untouched or complete.
// `path` must be a regular file with a single link, or not exist: a symbolic
// link, a directory, a device, a FIFO, a socket or a file with other hard
// links is refused and left alone. A replaced file keeps its mode (on POSIX,
// and as root its owner and group too, best effort); a new one gets 0666 less
// the umask. The error names `path` (in UTF-8) and the reason (the system's,
// or why the target is refused), never the temporary file; nothing is left
// behind on failure.
std::optional<plan::Error> WriteFileAtomically(const std::filesystem::path& path,
                                               std::string_view content);

}  // namespace dravelin::report
