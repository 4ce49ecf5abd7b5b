// ead-keygen, the program that makes a software house's own key pair: the two
// files it writes form one key pair the signing library signs and validates
// with, the private one is its owner's alone, and existing key files are never
// replaced.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "signer/key_files.h"
#include "signer/sign_bema.h"
#include "support/sandbox_platform.h"

namespace {

using zel::test::KeyFile;
using zel::test::ReadKeyFile;

class KeygenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zel::platform::NativeIsWindows()) GTEST_SKIP() << "runs ead-keygen through a POSIX shell";
  }
  // ead-keygen's exit status for `arguments` (already quoted for a POSIX
  // shell), its output discarded.
  int Run(const std::string& arguments) {
    std::string command = std::string("'") + EAD_KEYGEN + "' " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
#if defined(_WIN32)
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }
  std::string Read(const std::string& path) {
    std::string content;
    EXPECT_TRUE(zel::platform::Current().ReadWholeFile(path, &content)) << path;
    return content;
  }

  zel::test::SandboxPlatform sandbox_;
};

bool IsUpperHex(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST_F(KeygenTest, WritesOneKeyPairTheSignerUses) {
  // The folder and its parent are made as needed.
  const std::string folder = sandbox_.Path("keys/house");
  ASSERT_EQ(Run("'" + folder + "'"), 0);

  KeyFile private_key = ReadKeyFile(folder + "/ead-private.key");
  KeyFile public_key = ReadKeyFile(folder + "/ead-public.key");
  ASSERT_TRUE(private_key.read);
  ASSERT_TRUE(public_key.read);
  ASSERT_EQ(private_key.values.size(), 2u);
  ASSERT_EQ(public_key.values.size(), 2u);
  const std::string& modulus = private_key.values[0];
  EXPECT_EQ(modulus.size(), 256u);
  EXPECT_TRUE(IsUpperHex(modulus));
  EXPECT_GE(modulus[0], '8') << "a 1024-bit modulus";
  EXPECT_EQ(private_key.values[1].size(), 256u);
  EXPECT_TRUE(IsUpperHex(private_key.values[1]));
  EXPECT_EQ(public_key.values[0], modulus);
  EXPECT_EQ(public_key.values[1], "010001");

  const std::string path = sandbox_.Path("signed.txt");
  ASSERT_TRUE(zel::platform::Current().WriteWholeFile(path, "E01 one record\r\n"));
  ASSERT_EQ(generateEAD(path.c_str(), modulus.c_str(), private_key.values[1].c_str(), nullptr, 1),
            1);
  EXPECT_EQ(validateFile(path.c_str(), modulus.c_str(), public_key.values[1].c_str()), 1);

  // Only the owner may read the private key; the public one is for anyone.
  namespace fs = std::filesystem;
  const fs::perms others = fs::perms::group_all | fs::perms::others_all;
  EXPECT_EQ(fs::status(folder + "/ead-private.key").permissions() & others, fs::perms::none);
  EXPECT_NE(fs::status(folder + "/ead-public.key").permissions() & fs::perms::others_read,
            fs::perms::none);
}

TEST_F(KeygenTest, NeverReplacesAKeyFile) {
  const std::string folder = sandbox_.Path("keys");
  ASSERT_EQ(Run("'" + folder + "'"), 0);
  const std::string private_before = Read(folder + "/ead-private.key");
  const std::string public_before = Read(folder + "/ead-public.key");

  EXPECT_EQ(Run("'" + folder + "'"), 1);
  EXPECT_EQ(Read(folder + "/ead-private.key"), private_before);
  EXPECT_EQ(Read(folder + "/ead-public.key"), public_before);

  // One of the two files is enough to refuse, and nothing is added beside it.
  const std::string half = sandbox_.Path("half");
  ASSERT_TRUE(zel::platform::Current().MakeDirectory(half));
  ASSERT_TRUE(zel::platform::Current().WriteWholeFile(half + "/ead-public.key", "kept"));
  EXPECT_EQ(Run("'" + half + "'"), 1);
  EXPECT_EQ(Read(half + "/ead-public.key"), "kept");
  EXPECT_FALSE(zel::platform::Current().FileExists(half + "/ead-private.key"));
}

TEST_F(KeygenTest, RefusesAMissingOrExtraArgument) {
  EXPECT_EQ(Run(""), 1);
  EXPECT_EQ(Run("''"), 1);
  EXPECT_EQ(Run("'" + sandbox_.Path("a") + "' '" + sandbox_.Path("b") + "'"), 1);
  EXPECT_FALSE(zel::platform::Current().DirectoryExists(sandbox_.Path("a")));
}

}  // namespace
