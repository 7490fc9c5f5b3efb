// SPDX-License-Identifier: Zlib
// Crypto.cpp: random numbers from the kernel, hashes from libcrypto.
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace Crypto {
namespace {

// Fills all n bytes or returns false. getrandom may hand back fewer bytes than asked, so the loop
// goes on from where the last call stopped.
bool Fill(unsigned char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0) {
            // A signal came before any byte was written; the same request is made again.
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

std::string Hex(const unsigned char* data, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // High half first, so 0x4F becomes "4f".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> data(bytes);
    if (!Fill(data.data(), bytes)) return "";
    return Hex(data.data(), bytes);
}

bool RandomU32(std::uint32_t& value) {
    unsigned char b[4];
    if (!Fill(b, 4)) return false;
    // Widened before shifting: a byte of 0x80 or more shifted by 24 would not fit the int it is
    // promoted to. Bytes 01 02 03 04 give 0x01020304.
    value = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    return true;
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof digest);
}

std::uint32_t HmacU32(const std::string& key, const std::string& message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &length);
    // The fixed byte order makes the number the same on every machine; the rest of the 32-byte MAC
    // is dropped.
    return (std::uint32_t(mac[0]) << 24) | (std::uint32_t(mac[1]) << 16) | (std::uint32_t(mac[2]) << 8) | mac[3];
}

bool SameText(const std::string& a, const std::string& b) {
    // Sizes come first because CRYPTO_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Crypto
