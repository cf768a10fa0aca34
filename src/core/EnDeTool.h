#pragma once

#include <cstddef>

// AES-256 in ECB mode with zero padding: the save files' cipher.
//
// Usage: reset(), cryptkey(keyText), then encodebinary or decodebinary. The
// buffers they hand out belong to the caller (release with delete[]).
class EnDeTool {
public:
    static constexpr int kBlockSize = 16;
    static constexpr int kKeySize = 32;
    static constexpr int kKeyTextChars = 8;  // only these enter the key

    EnDeTool();
    ~EnDeTool();
    EnDeTool(const EnDeTool&) = delete;
    EnDeTool& operator=(const EnDeTool&) = delete;

    // Frees the text form's buffers.
    void reset();
    // key := the first min(strlen, 8) characters of text, then zero bytes.
    // A null text changes nothing.
    void cryptkey(const char* text);

    // -1 for null data or len 0. Otherwise out := new char[n + 1] (zero
    // filled, data copied in, n = len rounded up to whole blocks, at least
    // one), the n bytes encrypted in place; returns n. out[n] stays 0.
    int encodebinary(const char* data, unsigned len, char*& out);
    // -1 for null data or len < 16. Otherwise out := new char[len] holding
    // the data with every whole block decrypted; a trailing partial block is
    // copied as it was; returns len. Padding is not removed.
    int decodebinary(const char* data, unsigned len, char*& out);

    // Text form: a zero-terminated text to base64 cipher text and back. The
    // result lives in the object until the next call, reset() or cryptkey().
    // Null when the input is null, empty or not valid cipher text.
    const char* encodetext(const char* text);
    const char* decodetext(const char* base64);

    // The same block cipher in place, for callers that own their buffer: len
    // must be a whole number of blocks (false otherwise, buffer untouched).
    bool encryptBlocks(unsigned char* buf, size_t len);
    bool decryptBlocks(unsigned char* buf, size_t len);

    const unsigned char* keyBytes() const { return key; }
    // Known-answer checks need a full 32-byte key, which cryptkey never makes.
    void setRawKey(const unsigned char* key32);

private:
    // Runs every block of buf through the cipher in place.
    bool cryptBlocks(unsigned char* buf, size_t blocks, bool encrypt);
    void dropText(char*& text);

    unsigned char key[kKeySize] = {};
    char* encodedText_ = nullptr;
    char* decodedText_ = nullptr;
    bool hasEncodedText_ = false;
};
