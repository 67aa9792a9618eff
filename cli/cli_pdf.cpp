/*
 * Prints an HTML page to a PDF with a headless browser and keeps the result only when its title
 * matches the page's. WritePdf drives the run: it finds the renderer, writes the page into a
 * temporary folder, spawns the browser, waits for it, checks the bytes, and only then replaces the
 * target. The folder object owns all intermediate files, so an early return still removes them.
 * WaitFor can kill the browser's helpers only because the spawn put the browser in a process group
 * of its own. The title check is plain byte work, built on every platform, while on Windows the
 * other two public functions only report that there is no renderer.
 */
#include "cli/cli_pdf.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "plan/result.h"
#include "report/report.h"
#include "text/quoting.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program; posix_spawn needs it to hand this
// process's environment to the renderer.
extern char** environ;
#endif

namespace cli {

namespace {

// `text` with its runs of white space made one space, and trimmed: a
// browser's title, with the control characters that a renderer drops or
// replaces (U+0000 to U+001F, U+007F, and U+FFFD, its stand-in for U+0000)
// taken as white space too.
std::string Collapsed(std::string_view text) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u <= 0x20 || u == 0x7f || text.substr(i).starts_with("\xef\xbf\xbd")) {
      // The space is only noted here and written before the next kept byte, so white space at the
      // start (out still empty) and at the end never reaches the result: "  a \n b " gives "a b".
      space = !out.empty();
      if (u == 0xef) {
        // U+FFFD is three bytes in UTF-8: two are skipped here and the loop's ++i passes the
        // third.
        i += 2;
      }
    } else {
      if (space) {
        out += ' ';
        space = false;
      }
      out += text[i];
    }
  }
  return out;
}

// The title of the page `html` as a browser reads it; nullopt without one.
std::optional<std::string> PageTitle(std::string_view html) {
  const std::size_t start = html.find("<title>");
  const std::size_t end = html.find("</title>", start);
  if (start == std::string_view::npos || end == std::string_view::npos) {
    return std::nullopt;
  }
  // 7 is the length of "<title>", so the view runs from just after that tag up to the closing one.
  std::string_view rest = html.substr(start + 7, end - start - 7);
  std::string text;
  static constexpr std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  // Reads from left to right and never rescans what it has written, so "&amp;lt;" becomes the text
  // "&lt;" and not "<". A reference outside the table is copied byte by byte as it stands.
  while (!rest.empty()) {
    bool read = false;
    for (const auto& [reference, c] : kReferences) {
      if (rest.starts_with(reference)) {
        text += c;
        rest.remove_prefix(reference.size());
        read = true;
        break;
      }
    }
    if (!read) {
      text += rest.front();
      rest.remove_prefix(1);
    }
  }
  return Collapsed(text);
}

// The bytes of the PDF string at the start of `text` (after "/Title" and
// white space): a literal string in parentheses, or a hexadecimal one in
// angle brackets; nullopt when it is neither or is cut off.
std::optional<std::string> PdfString(std::string_view text) {
  std::string out;
  if (text.starts_with('<')) {
    // The first digit of a pair waits in high until the second arrives; -1 means that none is
    // waiting.
    int high = -1;
    for (std::size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '>') {
        if (high >= 0) {
          // An odd last digit counts as if a 0 followed it: "<414>" gives the bytes 0x41 and 0x40.
          out += static_cast<char>(high << 4);
        }
        return out;
      }
      int digit = -1;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        continue;
      } else {
        return std::nullopt;
      }
      if (high < 0) {
        high = digit;
      } else {
        out += static_cast<char>(high << 4 | digit);
        high = -1;
      }
    }
    return std::nullopt;
  }
  if (!text.starts_with('(')) {
    return std::nullopt;
  }
  // Balanced inner parentheses belong to the string, so only the one that brings depth back to 0
  // ends it: "(a(b)c)" gives "a(b)c". An inner closing one lowers depth in the condition below and
  // is then copied like any other byte.
  int depth = 1;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return out;
    } else if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      // The two tables are read in parallel: the escape letter at an index in kFrom stands for the
      // byte at the same index in kTo.
      static constexpr std::string_view kFrom = "nrtbf()\\";
      static constexpr std::string_view kTo = "\n\r\t\b\f()\\";
      if (const std::size_t at = kFrom.find(e); at != std::string_view::npos) {
        out += kTo[at];
      } else if (e >= '0' && e <= '7') {
        int value = e - '0';
        // Takes at most three octal digits and stops early at any other byte: "\101" runs through
        // 1, 8 and 65, which is 'A'.
        for (int n = 1; n < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
             ++n) {
          value = value * 8 + (text[++i] - '0');
        }
        out += static_cast<char>(value);
      } else if (e == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;  // a line continued
      } else if (e != '\n' && e != '\r') {
        out += e;
      }
      continue;
    }
    out += c;
  }
  return std::nullopt;
}

