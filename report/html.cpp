/*
 * Builds the HTML report by joining the markup that each section function returns, in page order,
 * and wrapping the page around it last. The measured section marks the cell shades it uses in
 * `shades`, so it has to run before Page, which takes them.
 */
#include <string>
#include <vector>

#include "report/html_parts.h"
#include "report/model.h"
#include "report/report.h"
#include "text/dates.h"

namespace dravelin::report {

namespace html {

Rounder::Rounder(const plan::Plan& plan) {
  // The group names a number of the notes could be taken from: those with
  // a decimal number in them (few or none, so that rounding stays quick).
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (const plan::GroupResult& g : plan.groups) {
    // Starting at 1 and stopping before the last character leaves a neighbour on both sides of the
    // dot: "Hall 2.5" is kept, "v.2" is not.
    for (std::size_t i = 1; i + 1 < g.name.size(); ++i) {
      if (g.name[i] == '.' && digit(g.name[i - 1]) && digit(g.name[i + 1])) {
        names_.push_back(g.name);
        break;
      }
    }
  }
}

std::string Rounder::operator()(std::string_view text) const {
  return RoundedForPeople(text, names_);
}

}  // namespace html

bool IsReportDate(std::string_view text) {
  return text::ReadDayText(text).has_value();
}

std::string HtmlReport(const plan::Plan& plan, const ReportOptions& options,
                       std::string_view date_given) {
  const SizeUnits u = UnitsOf(options);
  const html::Rounder rounded(plan);
  // A date that does not read as a day gives way to today's, without an error.
  const std::string date = IsReportDate(date_given) ? std::string(date_given) : html::Today();
  html::Shades shades{};
  std::string body = html::TitleBlock(plan, date);
  body += html::SummarySection(plan, u);
  body += html::StreamsSection(plan, u, rounded);
  body += html::StorageSection(plan, u, rounded);
  body += html::PathSectionsPart(plan, u, rounded);
  body += html::MeasuredSection(plan, u, shades);
  body += html::ChartsSection(plan, u);
  body += html::AssumptionsSection(plan);
  body += "<p class=\"units\">" + html::Escape(UnitsLine(options)) + ".</p>\n";
  return html::Page(plan, body, shades);
}

}  // namespace dravelin::report
