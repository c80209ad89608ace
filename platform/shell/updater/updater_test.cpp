// The updater against a loopback HTTPS server: newer, same and older versions,
// time-out, broken and incomplete manifests, downloads with and without a
// length, tampered files and wrong keys (the file is deleted), and installs
// that replace a scratch executable or leave it alone when the rename fails.
#include "platform/shell/updater/updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "platform/shell/updater/testing/minisign_maker.hpp"
#include "platform/shell/updater/testing/tls_server.hpp"

namespace shell = tellavor::platform::shell;
namespace fs = std::filesystem;
using shell::testing::base64;
using shell::testing::MinisignMaker;
using shell::testing::TlsServer;

namespace {

// The fixture tests put a prepared answer on a path of a local server, build an Updater whose
// settings point there, call check or download, and then look at the result or the error text. For
// downloads they also count what remains in the scratch folder, because a refused file must not
// stay behind. Serving the same path again replaces the earlier answer, which is how the case
// tables reuse one server. The remaining tests need no server and call the free functions on
// scratch folders. A signature has to be made from the exact payload and with the same key maker
// that supplies the configured public key, or verification fails.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ScratchDir {
  fs::path path;
  ScratchDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string rather than a
    // literal.
    std::string t = (fs::temp_directory_path() / "tellavor-upd-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~ScratchDir() { fs::remove_all(path); }
  // Counts direct children only, so a folder with files in it counts as one entry.
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {})); }
};

// The signature text is Base64-encoded here, so callers pass it plain. The version and url go in
// unescaped and must hold no quotes or backslashes. Inside the raw string \n stays two characters,
// a JSON escape that becomes a real line break only when parsed. The Windows entry comes first so
// that a reader taking the first platform instead of its own would be caught.
std::string manifest(std::string_view version, const std::string& url, const std::string& sig_file) {
  return R"({"version":")" + std::string(version) + R"(","notes":"Исправления\nи улучшения","pub_date":"2027-01-15T12:00:00Z",)"
         R"("platforms":{"windows-x86_64":{"url":"https://example.invalid/x.exe","signature":"AAAA"},)"
         R"("linux-x86_64":{"url":")" + url + R"(","signature":")" + base64(sig_file) + R"("}}})";
}

// GoogleTest builds a new fixture object for each test, so routes, keys and downloaded files do
// not carry over from one test to the next.
class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    payload_ = std::string(300000, '\0');
    // Gives a repeatable, varied byte pattern: index 0 yields 0, and index 1 yields 7919 >> 3 =
    // 989, whose low byte is 221. The size makes the body arrive in several pieces.
    for (std::size_t i = 0; i < payload_.size(); ++i) payload_[i] = static_cast<char>((i * 7919) >> 3);
  }

  // Tests that need one different setting copy config() from this updater and change the copy. The
  // download limit stays zero here, which selects the build's own limit.
  shell::Updater updater(std::string endpoint_path = "/latest.json") {
    shell::UpdaterConfig c;
    c.endpoints = {server_.url(endpoint_path)};
    c.pubkey = maker_.key_setting();
    c.current_version = "0.4.1";
    c.ca_file = server_.ca_file().string();
    c.download_dir = downloads_.path;
    return shell::Updater(std::move(c));
  }

  TlsServer server_;
  MinisignMaker maker_;
  ScratchDir downloads_;
  std::string payload_;
};

}  // namespace