// `bytes` in UTF-8: UTF-16BE after its byte order mark, else as they are.
std::string TextOfPdfString(std::string_view bytes) {
  if (!bytes.starts_with("\xfe\xff")) {
    return std::string(bytes);
  }
  std::string out;
  // Reads the big-endian 16-bit unit at i; the caller must make sure that i + 1 is inside bytes.
  const auto unit = [&bytes](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                      static_cast<unsigned char>(bytes[i + 1]));
  };
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    std::uint32_t code = unit(i);
    // A high surrogate joins with the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. The size test comes before unit(i + 2), which would otherwise read past the
    // end.
    if (code >= 0xd800 && code < 0xdc00 && i + 3 < bytes.size() && unit(i + 2) >= 0xdc00 &&
        unit(i + 2) < 0xe000) {
      code = 0x10000 + ((code - 0xd800) << 10) + (unit(i + 2) - 0xdc00);
      i += 2;
    }
    // The size of the code point picks one to four UTF-8 bytes, six bits in each byte after the
    // first: U+00E9 becomes C3 A9.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xc0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xe0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    }
  }
  return out;
}

}  // namespace

bool PdfCarriesTitle(std::string_view pdf, std::string_view html) {
  const std::optional<std::string> title = PageTitle(html);
  // An empty title would equal any empty /Title string and so prove nothing; it counts as no
  // title.
  if (!title || title->empty()) {
    return false;
  }
  // Tries every "/Title" in the file, since the first may belong to something else or have no
  // string after it. A longer name such as "/TitleX" drops out in PdfString, because no string
  // starts right after the six bytes.
  for (std::size_t at = pdf.find("/Title"); at != std::string_view::npos;
       at = pdf.find("/Title", at + 1)) {
    std::string_view rest = pdf.substr(at + 6);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n' || rest.front() == '\r' ||
                             rest.front() == '\t')) {
      rest.remove_prefix(1);
    }
    const std::optional<std::string> bytes = PdfString(rest);
    // PageTitle has already collapsed its side; the PDF's text gets the same treatment here, so
    // differences in spacing do not count.
    if (bytes && Collapsed(TextOfPdfString(*bytes)) == *title) {
      return true;
    }
  }
  return false;
}

#ifdef _WIN32

std::filesystem::path FindPdfRenderer() {
  return {};
}

PdfOutcome WritePdf(const std::filesystem::path&, std::string_view, std::chrono::seconds) {
  return {PdfOutcome::Kind::kNoRenderer, std::string(kNoPdfRenderer)};
}

#else

namespace {

// `path` as UTF-8.
std::string Utf8Of(const std::filesystem::path& path) {
  // In C++20 u8string() returns char8_t text, which does not convert to std::string by itself, so
  // the bytes are copied over.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// `path` as a file URL: every byte but the unreserved characters of RFC 3986
// (letters, digits, '-', '.', '_', '~') and '/' percent-encoded, so that no
// '#', '?' or '%' in a folder's name is read as a fragment, a query or an
// escape.
std::string FileUrl(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path.string()) {
    // Unsigned, so that a byte of 0x80 or more gives table indexes from 0 to 15 below: 0xC3
    // becomes "%C3", where a negative char would index outside kHex.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
        u == '.' || u == '_' || u == '~' || u == '/') {
      url += c;
    } else {
      url += '%';
      url += kHex[u >> 4];
      url += kHex[u & 0xf];
    }
  }
  return url;
}

// Removes a folder and what it holds when it goes out of scope.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string name = base != nullptr && *base != '\0' ? base : "/tmp";
    name += "/dravelin-pdf-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable buffer that ends in a null byte.
    // On failure path_ stays empty, which is how WritePdf notices.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
      path_ = buffer.data();
    }
  }
  ~TemporaryFolder() {
    if (!path_.empty()) {
      std::error_code ignored;
      // The overload with an error code is used because a destructor must not throw when a file
      // cannot be removed.
      std::filesystem::remove_all(path_, ignored);
    }
  }
  // A copy would remove the folder while the other object still uses it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The exit status of `pid`, or nullopt after `timeout`, when the process
