// The updater: reads the JSON update manifest from the configured HTTPS
// endpoints, compares its version with ours, downloads the update to a
// temporary file and verifies its minisign signature, and installs it by
// replacing the executable atomically.
//
// Manifest (the form desktop updaters commonly publish):
//   {"version": "0.5.0", "notes": "…", "pub_date": "2027-01-15T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<Base64 of the .minisig file>"}}}
// "notes" and "pub_date" may be absent; other keys are ignored.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/updater/http.hpp"

namespace tellavor::platform::shell {

inline constexpr std::string_view UPDATE_TARGET = "linux-x86_64";

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // HTTPS addresses of the manifest, tried in order
  std::string pubkey;                  // Base64 of the minisign public-key file
  std::string current_version;
  std::string target = std::string(UPDATE_TARGET);
  std::string ca_file;                 // tests only: extra trust anchors for the loopback server
  std::filesystem::path download_dir;  // empty: the system's temporary folder
  std::uint64_t max_download_bytes = 0;  // zero takes the build's limit (TELLAVOR_UPDATE_MAX_BYTES)
};

// Deletes the downloads an earlier run left behind (killed mid-transfer, or
// never installed): only regular files of our own directly inside `dir` named
// as downloads are ("tellavor-update-" and six letters or digits); links,
// folders and other names are left alone, and a `dir` that is itself a link is
// not entered. Answers how many files
// went; a missing folder is no fault.
std::size_t clear_download_leftovers(const std::filesystem::path& dir);

// Makes `dir` (and any missing folder above it) with mode 0700 and checks that
// it is a real folder of our own, closed to others, before files go into it.
std::expected<void, std::string> prepare_private_dir(const std::filesystem::path& dir);

struct Update {
  std::string version;
  std::string current_version;
  std::string date;       // the manifest's pub_date, or empty
  std::string body;       // release notes, or empty
  std::string raw_json;   // the whole manifest as received
  std::string url;
  std::string signature;  // the signature file's text
};

// Reads a manifest against our version: the update when it is newer, else nothing.
std::expected<std::optional<Update>, std::string> read_manifest(std::string_view json, std::string_view current,
                                                                std::string_view target);

class Updater {
 public:
  explicit Updater(UpdaterConfig config) : config_(std::move(config)) {}

  std::expected<std::optional<Update>, std::string> check(long timeout_ms, std::stop_token stop = {}) const;

  // Downloads and verifies; returns the verified file (the caller owns it). A
  // file that fails its signature is deleted.
  std::expected<std::filesystem::path, std::string> download(const Update& update, long timeout_ms,
                                                             const HttpStart& on_start,
                                                             const std::function<void(std::size_t)>& on_progress,
                                                             std::stop_token stop = {}) const;

  const UpdaterConfig& config() const { return config_; }

 private:
  UpdaterConfig config_;
};

// Puts `verified` in place of `target`: copies it beside the target, flushes
// it to disk, gives it the target's permissions and renames it over the target.
// On any failure the target is left as it was.
std::expected<void, std::string> install_executable(const std::filesystem::path& verified,
                                                    const std::filesystem::path& target);

}  // namespace tellavor::platform::shell
