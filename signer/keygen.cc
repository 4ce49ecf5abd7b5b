// ead-keygen: makes a software house's own EAD key pair with the signing
// library's key generation (the pair genkkey answers) and writes it into a
// folder, in the form the build takes with ZEL_EAD_KEY_DIR
// (cmake/ead_key.cmake):
//
//   ead-private.key  the modulus, then the private exponent
//   ead-public.key   the modulus, then the public exponent (010001)
//
// one value per line after "#" comment lines. The folder is created when
// missing. Existing key files are never replaced: a private key whose public
// half the tax office already holds must not be lost to a second run.
//
//   ead-keygen <folder>
//
// Exit status 0 when both files were written; 1 on a usage error, an existing
// key file or a failure (with a message on standard error).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "signer/ead.h"

namespace {

namespace platform = zel::platform;

constexpr char kPrivateName[] = "ead-private.key";
constexpr char kPublicName[] = "ead-public.key";

std::string Join(const std::string& folder, const char* name) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "ead-keygen: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: ead-keygen <folder>\n");
    return 1;
  }
  const std::string folder = argv[1];
  const std::string private_path = Join(folder, kPrivateName);
  const std::string public_path = Join(folder, kPublicName);
  platform::Platform& os = platform::Current();
  for (const std::string& path : {private_path, public_path}) {
    if (os.FileExists(path)) return Fail(path + " exists already; it is left as it is");
  }
  if (!os.MakeDirectory(folder)) return Fail("cannot create the folder " + folder);

  // The library's C++ routine rather than its genkkey entry point: on 32-bit
  // Windows the entry points are exported without the decoration a
  // __stdcall caller links against.
  zel::ead::KeyPair pair;
  if (!zel::ead::GenerateKeyPair(&pair)) return Fail("the key pair could not be made");

  const std::string private_text =
      std::string(
          "# EAD private key made by ead-keygen: the modulus, then the private\n"
          "# exponent. Keep this file secret and out of version control.\n") +
      pair.modulus + "\n" + pair.private_exponent + "\n";
  const std::string public_text =
      std::string(
          "# EAD public key made by ead-keygen: the modulus, then the public\n"
          "# exponent, the two values the tax office's validator takes.\n") +
      pair.modulus + "\n" + pair.public_exponent + "\n";
  // The private file is made readable by its owner alone before the key goes
  // into it.
  if (!os.WriteWholeFile(private_path, "")) return Fail("cannot write " + private_path);
  std::error_code ignored;
  std::filesystem::permissions(
      private_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
      ignored);
  if (!os.WriteWholeFile(private_path, private_text) ||
      !os.WriteWholeFile(public_path, public_text)) {
    os.RemoveFile(private_path);
    os.RemoveFile(public_path);
    return Fail("cannot write the key files into " + folder);
  }
  std::printf(
      "EAD key pair written: %s and %s\n"
      "Configure the build with -DZEL_EAD_KEY_DIR=%s; its bin/ead-public.pem is then\n"
      "the public key for the tax office.\n",
      private_path.c_str(), public_path.c_str(), folder.c_str());
  return 0;
}
