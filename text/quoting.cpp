/*
 * Checks, escapes and trims text for messages and CSV output. Quoted and Escaped share
 * AppendEscaped, which walks the text one UTF-8 sequence at a time by the lengths
 * Utf8SequenceLength reports. For CSV, AppendCsvText singles out texts with certain first
 * characters, uses IsPlainNumber to let signed numbers through, and leaves the rest to
 * AppendCsvField. The append functions add to the caller's string and write no separators or line
 * ends.
 */
#include "text/quoting.h"

namespace dravelin::text {

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xbf;
  // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // After 0xe0 a second byte below 0xa0 would encode less than U+0800; after 0xed one above 0x9f
    // would give a surrogate.
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    // Likewise, these bounds keep four-byte sequences within U+10000 to U+10FFFF.
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  // The size is tested first, so the bytes read here and in the loop exist.
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) {
      return 0;
    }
  }
  return length;
}

namespace {

// Appends `text` to `out` as Escaped describes, and with quotes and
// backslashes escaped when `quotes`.
void AppendEscaped(std::string& out, std::string_view text, std::size_t limit, bool quotes) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto hex = [&](unsigned char u) {
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 0xf];
  };
  std::size_t shown = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // The limit is tested only when another character is waiting, so with a limit of 40 a text of
    // exactly 40 characters gets no dots.
    if (shown == limit) {
      out += "...";
      return;
    }
    ++shown;
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    if (quotes && (c == '"' || c == '\\')) {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f || length == 0) {
      // A byte that begins no valid sequence is shown alone, and reading resumes at the very next
      // byte.
      hex(u);
    } else if (u == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      // A lone 0xc2 has length 0 and was handled above, so the second byte exists. The pair counts
      // as one character toward the limit.
      hex(u);  // a C1 control, U+0080 to U+009F
      hex(static_cast<unsigned char>(text[i + 1]));
      i += 2;
      continue;
    } else {
      out += text.substr(i, length);
      i += length;
      continue;
    }
    ++i;
  }
}

}  // namespace

bool IsPlainNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i;
    }
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "+" do not.
  if (mantissa == 0) {
    return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    if (digits() == 0) {
      return false;
    }
  }
  return i == text.size();
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  AppendEscaped(quoted, text, kQuotedLimit, true);
  quoted += '"';
  return quoted;
}

std::string Escaped(std::string_view text, std::size_t limit) {
  std::string escaped;
  AppendEscaped(escaped, text, limit, false);
  return escaped;
}

void AppendCsvField(std::string& out, std::string_view cell) {
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') {
      out += '"';
    }
    out += c;
  }
  out += '"';
}

void AppendCsvText(std::string& out, std::string_view cell) {
  // The empty test must come first, since front() needs a character. "-3.5" passes as a number,
  // but "-3.5+A1" does not.
  if (cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos ||
      IsPlainNumber(cell)) {
    AppendCsvField(out, cell);
    return;
  }
  // The quotes are written even where no comma calls for them: =1+1 becomes "'=1+1".
  out += "\"'";
  for (char c : cell) {
    if (c == '"') {
      out += '"';
    }
    out += c;
  }
  out += '"';
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  // A character other than space or tab exists here, so find_last_not_of finds one too. The result
  // is a view into the caller's text and lives no longer than it.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace dravelin::text