TEST_F(UpdaterTest, CheckFindsOnlyNewerVersions) {
  const std::string file_url = server_.url("/tellavor-0.5.0");
  server_.route("/latest.json", TlsServer::answer(manifest("0.5.0", file_url, maker_.sign(payload_))));
  auto found = updater().check(5000);
  ASSERT_TRUE(found) << found.error();
  // There are two layers to check: the outer expected says that the check worked, the inner
  // optional that a newer version exists.
  ASSERT_TRUE(*found);
  const auto& u = **found;
  EXPECT_EQ(u.version, "0.5.0");
  EXPECT_EQ(u.current_version, "0.4.1");
  EXPECT_EQ(u.date, "2027-01-15T12:00:00Z");
  EXPECT_EQ(u.body, "Исправления\nи улучшения");
  EXPECT_EQ(u.url, file_url);
  // The manifest carried this as Base64, so seeing the plain first line shows that check has
  // already decoded it.
  EXPECT_TRUE(u.signature.starts_with("untrusted comment: "));

  // Equal, older and pre-release: by semantic versioning 0.4.1-rc.1 comes before 0.4.1, so it is
  // no update either.
  for (const char* v : {"0.4.1", "0.4.0", "0.4.1-rc.1"}) {
    server_.route("/latest.json", TlsServer::answer(manifest(v, file_url, "x")));
    auto none = updater().check(5000);
    // Being up to date is a success with an empty optional, not an error.
    ASSERT_TRUE(none) << v << ": " << none.error();
    EXPECT_FALSE(*none) << v;
  }
}

TEST_F(UpdaterTest, CheckFailures) {
  struct Case {
    std::string what, answer, want;  // want: a part of the error text
    int delay_ms = 0;
  };
  // The cases that get past version parsing use 1.0.0, which is above 0.4.1. With an older version
  // the check could answer "no update" before it reached the fault under test. The text "imed out"
  // leaves off its first letter so that either capitalisation matches.
  const std::vector<Case> cases = {
      {"not JSON", TlsServer::answer("{\"version\": "), "the update manifest is not JSON"},
      {"no version", TlsServer::answer(R"({"platforms":{}})"), "the manifest has no `version`"},
      {"bad version", TlsServer::answer(R"({"version":"five"})"), "invalid version `five`"},
      {"no entry for us", TlsServer::answer(R"({"version":"1.0.0","platforms":{"windows-x86_64":{}}})"),
       "no entry for linux-x86_64"},
      {"plain HTTP download", TlsServer::answer(manifest("1.0.0", "http://127.0.0.1/x", "s")), "not HTTPS"},
      {"HTTP error", TlsServer::answer("gone", true, 404), "404"},
      {"redirect to HTTP", TlsServer::answer("", true, 302, "Location: http://127.0.0.1:1/latest.json\r\n"),
       "Protocol \"http\" not supported"},
      {"time-out", TlsServer::answer(manifest("1.0.0", server_.url("/f"), "s")), "imed out", 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.route("/latest.json", c.answer, c.delay_ms);
    auto start = std::chrono::steady_clock::now();
    // The delayed case gets 300 ms against an answer held back for 900 ms, so the time-out has to
    // fire first. The others get ample time, so that their own error shows.
    auto got = updater().check(c.delay_ms ? 300 : 5000);
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().find(c.want), std::string::npos) << got.error();
    if (c.delay_ms) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    }
  }
  // An untrusted certificate is refused.
  shell::UpdaterConfig c = updater().config();
  // Without the extra trust anchor nothing vouches for the server's certificate, so the check must
  // fail although the manifest itself is good.
  c.ca_file.clear();
  server_.route("/latest.json", TlsServer::answer(manifest("1.0.0", server_.url("/f"), "s")));
  EXPECT_FALSE(shell::Updater(c).check(5000));
}

TEST_F(UpdaterTest, DownloadWithAndWithoutLengthThenVerify) {
  for (bool with_length : {true, false}) {
    SCOPED_TRACE(with_length);
    server_.route("/f", TlsServer::answer(payload_, with_length));
    shell::Update u;
    u.url = server_.url("/f");
    u.signature = maker_.sign(payload_, with_length);  // both algorithms along the way
    // The outer optional records whether on_start ran at all, the inner one whether the server
    // announced a length. A single optional could not tell "not called" from "length unknown".
    std::optional<std::optional<std::uint64_t>> started;
    std::size_t received = 0;
    int pieces = 0;
    auto file = updater().download(
        u, 5000, [&](std::optional<std::uint64_t> n) { started = n; },
        [&](std::size_t n) {
          EXPECT_TRUE(started) << "Started comes first";
          // Each call reports the size of one piece, not a running total, so the pieces have to be
          // summed to reach 300000.
          received += n;
          ++pieces;
        });
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(started);
    if (with_length) {
      EXPECT_EQ(*started, payload_.size());
    } else {
      EXPECT_FALSE(*started);
    }
    EXPECT_EQ(received, payload_.size());
    // A single call would mean that progress is reported only once, at the end.
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(read_all(*file), payload_);
    // The verified file belongs to the caller, so the test removes it itself.
    fs::remove(*file);
  }
}

