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
  std::string message;  // for kNoRenderer and kFailed: one line, naming the target in UTF-8
};

// What kNoRenderer says.
inline constexpr std::string_view kNoPdfRenderer =
    "--pdf: no PDF renderer found: install chromium (or chromium-browser) on PATH";

// The renderer's path: the first of chromium and chromium-browser that is
// an executable file in a folder of the PATH environment variable; empty
// when there is none (always on Windows).
std::filesystem::path FindPdfRenderer();

// Prints `html` to a PDF at `target`. The page is written to a private
// temporary folder (mode 0700), printed there by the renderer, run from
// an argument vector (no shell) in its own process group with its output
// dropped, and killed with its group when it takes longer than `timeout`;
// the PDF must start with "%PDF-". It then replaces `target` as
// report::WriteFileAtomically does, by the same rules (no symbolic link,
// device, folder or file with other hard links). The temporary folder is
// removed in every case.
PdfOutcome WritePdf(const std::filesystem::path& target, std::string_view html,
                    std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace cli
