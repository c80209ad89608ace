// Signature checks: both algorithms verify, and a changed file, another key,
// an edited trusted comment or a malformed text are each refused.
#include "platform/shell/updater/minisign.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/shell/updater/testing/minisign_maker.hpp"

namespace shell = tellavor::platform::shell;
namespace fs = std::filesystem;
using tellavor::platform::shell::testing::MinisignMaker;

namespace {

// Exercises the signature parser and verifier together: texts come from MinisignMaker's throwaway
// keys or from stored files, are parsed, and are then verified against data on disk, because
// verification takes a path. Each ScratchFile writes its bytes when constructed and removes the
// file when destroyed, so it has to outlive the checks that use its path. Its name is built from
// the object's own address, which keeps files that exist at the same time apart. Where the kind of
// refusal matters, the tests compare the error text too.
struct ScratchFile {
  fs::path path = fs::temp_directory_path() / ("tellavor-sig-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // test can read the path.
  explicit ScratchFile(std::string_view data) { std::ofstream(path, std::ios::binary) << data; }
  ~ScratchFile() { fs::remove(path); }
};

}  // namespace

TEST(Minisign, VerifiesBothAlgorithmsAndRefusesEveryFault) {
  MinisignMaker maker, other;
  const std::string data(100000, 'x');
  ScratchFile file(data), changed(data + "!");
  auto key = shell::parse_minisign_key_setting(maker.key_setting());
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(key->key_id, maker.key_id);

  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    auto sig = shell::parse_minisign_signature(maker.sign(data, prehashed));
    ASSERT_TRUE(sig) << sig.error();
    EXPECT_EQ(sig->prehashed, prehashed);
    EXPECT_TRUE(shell::verify_minisign_file(*key, *sig, file.path));
    auto tampered = shell::verify_minisign_file(*key, *sig, changed.path);
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error(), "the update's signature does not match");
  }

  // The second maker has its own random key id, so the refusal has to name the signing key instead
  // of reporting a mismatch.
  auto foreign = shell::parse_minisign_signature(other.sign(data));
  ASSERT_TRUE(foreign);
  auto wrong_key = shell::verify_minisign_file(*key, *foreign, file.path);
  ASSERT_FALSE(wrong_key);
  EXPECT_TRUE(wrong_key.error().starts_with("the update is signed with key ")) << wrong_key.error();

  // Same key id, another key: the id matches, the signature does not.
  auto other_key = shell::parse_minisign_key_setting(other.key_setting());
  other_key->key_id = maker.key_id;
  auto sig = shell::parse_minisign_signature(maker.sign(data));
  EXPECT_FALSE(shell::verify_minisign_file(*other_key, *sig, file.path));

  // The global signature covers the signature bytes and the trusted comment, so this edit leaves
  // the file's own signature valid and only the comment check can refuse it.
  auto edited = *sig;
  edited.trusted_comment += " (edited)";
  auto bad_comment = shell::verify_minisign_file(*key, edited, file.path);
  ASSERT_FALSE(bad_comment);
  EXPECT_EQ(bad_comment.error(), "the signature's trusted comment does not match");
}

TEST(Minisign, RefusesMalformedTexts) {
  MinisignMaker maker;
  std::string good = maker.sign("abc");
  EXPECT_TRUE(shell::parse_minisign_signature(good));
  // The text ends in a newline, so the search starts one character before it and finds the end of
  // the third line; the cut drops the global signature.
  EXPECT_FALSE(shell::parse_minisign_signature(good.substr(0, good.rfind('\n', good.size() - 2))));
  std::string no_trusted = good;
  no_trusted.replace(no_trusted.find("trusted comment: "), 7, "comment");
  EXPECT_FALSE(shell::parse_minisign_signature(no_trusted));
  // The comment prefixes are right here, but "!!!" lies outside the Base64 alphabet, and "AAAA"
  // decodes to 3 bytes where a global signature has 64.
  EXPECT_FALSE(shell::parse_minisign_signature("untrusted comment: x\n!!!\ntrusted comment: y\nAAAA\n"));
  EXPECT_EQ(shell::parse_minisign_key_setting("").error(), "no update public key is configured");
  EXPECT_FALSE(shell::parse_minisign_key_setting("not base64!"));
  // Valid Base64 of the wrong length: 3 bytes instead of the 42 of algorithm, key id and key.
  EXPECT_FALSE(shell::parse_minisign_key_file("untrusted comment: x\nAAAA\n"));
}

TEST(Minisign, AcceptsSignaturesMadeByTheMinisignTool) {
  const fs::path dir = fs::path(TELLAVOR_SOURCE_DIR) / "platform/shell/updater/testdata";
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The setting form: Base64 of the whole key file, 152 characters.
  const std::string setting = tellavor::platform::shell::testing::base64(read(dir / "minisign.pub"));
  EXPECT_EQ(setting.size(), 152u);
  auto key = shell::parse_minisign_key_setting(setting);
  ASSERT_TRUE(key) << key.error();
  for (const char* name : {"update.bin.minisig", "update.bin.legacy.minisig"}) {
    SCOPED_TRACE(name);
    auto sig = shell::parse_minisign_signature(read(dir / name));
    ASSERT_TRUE(sig) << sig.error();
    EXPECT_EQ(sig->prehashed, std::string_view(name) == "update.bin.minisig");
    auto ok = shell::verify_minisign_file(*key, *sig, dir / "update.bin");
    EXPECT_TRUE(ok) << ok.error();
    ScratchFile changed(read(dir / "update.bin") + " ");
    EXPECT_FALSE(shell::verify_minisign_file(*key, *sig, changed.path));
  }
}
