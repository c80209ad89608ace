// Semantic versions (semver.org 2.0.0): parsing "MAJOR.MINOR.PATCH[-pre][+build]"
// and precedence, by which the updater decides whether a published version is newer.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tellavor::platform::shell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
  // Build metadata is read and dropped: it takes no part in precedence.
};

// A leading "v" is accepted ("v1.2.3"), as manifests often carry it.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

// Precedence: numbers first, then a version with a pre-release is lower than
// without; identifiers compare numerically when both are numeric, numeric ones
// lower than alphanumeric ones, and a shorter list lower when all else is equal.
std::strong_ordering compare(const SemVer& a, const SemVer& b);

}  // namespace tellavor::platform::shell