TEST_F(UpdaterTest, BadSignaturesDeleteTheFile) {
  MinisignMaker other;
  std::string tampered = payload_;
  // Flipping one bit keeps the length the same, so only the signature check can notice the change.
  tampered[1000] ^= 1;
  struct Case {
    std::string what, served, signature, want;
  };
  // Each case breaks a different part of the verification: the content, the key, and the trusted
  // comment. The last one replaces 11 characters with 11 others, leaving the layout of the
  // signature file intact.
  const std::vector<Case> cases = {
      {"tampered file", tampered, maker_.sign(payload_), "signature does not match"},
      {"wrong key id", payload_, other.sign(payload_), "signed with key"},
      {"edited trusted comment", payload_, [&] {
         std::string s = maker_.sign(payload_);
         s.replace(s.find("file:update"), 11, "file:other!");
         return s;
       }(), "trusted comment does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.route("/f", TlsServer::answer(c.served));
    shell::Update u;
    u.url = server_.url("/f");
    u.signature = c.signature;
    // Both callbacks are optional, and nullptr leaves them out.
    auto file = updater().download(u, 5000, nullptr, nullptr);
    ASSERT_FALSE(file);
    EXPECT_NE(file.error().find(c.want), std::string::npos) << file.error();
    EXPECT_EQ(downloads_.entries(), 0u) << "the refused file is gone";
  }
  // A transfer that fails midway leaves nothing either.
  server_.route("/f", TlsServer::answer("short", true, 500));
  shell::Update u;
  u.url = server_.url("/f");
  // The signature fits the body that is served, so the status 500 alone has to make the download
  // fail.
  u.signature = maker_.sign("short");
  EXPECT_FALSE(updater().download(u, 5000, nullptr, nullptr));
  EXPECT_EQ(downloads_.entries(), 0u);
}

// The limit is inclusive: with a payload of 300000 bytes, a limit of 299999 refuses it and a limit
// of 300000 accepts it. Each side is tried with and without an announced length, since an
// unannounced body can only be measured while it arrives.
TEST_F(UpdaterTest, DownloadsAboveTheLimitAreRefusedAndDeleted) {
  struct Case {
    std::string what;
    bool with_length;
    std::uint64_t limit;
    std::string want;  // a part of the error text; empty: the download succeeds
  };
  const std::uint64_t n = payload_.size();
  const std::vector<Case> cases = {
      {"announced above the limit", true, n - 1,
       "the download announces 300000 bytes, more than the limit of 299999 bytes"},
      {"grows past the limit", false, n - 1, "the download grew past the limit of 299999 bytes"},
      {"exactly the limit, announced", true, n, ""},
      {"exactly the limit, not announced", false, n, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.route("/f", TlsServer::answer(payload_, c.with_length));
    // config() returns a reference into a temporary Updater that is gone after this statement, so
    // the settings must be copied and not bound to a reference.
    shell::UpdaterConfig config = updater().config();
    config.max_download_bytes = c.limit;
    shell::Update u;
    u.url = server_.url("/f");
    u.signature = maker_.sign(payload_, false);  // legacy: the whole file is signed
    bool started = false;
    std::uint64_t received = 0;
    auto file = shell::Updater(config).download(
        u, 5000, [&](std::optional<std::uint64_t>) { started = true; }, [&](std::size_t k) { received += k; });
    if (c.want.empty()) {
      ASSERT_TRUE(file) << file.error();
      EXPECT_EQ(received, n);
      // Clearing accepted files keeps the folder empty for any case that counts its entries
      // afterwards.
      fs::remove(*file);
      continue;
    }
    ASSERT_FALSE(file);
    EXPECT_NE(file.error().find(c.want), std::string::npos) << file.error();
    // Progress must not report bytes beyond the limit, even when the excess is noticed only during
    // the transfer.
    EXPECT_LE(received, c.limit);
    if (c.with_length) {
      EXPECT_FALSE(started) << "refused before any of the body is read";
      EXPECT_EQ(received, 0u);
    }
    EXPECT_EQ(downloads_.entries(), 0u) << "the partial file is gone";
  }
}

TEST_F(UpdaterTest, DownloadsGoIntoAPrivateFolderMadeOnDemand) {
  server_.route("/f", TlsServer::answer(payload_));
  shell::UpdaterConfig config = updater().config();
  // None of these three levels exists yet, so download has to create the whole chain.
  config.download_dir = downloads_.path / "cache" / "com.tellavor.desktop" / "updates";
  shell::Update u;
  u.url = server_.url("/f");
  u.signature = maker_.sign(payload_);
  auto file = shell::Updater(config).download(u, 5000, nullptr, nullptr);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->parent_path(), config.download_dir);
  EXPECT_TRUE(file->filename().string().starts_with("tellavor-update-"));
  // Walks upward from the innermost folder and stops before the scratch folder, so each newly made
  // level is checked and not just the last.
  for (fs::path p = config.download_dir; p != downloads_.path; p = p.parent_path()) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
}

TEST(PreparePrivateDir, ClosesAnOpenFolderAndRefusesLinksAndFiles) {
  ScratchDir dir;
  fs::path open = dir.path / "open";
  fs::create_directory(open);
  ::chmod(open.c_str(), 0755);
  ASSERT_TRUE(shell::prepare_private_dir(open));
  struct stat st {};
  ::stat(open.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The link leads to the folder that was just accepted, so being a link is the only reason to
  // refuse it.
  fs::create_directory_symlink(open, dir.path / "link");
  std::ofstream(dir.path / "file") << "x";
  for (const char* name : {"link", "file"}) {
    auto got = shell::prepare_private_dir(dir.path / name);
    ASSERT_FALSE(got) << name;
    EXPECT_NE(got.error().find("is not a folder of our own"), std::string::npos) << got.error();
  }
  // A path below a regular file cannot be created, so this fails at an earlier step and with
  // another message than the ownership check.
  auto under_file = shell::prepare_private_dir(dir.path / "file" / "sub");
  ASSERT_FALSE(under_file);
  EXPECT_TRUE(under_file.error().starts_with("cannot create the download folder")) << under_file.error();
}

TEST_F(UpdaterTest, AStopRequestEndsADownloadEarly) {
  // The answer is held back for 4000 ms and the time-out is 600000 ms. An end within 2500 ms can
  // therefore come only from the stop request made after about 100 ms.
  server_.route("/f", TlsServer::answer(payload_), 4000);
  shell::Update u;
  u.url = server_.url("/f");
  u.signature = maker_.sign(payload_);
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  auto start = std::chrono::steady_clock::now();
  auto file = updater().download(u, 600000, nullptr, nullptr, stop.get_token());
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "the transfer was stopped");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(downloads_.entries(), 0u);
}

TEST(InstallExecutable, ReplacesTheTargetKeepingItsMode) {
  ScratchDir dir;
  fs::path target = dir.path / "tellavor";
  fs::path update = dir.path / "update.bin";
  // The temporary stream closes at the end of the statement, so the content is written out before
  // the install reads it.
  std::ofstream(target, std::ios::binary) << "old program";
  std::ofstream(update, std::ios::binary) << "new program";
  ::chmod(target.c_str(), 0750);
  ASSERT_TRUE(shell::install_executable(update, target));
  EXPECT_EQ(read_all(target), "new program");
  struct stat st {};
  ::stat(target.c_str(), &st);
  // The mask 07777 also covers the setuid, setgid and sticky bits, so gaining one of those would
  // fail too.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  // The two entries are the target and the update file: installing copies the verified file and
  // leaves the source in place.
  EXPECT_EQ(dir.entries(), 2u) << "no leftovers beside the target";
}

TEST(InstallExecutable, AFailedRenameKeepsTheOldFile) {
  ScratchDir dir;
  // The rename cannot put a file over a non-empty folder.
  fs::path target = dir.path / "tellavor";
  fs::create_directory(target);
  std::ofstream(target / "keep", std::ios::binary) << "old";
  fs::path update = dir.path / "update.bin";
  std::ofstream(update, std::ios::binary) << "new";
  auto got = shell::install_executable(update, target);
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().starts_with("cannot replace ")) << got.error();
  EXPECT_EQ(read_all(target / "keep"), "old");
  EXPECT_EQ(dir.entries(), 2u) << "the half-written copy is removed";

  // A missing source must fail without creating the target or a temporary copy.
  auto missing = shell::install_executable(dir.path / "nothing", dir.path / "other");
  ASSERT_FALSE(missing);
  EXPECT_EQ(dir.entries(), 2u);
}

