#include <string>
#include <vector>

#include "report/html_parts.h"
#include "report/model.h"
#include "report/report.h"

namespace dravelin::report {

namespace html {

Rounder::Rounder(const plan::Plan& plan) {
  // The group names a number of the notes could be taken from: those with
  // a decimal number in them (few or none, so that rounding stays quick).
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (const plan::GroupResult& g : plan.groups) {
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
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  const auto number = [&text](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) {
    return false;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string HtmlReport(const plan::Plan& plan, const ReportOptions& options,
                       std::string_view date_given) {
  const SizeUnits u = UnitsOf(options);
  const html::Rounder rounded(plan);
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
