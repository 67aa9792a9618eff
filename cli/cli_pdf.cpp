#include "cli/cli_pdf.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "plan/result.h"
#include "report/report.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;
#endif

namespace cli {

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
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Removes a folder and what it holds when it goes out of scope.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string name = base != nullptr && *base != '\0' ? base : "/tmp";
    name += "/dravelin-pdf-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
      path_ = buffer.data();
    }
  }
  ~TemporaryFolder() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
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
  for (const char* name : {"chromium", "chromium-browser"}) {
    std::string_view rest = path;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty()) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        struct stat info {};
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
  const std::string failed = "cannot write " + Utf8Of(target) + ": ";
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
      "file://" + page.string(),
  };
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, renderer.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    return {PdfOutcome::Kind::kFailed, failed + "cannot run " + Utf8Of(renderer) + ": " +
                                           std::generic_category().message(spawned)};
  }
  const std::optional<int> status = WaitFor(pid, timeout);
  // Helpers the renderer left running in its group end with it.
  ::kill(-pid, SIGKILL);
  if (!status) {
    return {PdfOutcome::Kind::kFailed, failed + Utf8Of(renderer) + " took longer than " +
                                           std::to_string(timeout.count()) + " s"};
  }
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return {PdfOutcome::Kind::kFailed,
            failed + Utf8Of(renderer) + " failed (" +
                (WIFEXITED(*status) ? "status " + std::to_string(WEXITSTATUS(*status))
                                    : "signal " + std::to_string(WTERMSIG(*status))) +
                ")"};
  }
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!bytes.starts_with("%PDF-")) {
    return {PdfOutcome::Kind::kFailed, failed + Utf8Of(renderer) + " made no PDF"};
  }
  if (const std::optional<dravelin::plan::Error> error =
          dravelin::report::WriteFileAtomically(target, bytes)) {
    return {PdfOutcome::Kind::kFailed, error->message};
  }
  return {};
}

#endif

}  // namespace cli
