// Zone lookup against the built-in data: real zones around their changes,
// the footer rule far after the last transition, and the reader checked
// against zdump run on the same zic output.
#include "platform/tz/zone.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tz/civil.hpp"

namespace tellavor::platform::tz {
namespace {

// Checks zone lookup in both directions, from a UTC instant to its offset and from a local clock
// reading to its possible offsets. One part uses a table of local times with known answers,
// including gaps, repeated hours and dates served by the footer rule. Another runs zdump as a
// separate process on the compiled zone files and compares its output with offset_at and
// local_offsets. The rest covers the ends of the 64-bit range, exact names and links, and damaged
// headers.
std::int64_t local(int y, int mo, int d, int h, int mi, int s = 0) {
  return to_seconds(CivilDateTime{{y, mo, d}, {h, mi, s}});
}

// One expected offset and its abbreviation; the abbreviation is compared by content with the
// string_view in ZoneOffset.
struct Want {
  std::int32_t offset;
  const char* abbreviation;
};

struct LocalCase {
  const char* zone;
  std::int64_t local_seconds;
  // In time order, so the offset in force before a change comes first; an empty list means the
  // local time was skipped.
  std::vector<Want> want;
};

TEST(Zone, LocalTimesGiveNoneOneOrTwoOffsetsInTimeOrder) {
  // An offset counts when local time minus offset falls inside the period that uses it. For Moscow
  // on 2010-10-31 at 02:30, 14400 gives 22:30 UTC and 10800 gives 23:30 UTC, on either side of the
  // change at 23:00 UTC, so both hold. On 2010-03-28 the same reading puts each candidate on the
  // wrong side of the change, so none holds. Shifts need not be whole hours: on 1919-07-01 the
  // step from 16279 to 14400 repeats 04:00:00 to 04:31:18.
  const LocalCase cases[] = {
      // Spring-forward gap and autumn repeat.
      {"Europe/Moscow", local(2010, 3, 28, 2, 30), {}},
      {"Europe/Moscow", local(2010, 10, 31, 2, 30), {{14400, "MSD"}, {10800, "MSK"}}},
      {"Europe/Moscow", local(2010, 10, 31, 3, 0), {{10800, "MSK"}}},
      {"Europe/Moscow", local(2010, 10, 31, 1, 59, 59), {{14400, "MSD"}}},
      // Before 1919-07-01 Moscow kept its own mean time ("MMT", not "LMT").
      {"Europe/Moscow", local(1900, 1, 1, 12, 0), {{9017, "MMT"}}},
      {"Europe/Moscow", local(1870, 1, 1, 12, 0), {{9017, "LMT"}}},
      {"Europe/Moscow", local(1919, 6, 30, 12, 0), {{16279, "MDST"}}},
      {"Europe/Moscow", local(1919, 7, 1, 4, 15), {{16279, "MDST"}, {14400, "MSD"}}},
      {"Europe/Moscow", local(1919, 7, 1, 4, 31, 19), {{14400, "MSD"}}},
      {"Europe/Moscow", local(1922, 9, 30, 23, 30), {{10800, "MSK"}, {7200, "EET"}}},
      {"Europe/Moscow", local(1922, 10, 1, 0, 0), {{7200, "EET"}}},
      {"America/New_York", local(2024, 3, 10, 2, 30), {}},
      {"America/New_York", local(2024, 11, 3, 1, 30), {{-14400, "EDT"}, {-18000, "EST"}}},
      {"America/New_York", local(1850, 6, 1, 0, 0), {{-17762, "LMT"}}},
      // Half-hour daylight saving.
      {"Australia/Lord_Howe", local(2024, 4, 7, 1, 45), {{39600, "+11"}, {37800, "+1030"}}},
      {"Australia/Lord_Howe", local(2024, 10, 6, 2, 15), {}},
      {"Australia/Lord_Howe", local(2024, 10, 6, 2, 30), {{39600, "+11"}}},
      // Far after the last transition: the footer rule.
      {"America/New_York", local(2150, 7, 1, 12, 0), {{-14400, "EDT"}}},
      {"America/New_York", local(2150, 12, 1, 12, 0), {{-18000, "EST"}}},
      {"America/New_York", local(2150, 3, 8, 2, 30), {}},
      {"America/New_York", local(2150, 11, 1, 1, 30), {{-14400, "EDT"}, {-18000, "EST"}}},
      {"Australia/Sydney", local(2200, 1, 15, 12, 0), {{39600, "AEDT"}}},
      {"Australia/Sydney", local(2200, 4, 6, 2, 30), {{39600, "AEDT"}, {36000, "AEST"}}},
      {"Europe/Dublin", local(2199, 7, 1, 12, 0), {{3600, "IST"}}},
      {"Europe/Dublin", local(2199, 1, 1, 12, 0), {{0, "GMT"}}},
      {"Asia/Kolkata", local(2100, 1, 1, 0, 0), {{19800, "IST"}}},
      {"Etc/UTC", local(1800, 1, 1, 0, 0), {{0, "UTC"}}},
      // Asia/Manila skipped the whole day 1844-12-31.
      {"Asia/Manila", local(1844, 12, 31, 12, 0), {}},
  };
  for (const LocalCase& c : cases) {
    auto zone = find_zone(c.zone);
    ASSERT_TRUE(zone) << c.zone;
    const LocalOffsets got = zone->local_offsets(c.local_seconds);
    const std::string where =
        std::string(c.zone) + " " + format_date_time(from_seconds(c.local_seconds), "%Y-%m-%d %H:%M:%S");
    // This has to stop the test on a mismatch, because the loop below indexes c.want by got.count.
    ASSERT_EQ(got.count, c.want.size()) << where;
    for (std::size_t i = 0; i < got.count; ++i) {
      EXPECT_EQ(got.items[i].utc_offset, c.want[i].offset) << where;
      EXPECT_EQ(got.items[i].abbreviation, c.want[i].abbreviation) << where;
    }
  }
}

TEST(Zone, LocalSecondsAtTheEndsOfTheRangeStayDefined) {
  // The sanitizer build turns any overflow in the lookup window into a failure.
  const auto zone = find_zone("America/New_York");
  ASSERT_TRUE(zone);
  for (std::int64_t s : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    const LocalOffsets found = zone->local_offsets(s);
    // Both ends lie far from any change. The low end falls in the period before the first
    // transition, the high end in the last period, which runs to the top of the range.
    EXPECT_EQ(found.count, 1u) << s;
  }
}

TEST(Zone, NamesAreExactAndLinksResolve) {
  EXPECT_TRUE(find_zone("Europe/Moscow"));
  EXPECT_EQ(find_zone("europe/moscow").error(), ZoneError::UnknownZone);
  EXPECT_EQ(find_zone("Europe/Moscow ").error(), ZoneError::UnknownZone);
  // The binary search returns a position even when nothing matches; for an empty name that is the
  // first entry, and the comparison of names afterwards rejects it.
  EXPECT_EQ(find_zone("").error(), ZoneError::UnknownZone);
  EXPECT_EQ(find_zone("Nowhere/City").error(), ZoneError::UnknownZone);
  // Links: names of zic input "L" lines.
  for (const char* link : {"GMT", "Australia/LHI", "US/Eastern", "Asia/Calcutta", "W-SU"}) {
    EXPECT_TRUE(find_zone(link)) << link;
  }
  const auto names = zone_names();
  // The count belongs to one release of the zone data and must be adjusted when an update adds or
  // drops names.
  EXPECT_EQ(names.size(), 598u);  // 447 zones and 151 links in 2025b
  for (std::string_view n : names) {
    // find_zone also validates the image behind the name, so this loop runs the header, body and
    // footer checks over all the built-in data.
    EXPECT_TRUE(find_zone(n)) << n;
  }
}

TEST(Zone, RejectsDamagedData) {
  auto zone = find_zone("Europe/Moscow");
  ASSERT_TRUE(zone);
  std::vector<unsigned char> bytes = {'T', 'Z', 'i', 'f', '1'};
  // 44 bytes is exactly one header, so the length check passes and the version byte '1' causes the
  // rejection.
  bytes.resize(44, 0);
  EXPECT_EQ(Zone::from_tzif("x", bytes).error(), ZoneError::BadHeader);
  // The version is made acceptable first, so that the wrong magic bytes alone cause the next
  // failure.
  bytes[4] = '2';
  bytes[0] = 'X';
  EXPECT_EQ(Zone::from_tzif("x", bytes).error(), ZoneError::BadHeader);
  EXPECT_EQ(Zone::from_tzif("x", {}).error(), ZoneError::BadHeader);
}

// ---- comparison with zdump ------------------------------------------------

struct DumpLine {
  std::int64_t utc;
  std::string abbreviation;
  bool is_dst;
  std::int32_t offset;
};

int month_number(const std::string& m) {
  static constexpr std::array<const char*, 12> NAMES = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (m == NAMES[i]) return i + 1;
  }
  return 0;
}

// "Zone  Sun Mar 10 06:59:59 2024 UT = Sun Mar 10 01:59:59 2024 EST isdst=0 gmtoff=-18000"
std::vector<DumpLine> run_zdump(const std::string& zone) {
  // TZDIR points zdump at the zone files of this build instead of the system's, which may come
  // from another release. The -c option limits the output to the years of interest.
  const std::string cmd = "TZDIR='" TELLAVOR_BINARY_DIR "/platform/tz/zoneinfo' zdump -v -c 1800,2201 '" +
                          zone + "' 2>/dev/null";
  std::vector<DumpLine> out;
  FILE* p = popen(cmd.c_str(), "r");
  // A failed start gives an empty list, as does a missing zdump; the caller's check on the number
  // of lines reports both.
  if (p == nullptr) return out;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), p) != nullptr) {
    std::istringstream in(buf.data());
    std::string name, wd, mon, hms, ut, eq, wd2, mon2, hms2, abbr, dst, off;
    int day = 0, year = 0, day2 = 0, year2 = 0;
    // Lines that lack one of these fields, or that have something other than "UT" in its place,
    // are skipped instead of failing the test.
    if (!(in >> name >> wd >> mon >> day >> hms >> year >> ut >> eq >> wd2 >> mon2 >> day2 >> hms2 >>
          year2 >> abbr >> dst >> off) ||
        ut != "UT") {
      continue;
    }
    const int h = std::stoi(hms.substr(0, 2));
    const int mi = std::stoi(hms.substr(3, 2));
    const int s = std::stoi(hms.substr(6, 2));
    // The UT half of the line gives Unix seconds directly; the local date and time are read but
    // not used. substr(7) drops "gmtoff=", leaving for example "-18000".
    out.push_back(DumpLine{to_seconds(CivilDateTime{{year, month_number(mon), day}, {h, mi, s}}), abbr,
                           dst == "isdst=1", static_cast<std::int32_t>(std::stol(off.substr(7)))});
  }
  pclose(p);
  return out;
}

