#include "text/csv_cells.h"

#include <algorithm>

#include "text/quoting.h"

namespace dravelin::text {

std::string CsvSplitter::Split(std::string_view line, char separator) {
  cells_.clear();
  unquoted_.clear();
  // No cell is longer than the line, so the storage never moves while
  // views of it are taken.
  unquoted_.reserve(line.size());
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    std::string_view cell;
    if (i < line.size() && line[i] == '"') {
      ++i;
      const std::size_t first = i;
      std::size_t stored = std::string::npos;  // where the cell starts in unquoted_
      while (true) {
        if (i == line.size()) {
          return "a quoted cell has no closing quote";
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            if (stored == std::string::npos) {
              stored = unquoted_.size();
              unquoted_.append(line.substr(first, i - first));
            }
            unquoted_ += '"';
            i += 2;
            continue;
          }
          cell = stored == std::string::npos ? line.substr(first, i - first)
                                             : std::string_view(unquoted_).substr(stored);
          ++i;
          break;
        }
        if (stored != std::string::npos) {
          unquoted_ += line[i];
        }
        ++i;
      }
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
      }
      if (i < line.size() && line[i] != separator) {
        return "text follows the closing quote of cell " + std::to_string(cells_.size() + 1);
      }
    } else {
      const std::size_t end = std::min(line.find(separator, i), line.size());
      cell = Trimmed(line.substr(i, end - i));
      i = end;
    }
    cells_.push_back(cell);
    if (i == line.size()) {
      return {};
    }
    ++i;  // the separator
  }
}

// The separator of a file, from its header line: a semicolon when the line
// has semicolons and no comma outside quotes, a comma otherwise.
char SeparatorOf(std::string_view header) {
  bool quoted = false;
  bool semicolon = false;
  for (char c : header) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      return ',';
    } else if (!quoted && c == ';') {
      semicolon = true;
    }
  }
  return semicolon ? ';' : ',';
}

std::string HeaderName(std::string_view cell) {
  std::string lower(cell);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

}  // namespace dravelin::text
