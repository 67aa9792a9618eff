// A site's time zone: the offset of its local time from UTC at any moment,
// so that recordings are counted in the site's own days and hours.
//
// Names: "UTC", a fixed offset ("+01:00", "-05:30", "+0100"), or an IANA
// name ("Europe/Berlin"), with its daylight saving, looked up in the
// system's time-zone database through a time-zone library. Builds without
// one (Windows, the web page, a native build without the library) take
// UTC and fixed offsets only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "plan/result.h"

namespace dravelin::plan {

class TimeZone {
 public:
  // One stretch of UTC seconds, [from_s, until_s), over which local time is
  // UTC plus offset_s; the ends are the zone's transitions (or the limits of
  // int64 where there are none).
  struct Period {
    std::int64_t offset_s = 0;
    std::int64_t from_s = std::numeric_limits<std::int64_t>::min();
    std::int64_t until_s = std::numeric_limits<std::int64_t>::max();
  };

  virtual ~TimeZone() = default;
  // The name it was loaded by.
  const std::string& name() const { return name_; }
  // The period that holds `utc_s`: from_s <= utc_s < until_s.
  virtual Period PeriodAt(std::int64_t utc_s) const = 0;

 protected:
  explicit TimeZone(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

// Whether this build looks up time zones by IANA name.
bool HasTimeZoneDatabase();

// Whether `name` is written as a zone name may be: "UTC", a fixed offset,
// or a name of the IANA set (ASCII letters, digits, '/', '_', '-', '+' and
// '.', at most 100 characters, parts between slashes neither empty, "." nor
// "..", no leading '/'). Says nothing of whether the zone exists. The name
// is only ever handed to the time-zone library, never made into a path here.
bool IsTimeZoneName(std::string_view name);

// The zone of `name`. Errors, with the name quoted and no key (the caller
// names where it was given): a name not of the form IsTimeZoneName takes, a
// name the database does not know, an IANA name in a build without a
// time-zone database ("time zones by name need a build with a time-zone
// database").
Expected<std::shared_ptr<const TimeZone>> LoadTimeZone(std::string_view name);

}  // namespace dravelin::plan
