// Recordings CSV files from arbitrary bytes. The first byte chooses the
// options: bit 0 skips bad rows; the bytes after it are the file.
//
// Checked: the reader returns recordings or one error, a non-empty message
// on one line without control characters; every sum is finite and not
// negative, the cameras' segments add up to the rows, and each camera's
// days and hours add up to its bytes and recorded seconds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/recordings_checks.h"
#include "recordings/recordings.h"

using fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  dravelin::plan::RecordingsOptions options;
  options.skip_bad_rows = (data[0] & 1) != 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const auto read = dravelin::plan::ReadRecordingsCsv(in, options);
  if (!read) {
    const std::string& message = read.error().message;
    if (message.empty()) {
      Fail("an empty error message", message);
    }
    for (char c : message) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        Fail("a control character in the error message", message);
      }
    }
    return 0;
  }
  const dravelin::plan::Recordings& r = *read;
  if (!options.skip_bad_rows && r.skipped != 0) {
    Fail("rows skipped without skip_bad_rows", "");
  }
  fuzz::CheckRecordings(r);
  return 0;
}
