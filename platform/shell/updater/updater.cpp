// Update check, download with signature check, and install by atomic rename.
#include "platform/shell/updater/updater.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/json/reader.hpp"
#include "platform/shell/updater/minisign.hpp"
#include "platform/shell/updater/semver.hpp"

namespace tellavor::platform::shell {

namespace {

// Finds a newer version, downloads it and puts it in place of an executable. check asks the
// endpoints in turn and has read_manifest turn the answer into an Update, whose address and
// signature text download then uses. download returns a path only once the file's signature has
// been verified. install_executable does not check the signature again, so it must be given a path
// that download returned. Downloads share one name pattern, by which clear_download_leftovers
// recognises old ones.
constexpr std::size_t MAX_MANIFEST_BYTES = 1 << 20;

// If a key occurs twice, the last one wins. The result points into `v` and is valid only as long
// as `v` is; anything but an object gives null.
const json::Value* member(const json::Value& v, std::string_view key) {
  if (v.kind != json::Value::Kind::Object) return nullptr;
  const json::Value* found = nullptr;
  for (const auto& [k, m] : v.members) {
    if (k == key) found = &m;
  }
  return found;
}

// A missing member and a null one are treated alike: an error when required, otherwise an empty
// string. A value of another type is an error in both cases, while an empty string passes even
// when required.
std::expected<std::string, std::string> text_member(const json::Value& v, std::string_view key, bool required) {
  const json::Value* m = member(v, key);
  if (!m || m->kind == json::Value::Kind::Null) {
    if (required) return std::unexpected("the manifest has no `" + std::string(key) + "`");
    return std::string();
  }
  if (m->kind != json::Value::Kind::String) {
    return std::unexpected("the manifest's `" + std::string(key) + "` is not a string");
  }
  return m->string;
}

std::string errno_text() { return std::strerror(errno); }

// Writes all of `data` to `fd`.
bool write_all(int fd, const char* data, std::size_t n) {
  // write may take only part of the data, so the loop moves on by what was taken. An interrupted
  // call took nothing and is repeated with the same bytes.
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The build's limit on the size of a download (256 MiB by default).
std::uint64_t default_max_download_bytes() {
  static_assert(TELLAVOR_UPDATE_MAX_BYTES > 0, "the download limit must be positive");
  return static_cast<std::uint64_t>(TELLAVOR_UPDATE_MAX_BYTES);
}

// Downloads are named after this pattern, the six X made unique by mkstemp.
constexpr std::string_view DOWNLOAD_NAME_PATTERN = "tellavor-update-XXXXXX";

// Whether `name` is one of ours: the pattern with its six X as letters or digits.
bool is_download_name(std::string_view name) {
  // Both the prefix (16 characters) and the length of the unique part (6) are derived from the
  // pattern, so the check follows any change to it. "tellavor-update-a1B2c3" passes; with one
  // character more or less it does not.
  constexpr std::string_view prefix = DOWNLOAD_NAME_PATTERN.substr(0, DOWNLOAD_NAME_PATTERN.find('X'));
  constexpr std::size_t unique = DOWNLOAD_NAME_PATTERN.size() - prefix.size();
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  if (name.size() != unique) return false;
  for (char c : name) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace

// Returns how many files were removed; a folder that cannot be opened counts as 0. A file still
// being downloaded, or waiting to be installed, matches the pattern as well and would be removed,
// so this belongs at a time when neither is under way.
std::size_t clear_download_leftovers(const std::filesystem::path& dir) {
  // O_NOFOLLOW makes the open fail if the folder's last component is a link, and O_DIRECTORY if it
  // is not a folder.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dfd < 0) return 0;
  // From here on the stream owns the descriptor and closedir closes it; only when fdopendir fails
  // do we close it ourselves.
  DIR* d = ::fdopendir(dfd);
  if (!d) {
    ::close(dfd);
    return 0;
  }
  // Names are collected first, so that the folder does not change while readdir is walking through
  // it.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    if (is_download_name(e->d_name)) names.emplace_back(e->d_name);
  }
  std::size_t removed = 0;
  for (const auto& name : names) {
    // Looked at through the folder's descriptor and without following links,
    // so only the entry itself is judged and only it is removed.
    struct stat info {};
    if (::fstatat(dfd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Folders, links and other users' files are left alone even when their names match.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::unlinkat(dfd, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

// Creates each missing level with mode 0700, for "a/b" first "a" and then "a/b". Existing parent
// folders keep their permissions; ownership and mode are checked on the last folder only.
std::expected<void, std::string> prepare_private_dir(const std::filesystem::path& dir) {
  if (dir.empty()) return std::unexpected(std::string("no download folder"));
  std::filesystem::path so_far;
  for (const auto& part : dir) {
    so_far /= part;
    if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected("cannot create the download folder " + so_far.string() + ": " + errno_text());
    }
  }
  // The last folder itself must not be a link, nor someone else's, nor open to others.
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) {
    return std::unexpected("cannot create the download folder " + dir.string() + ": " + errno_text());
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::unexpected("the download folder " + dir.string() + " is not a folder of our own");
  }
  // Any permission for group or others counts: 0755 & 077 is 055, so the folder is set to 0700,
  // while 0700 gives 0 and is left as it is.
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return std::unexpected("cannot close the download folder " + dir.string() + " to others: " + errno_text());
  }
  return {};
}

// There are three outcomes: an error text, an empty optional when the offered version is not newer
// than `current`, and a filled Update otherwise.
std::expected<std::optional<Update>, std::string> read_manifest(std::string_view text, std::string_view current,
                                                                std::string_view target) {
  auto parsed = json::parse_value(text);
  if (!parsed) return std::unexpected("the update manifest is not JSON: " + parsed.error().display());
  const json::Value& m = *parsed;
  if (m.kind != json::Value::Kind::Object) return std::unexpected(std::string("the update manifest is not an object"));
  auto version = text_member(m, "version", true);
  if (!version) return std::unexpected(version.error());
  auto offered = parse_semver(*version);
  if (!offered) return std::unexpected("the manifest's " + offered.error());
  auto ours = parse_semver(current);
  if (!ours) return std::unexpected("our own " + ours.error());
  // This comes before the other members are read, so a manifest with nothing newer is no error
  // even if it lacks an entry for our target.
  if (compare(*offered, *ours) != std::strong_ordering::greater) return std::optional<Update>();

  Update u;
  u.version = *version;
  u.current_version = std::string(current);
  auto notes = text_member(m, "notes", false);
  if (!notes) return std::unexpected(notes.error());
  u.body = *notes;
  auto date = text_member(m, "pub_date", false);
  if (!date) return std::unexpected(date.error());
  u.date = *date;
  u.raw_json = std::string(text);
  // A `platforms` member that is missing or not an object ends in the same error as a missing
  // target, because member gives null for each.
  const json::Value* platforms = member(m, "platforms");
  const json::Value* entry = platforms ? member(*platforms, target) : nullptr;
  if (!entry) return std::unexpected("the update manifest has no entry for " + std::string(target));
  auto url = text_member(*entry, "url", true);
  if (!url) return std::unexpected(url.error());
  if (!url->starts_with("https://")) return std::unexpected("the update address is not HTTPS: " + *url);
  u.url = *url;
  auto sig = text_member(*entry, "signature", true);
  if (!sig) return std::unexpected(sig.error());
  // The manifest carries the whole signature file as Base64. The Update keeps the decoded text,
  // which download parses.
  if (!base64_decode(*sig, u.signature)) return std::unexpected(std::string("the manifest's signature is not Base64"));
  return std::optional<Update>(std::move(u));
}

// Endpoints are tried in order and the first usable manifest decides. If none is usable, only the
// last endpoint's error is returned.
std::expected<std::optional<Update>, std::string> Updater::check(long timeout_ms, std::stop_token stop) const {
  if (config_.endpoints.empty()) return std::unexpected(std::string("no update endpoint is configured"));
  std::string last_error;
  for (const auto& endpoint : config_.endpoints) {
    std::string body;
    bool too_big = false;
    auto got = https_get(endpoint, HttpOptions{timeout_ms, config_.ca_file, stop}, nullptr, [&](std::string_view piece) {
      // The size is checked before appending, so the body never grows beyond 1 MiB. The flag
      // records why the transfer was ended, so that the error can say so.
      if (body.size() + piece.size() > MAX_MANIFEST_BYTES) {
        too_big = true;
        return false;
      }
      body.append(piece);
      return true;
    });
    if (!got) {
      last_error = too_big ? endpoint + ": the update manifest is too large" : got.error();
      continue;
    }
    auto update = read_manifest(body, config_.current_version, config_.target);
    // An empty optional is a success too: an endpoint that offers nothing newer ends the search,
    // and later ones are not asked.
    if (update) return update;
    last_error = update.error();
  }
  return std::unexpected(last_error);
}

std::expected<std::filesystem::path, std::string> Updater::download(
    const Update& update, long timeout_ms, const HttpStart& on_start,
    const std::function<void(std::size_t)>& on_progress, std::stop_token stop) const {
  // Key and signature are parsed before a file is created or a connection made, so a bad setting
  // costs no download.
  auto key = parse_minisign_key_setting(config_.pubkey);
  if (!key) return std::unexpected(key.error());
  auto sig = parse_minisign_signature(update.signature);
  if (!sig) return std::unexpected(sig.error());

  std::error_code ec;
  std::filesystem::path dir = config_.download_dir;
  // Only a configured folder is made private; the system's temporary folder is used with the
  // permissions it has.
  if (dir.empty()) {
    dir = std::filesystem::temp_directory_path(ec);
    if (ec) return std::unexpected("no temporary folder: " + ec.message());
  } else if (auto ready = prepare_private_dir(dir); !ready) {
    return std::unexpected(ready.error());
  }
  std::string name = (dir / DOWNLOAD_NAME_PATTERN).string();
  // mkstemp replaces the six X inside `name` itself and creates a new file that only we can read
  // and write. The path may therefore be taken from `name` only afterwards.
  int fd = ::mkstemp(name.data());
  if (fd < 0) return std::unexpected("cannot create the download file: " + errno_text());
  std::filesystem::path path(name);
  bool write_failed = false;
  // A configured limit of 0 means the build's default, not an unlimited download.
  const std::uint64_t cap = config_.max_download_bytes ? config_.max_download_bytes : default_max_download_bytes();
  auto got = https_get(update.url, HttpOptions{timeout_ms, config_.ca_file, stop, cap}, on_start,
                       [&](std::string_view piece) {
    if (!write_all(fd, piece.data(), piece.size())) {
      // A failed disk write also ends the transfer, so the flag is needed to tell it from a
      // network error.
      write_failed = true;
      return false;
    }
    if (on_progress) on_progress(piece.size());
    return true;
  });
  // close can report a write error that write did not, so its result counts. It also comes before
  // verification, which opens the file by its path.
  bool closed = ::close(fd) == 0;
  if (!got || write_failed || !closed) {
    std::filesystem::remove(path, ec);
    if (write_failed || !closed) return std::unexpected("cannot write the download file: " + errno_text());
    return std::unexpected(got.error());
  }
  // A file that fails verification is removed at once, so a returned path names a file whose
  // signature matched.
  if (auto ok = verify_minisign_file(*key, *sig, path); !ok) {
    std::filesystem::remove(path, ec);
    return std::unexpected(ok.error());
  }
  return path;
}

// The update is copied rather than moved, because the download folder may be on another file
// system, where rename does not work. The verified file is only read and stays where it is.
std::expected<void, std::string> install_executable(const std::filesystem::path& verified,
                                                    const std::filesystem::path& target) {
  struct stat target_stat {};
  mode_t mode = 0755;
  // An existing target passes its permissions on, and 07777 strips the file type bits: 0100755
  // becomes 0755. A target that does not exist yet gets 0755.
  if (::stat(target.c_str(), &target_stat) == 0) mode = target_stat.st_mode & 07777;
  std::filesystem::path dir = target.parent_path();
  // The temporary file lies in the target's own folder, which keeps the later rename within one
  // file system. For a bare file name `dir` is empty and the file goes to the current folder.
  std::string name = (dir / ".tellavor-install-XXXXXX").string();
  int out = ::mkstemp(name.data());
  if (out < 0) return std::unexpected("cannot write beside " + target.string() + ": " + errno_text());
  std::filesystem::path temp(name);
  // The caller's message is complete before this runs, so the close and remove in here cannot
  // change the error it reports.
  auto fail = [&](std::string why) -> std::expected<void, std::string> {
    if (out >= 0) ::close(out);
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return std::unexpected(std::move(why));
  };
  int in = ::open(verified.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail("cannot read the update: " + errno_text());
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(in);
      return fail("cannot read the update: " + errno_text());
    }
    if (n == 0) break;
    if (!write_all(out, buf.data(), static_cast<std::size_t>(n))) {
      ::close(in);
      return fail("cannot write the new executable: " + errno_text());
    }
  }
  ::close(in);
  // mkstemp made the file with mode 0600, so without this step the installed program could not be
  // executed.
  if (::fchmod(out, mode) != 0) return fail("cannot set the new executable's permissions: " + errno_text());
  // The contents must reach the disk before the rename, or a crash could leave the target's name
  // on an incomplete file.
  if (::fsync(out) != 0) return fail("cannot flush the new executable: " + errno_text());
  int closed = ::close(out);
  // Cleared even when close failed, so that fail does not close the same descriptor number again.
  out = -1;
  if (closed != 0) return fail("cannot write the new executable: " + errno_text());
  // The rename swaps the file in one step: whoever opens the target gets either the old program or
  // the complete new one, and a running process keeps the old file.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot replace " + target.string() + ": " + errno_text());
  // By now the new program is in place, so a folder that cannot be opened or flushed is not
  // reported as a failed install.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // the rename itself reaches the disk
    ::close(dfd);
  }
  return {};
}

}  // namespace tellavor::platform::shell
