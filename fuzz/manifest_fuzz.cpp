// The updater's outside texts: the update manifest, the signature file it
// carries and the public-key forms. Every input is read as each of them.
// Whatever parses must hold up: an offered update is newer than ours and
// HTTPS, and no signature but the two genuine fixtures ever verifies the
// fixture file under the fixture key (a forgery would be a finding).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "platform/shell/updater/minisign.hpp"
#include "platform/shell/updater/semver.hpp"
#include "platform/shell/updater/updater.hpp"

namespace {

namespace shell = tellavor::platform::shell;
using tellavor::fuzz::check;

const std::string TESTDATA = TELLAVOR_SOURCE_DIR "/platform/shell/updater/testdata";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixtures {
  shell::MinisignKey key;
  shell::MinisignSignature genuine[2];
  Fixtures() {
    auto k = shell::parse_minisign_key_file(read_all(TESTDATA + "/minisign.pub"));
    auto a = shell::parse_minisign_signature(read_all(TESTDATA + "/update.bin.minisig"));
    auto b = shell::parse_minisign_signature(read_all(TESTDATA + "/update.bin.legacy.minisig"));
    check(k && a && b, "the fixtures parse");
    key = *k;
    genuine[0] = *a;
    genuine[1] = *b;
  }
};

bool same(const shell::MinisignSignature& x, const shell::MinisignSignature& y) {
  return x.prehashed == y.prehashed && x.key_id == y.key_id && x.signature == y.signature &&
         x.trusted_comment == y.trusted_comment && x.global_signature == y.global_signature;
}

void check_signature(const Fixtures& f, std::string_view text) {
  auto sig = shell::parse_minisign_signature(text);
  if (!sig) {
    check(!sig.error().empty(), "a signature error has a text");
    return;
  }
  if (shell::verify_minisign_file(f.key, *sig, TESTDATA + "/update.bin")) {
    check(same(*sig, f.genuine[0]) || same(*sig, f.genuine[1]), "only a genuine signature verifies",
          sig->trusted_comment);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixtures fixtures;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto found = shell::read_manifest(text, "0.4.1", "linux-x86_64");
  if (!found) {
    check(!found.error().empty(), "a manifest error has a text");
  } else if (*found) {
    const shell::Update& u = **found;
    check(u.url.starts_with("https://"), "the download is HTTPS", u.url);
    auto offered = shell::parse_semver(u.version);
    auto ours = shell::parse_semver("0.4.1");
    check(offered && ours && shell::compare(*offered, *ours) == std::strong_ordering::greater,
          "an offered update is newer", u.version);
    check(u.raw_json == text, "the raw manifest is kept whole");
    check_signature(fixtures, u.signature);
  }

  check_signature(fixtures, text);
  // A key that is not the fixture key never verifies the genuine signatures.
  for (auto key : {shell::parse_minisign_key_file(text), shell::parse_minisign_key_setting(text)}) {
    if (!key || key->public_key == fixtures.key.public_key) continue;
    for (const auto& sig : fixtures.genuine) {
      check(!shell::verify_minisign_file(*key, sig, TESTDATA + "/update.bin"), "another key verifies");
    }
  }
  return 0;
}