TEST(DownloadLeftovers, OnlyOurOwnFilesGo) {
  ScratchDir s;
  const fs::path dir = s.path / "updates";
  fs::create_directory(dir);
  const fs::path outside = s.path / "keep-target";
  std::ofstream(outside) << "precious";
  fs::create_directory(s.path / "keep-dir");
  // The name fits the download pattern, so this file would be deleted if the link to its folder
  // were followed.
  std::ofstream(s.path / "keep-dir" / "tellavor-update-Inside") << "x";

  const std::vector<std::string> removed = {"tellavor-update-AbC123", "tellavor-update-zzzzzz",
                                            "tellavor-update-000000"};
  for (const auto& n : removed) std::ofstream(dir / n) << "partial download";
  // Other names, a link of our pattern (its target stays), a folder of our pattern.
  for (const char* n : {"tellavor-update-AbC12", "tellavor-update-AbC1234", "tellavor-update-Ab_123",
                        "tellavor-update-", "tellavor-install-AbC123", "Tellavor-update-AbC123", "notes.txt"}) {
    // These names each miss the pattern in one way, such as five or seven characters after the
    // prefix, an underscore, another prefix or a capital letter.
    std::ofstream(dir / n) << "not ours";
  }
  fs::create_symlink(outside, dir / "tellavor-update-LnK123");
  fs::create_symlink(s.path / "keep-dir", dir / "tellavor-update-LnKdir");
  fs::create_directory(dir / "tellavor-update-DiR123");
  std::ofstream(dir / "tellavor-update-DiR123" / "tellavor-update-Nested") << "x";

  EXPECT_EQ(shell::clear_download_leftovers(dir), removed.size());
  // symlink_status looks at the name itself without following links, so even a dangling link would
  // count as still there.
  for (const auto& n : removed) EXPECT_FALSE(fs::exists(fs::symlink_status(dir / n))) << n;
  std::size_t left = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++left;
  }
  // Ten remain: seven files with other names, two links and one folder.
  EXPECT_EQ(left, 10u);
  EXPECT_TRUE(fs::is_symlink(dir / "tellavor-update-LnK123"));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_TRUE(fs::exists(s.path / "keep-dir" / "tellavor-update-Inside"));
  EXPECT_TRUE(fs::exists(dir / "tellavor-update-DiR123" / "tellavor-update-Nested"));

  // A missing folder is no fault, and a folder reached through a link is not entered.
  EXPECT_EQ(shell::clear_download_leftovers(s.path / "missing"), 0u);
  // A matching name is needed here: had the linked folder been entered, this file would be gone
  // and the count would be 1.
  std::ofstream(dir / "tellavor-update-Again1") << "x";
  fs::create_directory_symlink(dir, s.path / "linked");
  EXPECT_EQ(shell::clear_download_leftovers(s.path / "linked"), 0u);
  EXPECT_TRUE(fs::exists(dir / "tellavor-update-Again1"));
}
