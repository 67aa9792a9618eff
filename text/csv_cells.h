// Cells of CSV lines as the batch reader and the recordings reader read
// them: separated by a comma, or by a semicolon when the header line has
// semicolons and no comma; trimmed of spaces and tabs; double quotes with
// "" for a quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravelin::text {

// The cells of one CSV line, as views of the line or, for a quoted cell with
// a doubled quote, of the splitter's own storage. Valid until the next Split.
class CsvSplitter {
 public:
  // Splits `line` into its cells: separated by `separator`, each trimmed of
  // spaces and tabs; a cell in double quotes keeps what the quotes hold,
  // with "" for a quote. Returns an error message, or an empty string.
  std::string Split(std::string_view line, char separator);

  const std::vector<std::string_view>& cells() const { return cells_; }

 private:
  std::vector<std::string_view> cells_;
  std::string unquoted_;
};

// The separator of a file, from its header line: a semicolon when the line
// has semicolons and no comma outside quotes, a comma otherwise.
char SeparatorOf(std::string_view header);

// A header cell as a column name: ASCII letters in lower case, so that
// "Mode" and "MODE" name the column "mode".
std::string HeaderName(std::string_view cell);

}  // namespace dravelin::text