// and its group are killed.
std::optional<int> WaitFor(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      return status;
    }
    if (done < 0 && errno != EINTR) {
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      // Reaps the killed process, so that no zombie is left; a signal that interrupts the wait
      // only restarts it.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::nullopt;
    }
    const timespec pause{0, 20'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

std::filesystem::path FindPdfRenderer() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return {};
  }
  // The name is the outer loop, so chromium in the last folder of PATH wins over chromium-browser
  // in the first.
  for (const char* name : {"chromium", "chromium-browser"}) {
    std::string_view rest = path;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      // Empty entries of PATH, which shells take as the current folder, are passed over.
      if (!folder.empty()) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        struct stat info {};
        // stat follows symbolic links, so a linked browser counts; the regular file test is needed
        // because folders commonly pass X_OK too.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
          return candidate;
        }
      }
      if (colon == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(colon + 1);
    }
  }
  return {};
}

PdfOutcome WritePdf(const std::filesystem::path& target, std::string_view html,
                    std::chrono::seconds timeout) {
  const std::filesystem::path renderer = FindPdfRenderer();
  if (renderer.empty()) {
    return {PdfOutcome::Kind::kNoRenderer, std::string(kNoPdfRenderer)};
  }
  const std::string failed = "cannot write " + dravelin::text::Escaped(Utf8Of(target)) + ": ";
  const std::string shown = dravelin::text::Escaped(Utf8Of(renderer));
  TemporaryFolder folder;
  if (folder.Path().empty()) {
    return {PdfOutcome::Kind::kFailed,
            failed + "no temporary folder: " + std::generic_category().message(errno)};
  }
  const std::filesystem::path page = folder.Path() / "report.html";
  const std::filesystem::path pdf = folder.Path() / "report.pdf";
  {
    std::ofstream out(page, std::ios::binary);
    out.write(html.data(), static_cast<std::streamsize>(html.size()));
    // Flushing brings out errors that buffering would hide, such as a full disk, and a file that
    // failed to open is caught here as well. The block then closes the file before the browser
    // reads it.
    if (!out.flush()) {
      return {PdfOutcome::Kind::kFailed, failed + "cannot write the page to print"};
    }
  }
  std::vector<std::string> args = {
      renderer.string(),
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-extensions",
      "--no-pdf-header-footer",
      "--user-data-dir=" + (folder.Path() / "profile").string(),
      "--print-to-pdf=" + pdf.string(),
      FileUrl(page),
  };
  // argv points into the strings of args, so args must not change or go away until the spawn is
  // done. The list ends with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The browser's chatter must not mix with the answer that the command prints on its own standard
  // output.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose number is the child's own pid, which is what lets kill(-pid)
  // reach the browser and its helpers but not this process.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, renderer.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number instead of setting errno, so the message is built from
  // spawned.
  if (spawned != 0) {
    return {PdfOutcome::Kind::kFailed,
            failed + "cannot run " + shown + ": " + std::generic_category().message(spawned)};
  }
  const std::optional<int> status = WaitFor(pid, timeout);
  // Helpers the renderer left running in its group end with it.
  ::kill(-pid, SIGKILL);
  if (!status) {
    return {PdfOutcome::Kind::kFailed,
            failed + shown + " took longer than " + std::to_string(timeout.count()) + " s"};
  }
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return {PdfOutcome::Kind::kFailed,
            failed + shown + " failed (" +
                (WIFEXITED(*status) ? "status " + std::to_string(WEXITSTATUS(*status))
                                    : "signal " + std::to_string(WTERMSIG(*status))) +
                ")"};
  }
  // If the browser exited with 0 but left no file, the read gives an empty string, which the
  // "%PDF-" test then refuses.
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!bytes.starts_with("%PDF-")) {
    return {PdfOutcome::Kind::kFailed, failed + shown + " made no PDF"};
  }
  if (!PdfCarriesTitle(bytes, html)) {
    return {PdfOutcome::Kind::kFailed, failed + shown + " printed another page than the report"};
  }
  // The target is first touched here, after all the checks, so a failed print leaves an earlier
  // report as it was.
  if (const std::optional<dravelin::plan::Error> error =
          dravelin::report::WriteFileAtomically(target, bytes)) {
    return {PdfOutcome::Kind::kFailed, error->message};
  }
  // The default outcome is kWritten with no message.
  return {};
}

#endif

}  // namespace cli
