// The parts of the HTML report (report.h: HtmlReport), each a piece of the
// page's body in the order the page shows them, and the page around them.
// Inside the report library only.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan.h"
#include "report/model.h"
#include "report/report.h"

namespace dravelin::report::html {

// `text` with &, <, > and " as character references.
std::string Escape(std::string_view text);

// Appends each of `parts` to `out`.
template <class... Parts>
void Append(std::string& out, const Parts&... parts) {
  (out += ... += parts);
}

// The shades of the heat maps: a cell of shade n (0 to 100, its percent of
// the highest hour) has the class "sn", which the page's style colours;
// `shades[n]` is set for each shade drawn.
using Shades = std::array<bool, 101>;

// Rounds the numbers of a line of words for people (RoundedForPeople),
// leaving whole the group names that hold a decimal number.
class Rounder {
 public:
  explicit Rounder(const plan::Plan& plan);
  std::string operator()(std::string_view text) const;

 private:
  std::vector<std::string> names_;
};

// Today's local date as YYYY-MM-DD.
std::string Today();

// The title block: the project, the question, the details and `date`
// (YYYY-MM-DD, a valid date).
std::string TitleBlock(const plan::Plan& plan, std::string_view date);

// The plan in one sentence, in the words a customer reads.
std::string SummarySection(const plan::Plan& plan, const SizeUnits& units);

// The streams, the groups and the total, in a table.
std::string StreamsSection(const plan::Plan& plan, const SizeUnits& units, const Rounder& rounded);

// The storage summary, in a table.
std::string StorageSection(const plan::Plan& plan, const SizeUnits& units, const Rounder& rounded);

// The path from camera to disk: each of PathSections as a table and notes,
// or as a list where it has no table.
std::string PathSectionsPart(const plan::Plan& plan, const SizeUnits& units,
                             const Rounder& rounded);

// With a forecast, each charted group's bytes per day and its bitrate by
// hour of the week; setting the shades drawn. Empty without one.
std::string MeasuredSection(const plan::Plan& plan, const SizeUnits& units, Shades& shades);

// The charts of the groups' storage and bandwidth.
std::string ChartsSection(const plan::Plan& plan, const SizeUnits& units);

// The assumptions in plain words and the sources they cite, numbered in
// the order first cited.
std::string AssumptionsSection(const plan::Plan& plan);

// The whole page: its head (title, style with the colours of `shades`, and
// a policy that admits that style alone), then `body`, then the page's end.
std::string Page(const plan::Plan& plan, const std::string& body, const Shades& shades);

}  // namespace dravelin::report::html
