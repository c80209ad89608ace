// Signing as minisign does: the signature over BLAKE2b-512 of the data (or the
// data itself), then the global signature over signature and trusted comment.
#include "platform/shell/updater/testing/minisign_maker.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace tellavor::platform::shell::testing {

// Makes random Ed25519 keys and the key and signature texts that the updater's parser reads. The
// constructor starts libsodium and fills the key pair and key id, which key_setting and sign then
// share, so both texts of one maker belong together. The binary parts are joined first and encoded
// afterwards by base64.
std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

MinisignMaker::MinisignMaker() {
  // A repeated start returns 1, not an error, so several makers can live in one process.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  crypto_sign_keypair(public_key_.data(), secret_key_.data());
  randombytes_buf(key_id.data(), key_id.size());
}

std::string MinisignMaker::key_setting() const {
  // The key line holds 2 + 8 + 32 = 42 bytes, which Base64 turns into 56 characters. The whole
  // file is then encoded once more to form the setting.
  std::string raw = "Ed";
  raw.append(reinterpret_cast<const char*>(key_id.data()), key_id.size());
  raw.append(reinterpret_cast<const char*>(public_key_.data()), public_key_.size());
  std::string file = "untrusted comment: minisign public key for tests\n" + base64(raw) + "\n";
  return base64(file);
}

std::string MinisignMaker::sign(std::string_view data, bool prehashed, std::string_view trusted_comment) const {
  std::vector<unsigned char> message;
  if (prehashed) {
    // The hash is 64 bytes long and is made without a key, hence the null key of length 0 below.
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(message.data(), message.size(), reinterpret_cast<const unsigned char*>(data.data()),
                       data.size(), nullptr, 0);
  } else {
    message.assign(data.begin(), data.end());
  }
  unsigned char sig[64];
  crypto_sign_detached(sig, nullptr, message.data(), message.size(), secret_key_.data());
  // Algorithm, key id and signature make 2 + 8 + 64 = 74 bytes, or 100 characters of Base64.
  std::string line = prehashed ? "ED" : "Ed";
  line.append(reinterpret_cast<const char*>(key_id.data()), key_id.size());
  line.append(reinterpret_cast<const char*>(sig), 64);
  // Only the raw signature and the comment without its prefix are signed here; the algorithm and
  // key id are left out. The verifier has to join the same bytes in the same order.
  std::string global_msg(reinterpret_cast<const char*>(sig), 64);
  global_msg += trusted_comment;
  unsigned char global[64];
  crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_msg.data()), global_msg.size(),
                       secret_key_.data());
  return "untrusted comment: signature from minisign secret key\n" + base64(line) + "\ntrusted comment: " +
         std::string(trusted_comment) + "\n" + base64(std::string_view(reinterpret_cast<const char*>(global), 64)) +
         "\n";
}

}  // namespace tellavor::platform::shell::testing
