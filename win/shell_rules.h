// Arithmetic and name rules of the Windows shell, kept free of <windows.h>
// so that they can be tested on any platform.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace shell_rules {

// Where a minimised window draws its icon along one axis: (client extent -
// icon extent + 1) / 2 in 32-bit signed arithmetic, truncated toward zero
// (a 28 pixel client and a 32 pixel icon give -1, not -2).
constexpr int IconOffset(int clientExtent, int iconExtent) {
  return (clientExtent - iconExtent + 1) / 2;
}

// The start of a window of `extent` pixels centred on [centreFrom, centreTo)
// along one axis, then kept inside [areaFrom, areaTo): moved back from the
// far edge first, so that a window larger than the area starts at areaFrom.
constexpr int CentredStart(int centreFrom, int centreTo, int extent, int areaFrom, int areaTo) {
  int start = (centreFrom + centreTo) / 2 - extent / 2;
  if (start + extent > areaTo) {
    start = areaTo - extent;
  }
  if (start < areaFrom) {
    start = areaFrom;
  }
  return start;
}

// The first `length` characters of `text` (length <= text.size()).
constexpr std::wstring_view Prefix(std::wstring_view text, std::size_t length) {
  return {text.data(), length};
}

// The file name of a path: what follows its last '\\', '/' or ':'.
constexpr std::wstring_view FileNameOf(std::wstring_view path) {
  const std::size_t cut = path.find_last_of(L"\\/:");
  if (cut != std::wstring_view::npos) {
    path.remove_prefix(cut + 1);
  }
  return path;
}

// The length of `path` without the extension of its file name (the last '.'
// of the file name and what follows); the whole length when it has none.
constexpr std::size_t StemLength(std::wstring_view path) {
  const std::wstring_view name = FileNameOf(path);
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring_view::npos ? path.size() : path.size() - name.size() + dot;
}

// The application's name for an executable path: its file name without
// extension ("Dravelin" for "C:\\bin\\Dravelin.exe").
constexpr std::wstring_view AppNameOf(std::wstring_view path) {
  const std::wstring_view name = FileNameOf(path);
  return Prefix(name, StemLength(name));
}

// Writes `first` followed by `second` and a terminating zero into `out`,
// which holds `capacity` characters. Returns false, writing nothing, when
// they do not fit.
inline bool JoinInto(wchar_t* out, std::size_t capacity, std::wstring_view first,
                     std::wstring_view second) {
  if (first.size() + second.size() + 1 > capacity) {
    return false;
  }
  std::copy(first.begin(), first.end(), out);
  std::copy(second.begin(), second.end(), out + first.size());
  out[first.size() + second.size()] = L'\0';
  return true;
}

// The path of a file named like the executable at `modulePath` with its
// extension replaced by `suffix` (".HLP"; "LOC.dll" for a resource library),
// written into `out` as JoinInto does.
inline bool SiblingPath(wchar_t* out, std::size_t capacity, std::wstring_view modulePath,
                        std::wstring_view suffix) {
  return JoinInto(out, capacity, Prefix(modulePath, StemLength(modulePath)), suffix);
}

}  // namespace shell_rules
