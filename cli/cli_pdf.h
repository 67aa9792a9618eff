// The PDF of an HTML report, printed by a headless browser found on PATH
// (chromium, chromium-browser): the command line's --pdf.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace cli {

// How a PDF was made, or why not.
struct PdfOutcome {
  enum class Kind {
    kWritten,
    kNoRenderer,  // no renderer on PATH (or none on this system)
    kFailed,      // the renderer failed or timed out, or the PDF could not be written
  };
  Kind kind = Kind::kWritten;
  // For kNoRenderer and kFailed: one line, naming the target and the
  // renderer in UTF-8 as text::Escaped shows them (no control character).
  std::string message;
};

// What kNoRenderer says.
inline constexpr std::string_view kNoPdfRenderer =
    "--pdf: no PDF renderer found: install chromium (or chromium-browser) on PATH";

// The renderer's path: the first of chromium and chromium-browser that is
// an executable file in a folder of the PATH environment variable; empty
// when there is none (always on Windows).
std::filesystem::path FindPdfRenderer();

// Whether `pdf` holds a /Title string (literal or hexadecimal; ASCII, or
// UTF-16BE after its byte order mark) that is the title of the page `html`
// as a browser reads it: the text of its first <title> element with the
// character references &amp; &lt; &gt; &quot; and &#39; read, and its runs
// of white space and control characters (U+0000 to U+001F, U+007F, U+FFFD)
// made one space and trimmed, on both sides. False when
// `html` has no title. A renderer puts the page's title there, so that a
// PDF of another page (a folder's listing, an error page) is told apart.
bool PdfCarriesTitle(std::string_view pdf, std::string_view html);

// Prints `html` to a PDF at `target`. The page is written to a private
// temporary folder (mode 0700, in TMPDIR or /tmp), printed there by the
// renderer, given as a file URL with every byte but unreserved characters
// and '/' percent-encoded, run from an argument vector (no shell) in its
// own process group with its output dropped, and killed with its group
// when it takes longer than `timeout`; the PDF must start with "%PDF-" and
// carry the page's title (PdfCarriesTitle). It then replaces `target` as
// report::WriteFileAtomically does, by the same rules (no symbolic link,
// device, folder or file with other hard links). The temporary folder is
// removed in every case.
PdfOutcome WritePdf(const std::filesystem::path& target, std::string_view html,
                    std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace cli