TEST(Zone, AgreesWithZdumpOnTheSameCompiledFiles) {
  const char* zones[] = {"Europe/Moscow",     "America/New_York",  "Australia/Lord_Howe",
                         "Europe/Dublin",     "Africa/Casablanca", "America/Sao_Paulo",
                         "Pacific/Chatham",   "Antarctica/Troll",  "Asia/Jerusalem",
                         "America/Nuuk",      "Asia/Tehran",       "Australia/Sydney",
                         "America/Santiago",  "Pacific/Apia",      "Asia/Manila",
                         "America/Iqaluit",   "Europe/London",     "Asia/Kolkata",
                         "Europe/Kyiv",       "America/Havana",    "Asia/Gaza"};
  for (const char* name : zones) {
    auto zone = find_zone(name);
    ASSERT_TRUE(zone) << name;
    const std::vector<DumpLine> lines = run_zdump(name);
    // Without this check an empty list would skip the loop below and the zone would pass untested.
    ASSERT_GT(lines.size(), 2u) << "no zdump output for " << name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const DumpLine& l = lines[i];
      const ZoneOffset got = zone->offset_at(l.utc);
      EXPECT_EQ(got.utc_offset, l.offset) << name << " at " << l.utc;
      EXPECT_EQ(got.abbreviation, l.abbreviation) << name << " at " << l.utc;
      EXPECT_EQ(got.is_dst, l.is_dst) << name << " at " << l.utc;
      // zdump prints each change as the second before and the instant of it:
      // between two changes nothing may change.
      if (i + 1 < lines.size() && lines[i + 1].utc > l.utc + 1) {
        const std::int64_t mid = l.utc + (lines[i + 1].utc - l.utc) / 2;
        EXPECT_EQ(zone->offset_at(mid).utc_offset, l.offset) << name << " at " << mid;
      }
      // The local clock reading of each instant is found again.
      const LocalOffsets back = zone->local_offsets(l.utc + l.offset);
      // A reading in a repeated hour yields two offsets, and the expected one may be either of
      // them, so the whole list is searched.
      bool found = false;
      for (const ZoneOffset& o : back.view()) found = found || o.utc_offset == l.offset;
      EXPECT_TRUE(found) << name << " local " << l.utc + l.offset;
    }
  }
}

}  // namespace
}  // namespace tellavor::platform::tz
