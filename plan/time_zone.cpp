#include "plan/time_zone.h"

#include <chrono>
#include <optional>
#include <utility>

#include "text/quoting.h"

#if defined(DRAVELIN_HAVE_TIME_ZONES) && DRAVELIN_HAVE_TIME_ZONES
// The time-zone library of abseil (cctz, as abseil ships it): its archive
// links into the statically linked command-line program.
#include "absl/time/internal/cctz/include/cctz/time_zone.h"
#endif

namespace dravelin::plan {

namespace {

// The longest name taken; the IANA names are far shorter.
constexpr std::size_t kMaxNameBytes = 100;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The offset in seconds of "+HH:MM" or "+HHMM" (or with '-'), HH at most 23
// and MM at most 59; nullopt for anything else.
std::optional<std::int64_t> FixedOffset(std::string_view name) {
  if (name.size() != 6 && name.size() != 5) {
    return std::nullopt;
  }
  if (name[0] != '+' && name[0] != '-') {
    return std::nullopt;
  }
  const bool colon = name.size() == 6;
  if (colon && name[3] != ':') {
    return std::nullopt;
  }
  const std::size_t m = colon ? 4 : 3;
  if (!IsDigit(name[1]) || !IsDigit(name[2]) || !IsDigit(name[m]) || !IsDigit(name[m + 1])) {
    return std::nullopt;
  }
  const int hours = (name[1] - '0') * 10 + (name[2] - '0');
  const int minutes = (name[m] - '0') * 10 + (name[m + 1] - '0');
  if (hours > 23 || minutes > 59) {
    return std::nullopt;
  }
  const std::int64_t offset = (hours * 60 + minutes) * 60;
  return name[0] == '-' ? -offset : offset;
}

// UTC and fixed offsets: one period for all time.
class FixedZone final : public TimeZone {
 public:
  FixedZone(std::string name, std::int64_t offset_s)
      : TimeZone(std::move(name)), offset_s_(offset_s) {}
  Period PeriodAt(std::int64_t) const override { return Period{.offset_s = offset_s_}; }

 private:
  std::int64_t offset_s_;
};

#if defined(DRAVELIN_HAVE_TIME_ZONES) && DRAVELIN_HAVE_TIME_ZONES
namespace cctz = absl::time_internal::cctz;

// A zone of the database, with its transitions.
class LibraryZone final : public TimeZone {
 public:
  LibraryZone(std::string name, cctz::time_zone zone)
      : TimeZone(std::move(name)), zone_(std::move(zone)) {}

  Period PeriodAt(std::int64_t utc_s) const override {
    using Seconds = cctz::time_point<cctz::seconds>;
    const Seconds at{cctz::seconds(utc_s)};
    Period period{.offset_s = zone_.lookup(at).offset};
    cctz::time_zone::civil_transition transition;
    // The instant of a transition is where its civil time after the jump
    // begins.
    const auto instant = [&](const cctz::time_zone::civil_transition& t) {
      return zone_.lookup(t.to).trans.time_since_epoch().count();
    };
    if (zone_.next_transition(at, &transition)) {
      period.until_s = instant(transition);
    }
    // A transition at utc_s itself begins this period.
    if (utc_s < std::numeric_limits<std::int64_t>::max() &&
        zone_.prev_transition(Seconds{cctz::seconds(utc_s + 1)}, &transition)) {
      period.from_s = instant(transition);
    }
    // The period holds utc_s whatever the library answers for distant times.
    if (period.until_s <= utc_s) {
      period.until_s = utc_s + 1;
    }
    if (period.from_s > utc_s) {
      period.from_s = utc_s;
    }
    return period;
  }

 private:
  cctz::time_zone zone_;
};
#endif

Error NotAName(std::string_view name) {
  std::string message = text::Quoted(name);
  message +=
      " is not a time zone (an IANA name such as Europe/Berlin, UTC, or an offset such as "
      "+01:00)";
  return Error{std::move(message)};
}

}  // namespace

bool HasTimeZoneDatabase() {
#if defined(DRAVELIN_HAVE_TIME_ZONES) && DRAVELIN_HAVE_TIME_ZONES
  return true;
#else
  return false;
#endif
}

bool IsTimeZoneName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes) {
    return false;
  }
  if (name == "UTC" || FixedOffset(name)) {
    return true;
  }
  std::size_t part = 0;  // where the current part between slashes begins
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      const std::string_view p = name.substr(part, i - part);
      if (p.empty() || p == "." || p == "..") {
        return false;
      }
      part = i + 1;
      continue;
    }
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !IsDigit(c) && c != '_' && c != '-' && c != '+' && c != '.') {
      return false;
    }
  }
  return true;
}

Expected<std::shared_ptr<const TimeZone>> LoadTimeZone(std::string_view name) {
  if (!IsTimeZoneName(name)) {
    return NotAName(name);
  }
  if (name == "UTC") {
    return std::shared_ptr<const TimeZone>(std::make_shared<FixedZone>(std::string(name), 0));
  }
  if (const std::optional<std::int64_t> offset = FixedOffset(name)) {
    return std::shared_ptr<const TimeZone>(std::make_shared<FixedZone>(std::string(name), *offset));
  }
#if defined(DRAVELIN_HAVE_TIME_ZONES) && DRAVELIN_HAVE_TIME_ZONES
  // "localtime" is the library's word for the machine's own zone, which is
  // no site's.
  cctz::time_zone zone;
  if (name != "localtime" && cctz::load_time_zone(std::string(name), &zone)) {
    return std::shared_ptr<const TimeZone>(
        std::make_shared<LibraryZone>(std::string(name), std::move(zone)));
  }
  std::string message = text::Quoted(name);
  message += " is not a known time zone";
  return Error{std::move(message)};
#else
  std::string message = text::Quoted(name);
  message +=
      ": time zones by name need a build with a time-zone database (here only UTC and "
      "offsets such as +01:00)";
  return Error{std::move(message)};
#endif
}

}  // namespace dravelin::plan
