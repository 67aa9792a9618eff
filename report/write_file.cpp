#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

#include "report/report.h"
#include "text/quoting.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dravelin::report {

using namespace plan;

namespace {

// `path` as UTF-8, whatever the system's code page.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The system's words for `code`, or `fallback` when there is none.
std::string Reason(int code, const char* fallback) {
  return code != 0 ? std::generic_category().message(code) : fallback;
}

// A fresh name beside `path` that fits any system's name limit, whatever
// the length of `path`'s own name: ".dravelin-" and 16 hexadecimal digits.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  std::random_device random;
  const std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  char name[32];
  std::snprintf(name, sizeof name, ".dravelin-%016llx", static_cast<unsigned long long>(tag));
  return path.parent_path() / name;
}

// Why `path` may not be replaced: a symbolic link, anything but a regular
// file, or a file with other hard links (which a rename would split); empty
// when it may (a regular file with one link, or nothing there).
std::string Refusal(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return {};
  }
  if (error) {
    return error.message();
  }
  if (std::filesystem::is_symlink(status)) {
    return "it is a symbolic link";
  }
  if (!std::filesystem::is_regular_file(status)) {
    return "it is not a regular file";
  }
  const std::uintmax_t links = std::filesystem::hard_link_count(path, error);
  if (error) {
    return error.message();
  }
  if (links > 1) {
    return "it has other hard links";
  }
  return {};
}

#ifdef _WIN32
int OpenNew(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
}
// Windows keeps no owner or mode bits worth carrying over here.
int KeepOwnerAndMode(int, const std::filesystem::path&) {
  return 0;
}
int Flush(int fd) {
  return _commit(fd);
}
int Close(int fd) {
  return _close(fd);
}
#else
int OpenNew(const std::filesystem::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  return write(fd, data, size);
}
// Gives the new file `target`'s mode (and, as root, its owner and group,
// best effort), or when there is no `target`, the mode a newly created file
// gets (0666 less the umask); 0, or -1 with errno set.
int KeepOwnerAndMode(int fd, const std::filesystem::path& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      return -1;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask);
  }
  if (geteuid() == 0) {
    [[maybe_unused]] const int ignored = fchown(fd, old.st_uid, old.st_gid);
  }
  return fchmod(fd, old.st_mode & 07777);
}
int Flush(int fd) {
  return fsync(fd);
}
int Close(int fd) {
  return close(fd);
}
#endif

// Writes all of `content` to `fd`, again after an interruption or a short
// write; 0, or -1 with errno set.
int WriteAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    errno = 0;
    const long wrote = WriteSome(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      if (errno == 0) {
        errno = EIO;
      }
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

}  // namespace

std::optional<Error> WriteFileAtomically(const std::filesystem::path& path,
                                         std::string_view content) {
  const std::string target = text::Escaped(PathText(path));
  const auto failed = [&](const std::string& why) {
    return Error{"cannot write " + target + ": " + why};
  };
  if (const std::string why = Refusal(path); !why.empty()) {
    return failed(why);
  }
  const std::filesystem::path temporary = TemporaryBeside(path);
  errno = 0;
  const int fd = OpenNew(temporary);
  if (fd < 0) {
    return failed(Reason(errno, "cannot create a file there"));
  }
  const auto give_up = [&](int code, bool open) {
    if (open) {
      Close(fd);
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failed(Reason(code, "the write failed"));
  };
  errno = 0;
  if (WriteAll(fd, content) != 0 || KeepOwnerAndMode(fd, path) != 0 || Flush(fd) != 0) {
    return give_up(errno, true);
  }
  errno = 0;
  if (Close(fd) != 0) {
    return give_up(errno, false);
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failed(error.message());
  }
  return std::nullopt;
}

}  // namespace dravelin::report
