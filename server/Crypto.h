// SPDX-License-Identifier: Zlib
// Crypto.h: the few cryptographic steps the board needs, on OpenSSL's libcrypto.
#pragma once

#include <cstdint>
#include <string>

namespace Crypto {

// bytes random bytes from the kernel (getrandom(2)), as lower-case hex; empty
// when the kernel cannot give them.
std::string RandomHex(std::size_t bytes);
// A uniformly random 32-bit number from the kernel; false when it cannot.
bool RandomU32(std::uint32_t& value);
// SHA-256 of text, lower-case hex.
std::string Sha256Hex(const std::string& text);
// The first four bytes of HMAC-SHA256(key, message), big-endian.
std::uint32_t HmacU32(const std::string& key, const std::string& message);
// Compares without an early exit, so the time says nothing of where they differ.
bool SameText(const std::string& a, const std::string& b);

}  // namespace Crypto
