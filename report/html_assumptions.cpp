/*
 * Writes the assumptions as an HTML list in plain words, then the sources those words cite. One
 * Sources object serves the whole section: it fills while the assumptions are written and is
 * listed only afterwards, so the numbers in the text match the places in the list.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "report/assumptions.h"
#include "report/html_parts.h"

namespace dravelin::report::html {

namespace {

// The sources cited, numbered in the order they are first cited.
class Sources {
 public:
  // " [n]" for `source`.
  std::string Cite(Source source) {
    auto it = std::find(cited_.begin(), cited_.end(), source);
    if (it == cited_.end()) {
      cited_.push_back(source);
      // Adding to the vector may move its elements, so the iterator is taken afresh.
      it = cited_.end() - 1;
    }
    // Counts from 1, as the ordered list does: citing A, B, A gives [1], [2], [1].
    return " [" + std::to_string(it - cited_.begin() + 1) + "]";
  }
  const std::vector<Source>& Cited() const { return cited_; }

 private:
  std::vector<Source> cited_;
};

// The plain words of `assumption`, with their citations.
std::string PlainText(const Assumption& assumption, Sources& sources) {
  std::string html;
  for (const Words& words : assumption.plain) {
    html += Escape(words.text);
    if (words.cite) {
      html += sources.Cite(*words.cite);
    }
  }
  return html;
}

}  // namespace

std::string AssumptionsSection(const plan::Plan& plan) {
  Sources sources;
  std::string html = "<h2>Assumptions</h2>\n<ul class=\"assumptions\">\n";
  for (const Assumption& a : Assumptions(plan)) {
    Append(html, "<li>", PlainText(a, sources), "</li>\n");
  }
  html += "</ul>\n";
  if (!sources.Cited().empty()) {
    html += "<h3>Sources</h3>\n<ol class=\"sources\">\n";
    for (const Source source : sources.Cited()) {
      Append(html, "<li>", Escape(SourceText(source)), "</li>\n");
    }
    html += "</ol>\n";
  }
  return html;
}

}  // namespace dravelin::report::html
