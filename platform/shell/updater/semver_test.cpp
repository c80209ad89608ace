// Version precedence as semver.org orders it, and the texts it refuses.
#include "platform/shell/updater/semver.hpp"

#include <gtest/gtest.h>

namespace shell = tellavor::platform::shell;

// Runs parsing and ranking together, first over a rising list of versions and then over texts that
// must be refused. Only neighbours in the list are compared, each pair in both directions, so a
// new entry has to go at its exact place in the order.
TEST(SemVer, PrecedenceFollowsTheStandardsOrder) {
  // Strictly increasing (semver.org section 11 and its example list).
  const char* ordered[] = {"0.4.0",       "0.4.1-alpha",      "0.4.1-alpha.1", "0.4.1-alpha.beta", "0.4.1-beta",
                           "0.4.1-beta.2", "0.4.1-beta.11",   "0.4.1-rc.1",    "0.4.1",            "0.4.2",
                           "0.10.0",      "1.0.0",            "10.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = shell::parse_semver(ordered[i]);
    auto b = shell::parse_semver(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_EQ(shell::compare(*a, *b), std::strong_ordering::less) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_EQ(shell::compare(*b, *a), std::strong_ordering::greater);
  }
  // Neither the leading "v" nor the build metadata may affect the result.
  EXPECT_EQ(shell::compare(*shell::parse_semver("v0.4.1+build.7"), *shell::parse_semver("0.4.1")),
            std::strong_ordering::equal);
}

TEST(SemVer, RefusesMalformedVersions) {
  // "-1.2.3" fails because its first dash leaves an empty core, and "1.2.3 " because the space
  // makes the patch part non-numeric.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.x",
                          "1.2.3+", "1.2.3 ", "-1.2.3"}) {
    auto v = shell::parse_semver(bad);
    EXPECT_FALSE(v) << bad;
    if (!v) {
      EXPECT_EQ(v.error(), "invalid version `" + std::string(bad) + "`");
    }
  }
}
