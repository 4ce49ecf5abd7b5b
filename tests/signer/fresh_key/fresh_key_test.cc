// A software house's own key, end to end: ead-keygen made a fresh key pair
// while this program was built, cmake/ead_key.cmake turned it into the
// fiscal/ead_key.h this program is compiled with (as ZEL_EAD_KEY_DIR does for
// the driver), and the compiled key signs files that validate with that
// pair's public key, not with the demonstration key.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fiscal/ead_key.h"
#include "signer/key_files.h"
#include "signer/sign_bema.h"
#include "support/sandbox_platform.h"

namespace {

using zel::fiscal::kEadModulus;
using zel::fiscal::kEadPrivateExponent;
using zel::fiscal::kEadPublicExponent;
using zel::test::KeyFile;
using zel::test::ReadKeyFile;

class FreshKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(FRESH_KEY_DIR)
    GTEST_SKIP() << "a cross build runs no program of its own to make the key";
#else
    fresh_private_ = ReadKeyFile(std::string(FRESH_KEY_DIR) + "/ead-private.key");
    fresh_public_ = ReadKeyFile(std::string(FRESH_KEY_DIR) + "/ead-public.key");
    demo_public_ = ReadKeyFile(std::string(DEMO_KEY_DIR) + "/ead-public.key");
    ASSERT_EQ(fresh_private_.values.size(), 2u);
    ASSERT_EQ(fresh_public_.values.size(), 2u);
    ASSERT_EQ(demo_public_.values.size(), 2u);
#endif
  }
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = sandbox_.Path(name);
    EXPECT_TRUE(zel::platform::Current().WriteWholeFile(path, content));
    return path;
  }

  zel::test::SandboxPlatform sandbox_;
  KeyFile fresh_private_;
  KeyFile fresh_public_;
  KeyFile demo_public_;
};

TEST_F(FreshKeyTest, TheCompiledKeyIsTheFreshPair) {
  EXPECT_EQ(std::string(kEadModulus), fresh_private_.values[0]);
  EXPECT_EQ(std::string(kEadPrivateExponent), fresh_private_.values[1]);
  EXPECT_EQ(std::string(kEadPublicExponent), fresh_public_.values[1]);
  EXPECT_NE(std::string(kEadModulus), demo_public_.values[0]);
}

TEST_F(FreshKeyTest, SignaturesValidateWithThePairsPublicKeyOnly) {
  std::string path = Write("LMFS_0812202609507.txt", "LEITURA\r\nREDUCAO 0001\r\n");
  ASSERT_EQ(generateEAD(path.c_str(), kEadModulus, kEadPrivateExponent, nullptr, 1), 1);
  EXPECT_EQ(
      validateFile(path.c_str(), fresh_public_.values[0].c_str(), fresh_public_.values[1].c_str()),
      1);
  EXPECT_EQ(
      validateFile(path.c_str(), demo_public_.values[0].c_str(), demo_public_.values[1].c_str()),
      kSignMismatch);
}

// The tax office's side: bin/ead-public.pem of such a build (made here from
// the fresh pair) recovers the digest block with OpenSSL.
TEST_F(FreshKeyTest, OpenSslRecoversTheDigestBlockWithThePem) {
#if defined(FRESH_KEY_PEM)
  if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
  const std::string body = "E01 record\r\n";
  std::string path = Write("signed.txt", body);
  std::string digits(256, ' ');
  ASSERT_EQ(generateEAD(path.c_str(), kEadModulus, kEadPrivateExponent, digits.data(), 1), 1);
  std::string binary;
  for (size_t i = 0; i < digits.size(); i += 2) {
    binary += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  std::string signature = Write("sig.bin", binary);
  std::string recovered = sandbox_.Path("block.bin");
  std::string command = std::string("openssl pkeyutl -verifyrecover -pubin -inkey '") +
                        FRESH_KEY_PEM + "' -pkeyopt rsa_padding_mode:none -in '" + signature +
                        "' -out '" + recovered + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string block;
  ASSERT_TRUE(zel::platform::Current().ReadWholeFile(recovered, &block));
  ASSERT_EQ(block.size(), 128u);
  unsigned char md5[16];
  gcry_md_hash_buffer(GCRY_MD_MD5, md5, body.data(), body.size());
  EXPECT_EQ(block[0], '\x10');
  EXPECT_EQ(block.substr(1, 16), std::string(reinterpret_cast<char*>(md5), 16));
#endif
}

}  // namespace
