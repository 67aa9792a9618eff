/*
 * Checks that an error's message is put together from its parts, and that the same text comes from
 * the stored field and from MessageOf. Each table row starts as a bare value error, then gains a
 * line and a file only where the row has them. A second test does the same for an error made from
 * one finished text.
 */
#include "plan/result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dravelin::plan {
namespace {

// The one message of an error's parts, in every place it can be.
TEST(ErrorMessage, IsBuiltFromTheParts) {
  struct {
    const char* name;
    std::string file;
    std::optional<std::int64_t> line;
    std::optional<std::int64_t> column;
    std::string path;
    std::string message;
  } cases[] = {
      {"a value", "", std::nullopt, std::nullopt, "groups[1].streams[0].fps",
       "groups[1].streams[0].fps: must be more than 0"},
      {"a value in a file", "site.json", std::nullopt, std::nullopt, "groups[1].streams[0].fps",
       "site.json: groups[1].streams[0].fps: must be more than 0"},
      {"a JSON position", "", 2, 98, "", "line 2, column 98: must be more than 0"},
      {"a JSON position in a file", "site.json", 2, 98, "",
       "site.json: line 2, column 98: must be more than 0"},
      {"a CSV line", "", 3, std::nullopt, "", "3: must be more than 0"},
      {"a CSV line in a file", "a.csv", 3, std::nullopt, "", "a.csv:3: must be more than 0"},
      {"a file named with a control character", "a\x1b.csv", std::nullopt, std::nullopt, "",
       "a\\x1b.csv: must be more than 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error = Error::About(ErrorKind::kValue, c.path, "must be more than 0", "more_than", 0);
    if (c.line) {
      error = AtLine(error, *c.line, c.column);
    }
    if (!c.file.empty()) {
      // The file is added last but leads the message, with the control byte 0x1b written out as
      // the four characters \x1b.
      error = InFile(error, c.file);
    }
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(MessageOf(error), c.message);
    // Adding a place must change only the message: the bare text, rule and limit stay as given.
    EXPECT_EQ(error.what, "must be more than 0");
    EXPECT_EQ(error.rule, "more_than");
    EXPECT_EQ(error.limit, 0);
  }
}

// An error of one text keeps it, and takes a file before it.
TEST(ErrorMessage, OfOneTextKeepsIt) {
  const Error error("cannot open the file", ErrorKind::kFile);
  EXPECT_EQ(MessageOf(error), "cannot open the file");
  EXPECT_EQ(InFile(error, "a.csv").message, "a.csv: cannot open the file");
  // The error is const, so this starts again without the file: "4:", not "a.csv:4:".
  EXPECT_EQ(AtLine(error, 4).message, "4: cannot open the file");
  EXPECT_EQ(KeyOf(error.kind), "file");
}

}  // namespace
}  // namespace dravelin::plan
