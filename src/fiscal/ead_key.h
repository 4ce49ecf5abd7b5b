// This installation's EAD signing key, held by the driver in plain as the
// fiscal rules' signing component expects: kEadModulus and
// kEadPrivateExponent, 256 hexadecimal digits each, and kEadPublicExponent
// ("010001", 65537).
//
// The values are generated into the build tree when the project is
// configured (cmake/ead_key.cmake). By default they are the demonstration key
// (signer/demo-key), which every copy of the project shares, so its
// signatures prove nothing to a tax office; a software house configures with
// ZEL_EAD_KEY_DIR naming its own key pair, made by ead-keygen. The public
// half, as the tax office's validator takes it, is written to
// bin/ead-public.pem beside the build's programs.
#pragma once

#include "fiscal/ead_key_values.h"
