/*
 * Builds the outer page of the HTML report and its title block, with the escaping and the date
 * text they need. Page takes a body that is already markup, together with the shades its heat maps
 * used, so the body has to be built before Page is called. Page first completes the style text,
 * then takes its digest, then writes that same text into the head, and the browser applies the
 * style only if the two agree. No state is kept between calls.
 */
#include <ctime>
#include <string>
#include <utility>

#include "report/html_parts.h"
#include "report/sha256.h"
#include "text/dates.h"

namespace dravelin::report::html {

using namespace plan;

namespace {

// The class names here must match those the section builders write; a mismatch raises no error,
// the element just loses its look. Style attributes in the body would be refused by the policy
// Page writes, so looks have to come from these rules. In print, table heads repeat on each sheet
// and rows and figures are kept from splitting.
constexpr const char* kStyle =
    "body{font-family:system-ui,\"Segoe UI\",Roboto,Helvetica,Arial,sans-serif;margin:2em auto;"
    "max-width:62rem;padding:0 1em;color:#111;line-height:1.4}\n"
    "header.title{border-bottom:2px solid #2f6db5;margin-bottom:1em}\n"
    "header.title h1{margin:0 0 .2em}\n"
    "header.title p.question{margin:0 0 .6em;color:#444}\n"
    "dl.details{display:grid;grid-template-columns:max-content 1fr;gap:.1em 1em;margin:0 0 .8em}\n"
    "dl.details dt{font-weight:bold}\n"
    "dl.details dd{margin:0}\n"
    "p.notes{white-space:pre-line;margin:0 0 .8em}\n"
    "p.summary{font-size:1.15em;background:#eef3fa;border-left:4px solid #2f6db5;"
    "padding:.6em .8em}\n"
    "table{border-collapse:collapse;margin:.5em 0 1em;font-size:.9em}\n"
    "table.wide{font-size:.8em}\n"
    "th,td{border:1px solid #999;padding:.2em .45em;vertical-align:top}\n"
    "thead th{background:#eef3fa}\n"
    "td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "tr.group td,tr.total td{font-weight:bold}\n"
    "tr.total td{border-top:2px solid #333}\n"
    "span.est{font-size:.85em;color:#8a4b00}\n"
    "figure{margin:1em 0}\n"
    "svg{max-width:100%;height:auto}\n"
    "svg text{font-size:12px;font-family:system-ui,Helvetica,Arial,sans-serif}\n"
    "table.heat td{width:1.2em;height:1.2em;border:1px solid #ddd;padding:0}\n"
    "table.heat th{font-weight:normal;font-size:10px;padding:0 2px}\n"
    "ol.sources{font-size:.9em}\n"
    "p.units{font-size:.85em;color:#444}\n"
    "@page{size:auto;margin:14mm 12mm}\n"
    "@media print{body{margin:0;max-width:none;padding:0;font-size:10pt}"
    "table{font-size:8.5pt}table.wide{font-size:7pt}thead{display:table-header-group}"
    "tr,figure,svg,dl,p.summary{break-inside:avoid}"
    "h1,h2,h3,caption{break-after:avoid}"
    "p.summary,thead th{-webkit-print-color-adjust:exact;print-color-adjust:exact}}\n";

}  // namespace

// Works byte by byte: UTF-8 sequences pass unchanged, since none of their bytes equals one of
// these four ASCII characters. The apostrophe is left alone, so an attribute holding escaped text
// needs double quotes. Escape a text once only: a second pass would replace the & of the first
// pass's references.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platforms take the arguments in opposite order. Both fill the caller's own struct, not
  // the shared one that plain localtime returns.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return buffer;
}

std::string TitleBlock(const Plan& plan, std::string_view date) {
  std::string html;
  const std::string project =
      plan.project_name.empty() ? std::string("Storage plan") : plan.project_name;
  // Stays empty for a value outside the enum, which leaves the paragraph blank.
  const char* question = "";
  switch (plan.question) {
    case Question::kSize:
      question = "Storage plan: the disks that keep every camera's recordings for its retention";
      break;
    case Question::kTime:
      question = "Retention plan: how long the storage keeps the recordings";
      break;
    case Question::kBitrate:
      question = "Bitrate plan: the highest bitrates that keep every retention on the storage";
      break;
    case Question::kCheck:
      question = "Check: the measured bitrates, against every retention";
      break;
  }
  // A forecast replaces the sentence chosen above, whatever the plan's question is.
  if (plan.forecast) {
    question = "Check: what the recorders wrote, against every retention";
  }
  Append(html, "<header class=\"title\">\n<h1>", Escape(project), "</h1>\n<p class=\"question\">",
         question, "</p>\n<dl class=\"details\">\n");
  const ProjectDetails& d = plan.details;
  // Each pair refers to the plan's own string, so nothing is copied; a detail left empty gets
  // neither label nor value.
  for (const auto& [label, text] :
       {std::pair<const char*, const std::string&>{"Customer", d.customer},
        {"Site", d.site},
        {"Prepared by", d.prepared_by}}) {
    if (!text.empty()) {
      Append(html, "<dt>", label, "</dt><dd>", Escape(text), "</dd>\n");
    }
  }
  // `date` must be a valid day: the result of ReadDayText is dereferenced as it comes, and the
  // attribute takes the text unescaped.
  Append(html, "<dt>Date</dt><dd><time datetime=\"", date, "\">",
         text::LongDayText(*text::ReadDayText(date)), "</time></dd>\n</dl>\n");
  if (!d.notes.empty()) {
    // The notes' line breaks go out as they are; the white-space rule for p.notes makes them show.
    Append(html, "<p class=\"notes\">", Escape(d.notes), "</p>\n");
  }
  html += "</header>\n";
  return html;
}

std::string Page(const Plan& plan, const std::string& body, const Shades& shades) {
  // The style element's text, all of it, as its digest covers it.
  std::string style = "\n";
  style += kStyle;
  // Only shades in use get a rule. Shade 40 gives class s40, mixed from 40% blue and 60% white;
  // shade 0 is plain white.
  for (std::size_t n = 0; n < shades.size(); ++n) {
    if (shades[n]) {
      Append(style, "table.heat td.s", std::to_string(n), "{background:color-mix(in srgb,#2f6db5 ",
             std::to_string(n), "%,#fff)}\n");
    }
  }
  // The policy lets the report fetch nothing, run nothing and apply no
  // style but its own element's, named by its digest: opened from a mail,
  // it stays a document.
  std::string head;
  // `style` must stand between its tags with nothing added: one extra space or newline would
  // change the digest, and the browser would drop the whole style.
  Append(head, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n",
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; ",
         "style-src 'sha256-", Sha256Base64(style), "'; base-uri 'none'; form-action 'none'\">\n",
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>",
         Escape(Title(plan)), "</title>\n<style>", style, "</style>\n</head>\n<body>\n");
  // The body is inserted unescaped, so its builders must have escaped the plan's text themselves.
  return head + body + "</body>\n</html>\n";
}

}  // namespace dravelin::report::html
