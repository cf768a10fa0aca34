/*
 * Encrypts and decrypts buffers with the object's 32-byte key, either as raw bytes or as base64
 * text. The text calls are built on the binary ones, and those, like the in-place calls, end in
 * cryptBlocks, the one place that touches OpenSSL's cipher. A key has to be set first, since each
 * call uses whatever key holds at that moment. Text results belong to the object, binary results
 * to the caller.
 */
#include "core/EnDeTool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "engine/base/Log.h"

EnDeTool::EnDeTool() = default;

EnDeTool::~EnDeTool() {
    // reset() leaves the key alone, so it is wiped separately; OPENSSL_cleanse is not optimised
    // away as a plain memset before destruction could be.
    reset();
    OPENSSL_cleanse(key, sizeof(key));
}

// Takes the pointer by reference so the member itself becomes null, which makes a repeated drop
// harmless.
void EnDeTool::dropText(char*& text) {
    if (!text) return;
    delete[] text;
    text = nullptr;
}

void EnDeTool::reset() {
    dropText(encodedText_);
    dropText(decodedText_);
    hasEncodedText_ = false;
}

void EnDeTool::cryptkey(const char* text) {
    if (!text) return;
    // Wiping all 32 bytes first keeps the tail of a longer or raw key from surviving behind a
    // shorter text.
    OPENSSL_cleanse(key, sizeof(key));
    size_t n = strnlen(text, kKeyTextChars);
    std::memcpy(key, text, n);
    dropText(encodedText_);
    hasEncodedText_ = false;
}

void EnDeTool::setRawKey(const unsigned char* key32) {
    if (!key32) return;
    std::memcpy(key, key32, sizeof(key));
}

bool EnDeTool::cryptBlocks(unsigned char* buf, size_t blocks, bool encrypt) {
    if (blocks == 0) return true;
    // The expanded key lives only for this call; freeing the context wipes it.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // No context means nothing was processed, and the buffer is still as the caller passed it.
    if (!ctx) return false;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
    // EVP lengths are ints; feed large buffers in pieces of whole blocks.
    constexpr size_t kChunk = size_t{1} << 20;
    // kChunk is a multiple of 16 and ECB blocks do not depend on each other, so the split does not
    // change the result.
    size_t remaining = blocks * kBlockSize;
    unsigned char* p = buf;
    while (ok && remaining > 0) {
        size_t piece = std::min(remaining, kChunk);
        int outLen = 0;
        ok = EVP_CipherUpdate(ctx, p, &outLen, p, static_cast<int>(piece)) == 1 &&
             static_cast<size_t>(outLen) == piece;
        p += piece;
        remaining -= piece;
    }
    if (ok) {
        unsigned char tail[kBlockSize];
        int tailLen = 0;
        // With padding off and whole blocks fed in, nothing may be left over; a non-zero tail
        // counts as failure.
        ok = EVP_CipherFinal_ex(ctx, tail, &tailLen) == 1 && tailLen == 0;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) engine::logError("EnDeTool: cipher failure");
    return ok;
}

bool EnDeTool::encryptBlocks(unsigned char* buf, size_t len) {
    if (!buf || len % kBlockSize != 0) return false;
    return cryptBlocks(buf, len / kBlockSize, true);
}

bool EnDeTool::decryptBlocks(unsigned char* buf, size_t len) {
    if (!buf || len % kBlockSize != 0) return false;
    return cryptBlocks(buf, len / kBlockSize, false);
}

int EnDeTool::encodebinary(const char* data, unsigned len, char*& out) {
    out = nullptr;
    if (!data || len == 0) return -1;
    // Rounds up to whole blocks: 5 bytes give 16, 17 give 32, and exactly 16 stay 16 with no extra
    // padding block.
    size_t n = len <= kBlockSize ? size_t{kBlockSize} : (size_t{len} + kBlockSize - 1) / kBlockSize * kBlockSize;
    if (n > static_cast<size_t>(std::numeric_limits<int>::max())) return -1;
    char* buf = new char[n + 1]();
    std::memcpy(buf, data, len);
    if (!cryptBlocks(reinterpret_cast<unsigned char*>(buf), n / kBlockSize, true)) {
        delete[] buf;
        return -1;
    }
    out = buf;
    return static_cast<int>(n);
}

int EnDeTool::decodebinary(const char* data, unsigned len, char*& out) {
    out = nullptr;
    if (!data || len < kBlockSize) return -1;
    if (len > static_cast<unsigned>(std::numeric_limits<int>::max())) return -1;
    char* buf = new char[len];
    std::memcpy(buf, data, len);
    // The integer division leaves a partial block out: 20 bytes decrypt one block, and the last 4
    // stay as copied.
    if (!cryptBlocks(reinterpret_cast<unsigned char*>(buf), len / kBlockSize, false)) {
        delete[] buf;
        return -1;
    }
    out = buf;
    return static_cast<int>(len);
}

const char* EnDeTool::encodetext(const char* text) {
    // The old result is freed before text is read, so text must not be the pointer an earlier call
    // returned.
    dropText(encodedText_);
    hasEncodedText_ = false;
    if (!text) return nullptr;
    size_t len = std::strlen(text);
    if (len == 0 || len > std::numeric_limits<unsigned>::max()) return nullptr;
    char* cipher = nullptr;
    int n = encodebinary(text, static_cast<unsigned>(len), cipher);
    if (n < 0) return nullptr;
    // Base64 turns each started group of 3 bytes into 4 characters: 16 cipher bytes give 4 * 6 =
    // 24, plus the terminator.
    size_t b64Len = 4 * ((static_cast<size_t>(n) + 2) / 3);
    encodedText_ = new char[b64Len + 1]();
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encodedText_), reinterpret_cast<unsigned char*>(cipher), n);
    OPENSSL_cleanse(cipher, static_cast<size_t>(n));
    delete[] cipher;
    hasEncodedText_ = true;
    return encodedText_;
}

const char* EnDeTool::decodetext(const char* base64) {
    dropText(decodedText_);
    if (!base64) return nullptr;
    size_t len = std::strlen(base64);
    if (len == 0 || len % 4 != 0 || len > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    size_t padding = 0;
    if (base64[len - 1] == '=') ++padding;
    if (len >= 2 && base64[len - 2] == '=') ++padding;
    std::vector<unsigned char> raw(len / 4 * 3);
    int rawLen = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(base64), static_cast<int>(len));
    // Also keeps the unsigned subtraction below from wrapping. For 24 characters ending in two
    // "=", 18 decoded bytes less 2 give one 16-byte block.
    if (rawLen < 0 || static_cast<size_t>(rawLen) < padding) return nullptr;
    // EVP_DecodeBlock counts the "=" padding as zero bytes.
    size_t cipherLen = static_cast<size_t>(rawLen) - padding;
    if (cipherLen == 0 || cipherLen % kBlockSize != 0) return nullptr;
    char* plain = nullptr;
    int n = decodebinary(reinterpret_cast<const char*>(raw.data()), static_cast<unsigned>(cipherLen), plain);
    OPENSSL_cleanse(raw.data(), raw.size());
    if (n < 0) return nullptr;
    // The plain text is followed by its zero padding; one more zero ends a
    // text that filled its last block.
    decodedText_ = new char[static_cast<size_t>(n) + 1]();
    std::memcpy(decodedText_, plain, static_cast<size_t>(n));
    OPENSSL_cleanse(plain, static_cast<size_t>(n));
    delete[] plain;
    return decodedText_;
}
