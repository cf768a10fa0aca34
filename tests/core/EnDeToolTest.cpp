/*
 * Pins down the encryption tool as AES-256 in ECB mode, together with its key, buffer and text
 * rules. The key is state inside the tool, so each test sets one before it encrypts or decrypts.
 * Two wrappers turn the tool's raw output buffers into byte vectors, and most tests compare those
 * vectors. Published vectors fix the cipher itself; the remaining tests cover key derivation from
 * text, zero padding, partial blocks and the base64 form.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "core/BuildSettings.h"
#include "core/EnDeTool.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads two digits per byte, so "8ea2" becomes 0x8e, 0xa2. A single digit left at the end is
// dropped.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Frees the buffer that the tool hands back through a char* reference, also when an assertion
// leaves the test early. It must not be copied, since both copies would delete the same array.
struct Owned {
    char* p = nullptr;
    ~Owned() { delete[] p; }
};

// The bytes are copied into the returned vector before Owned releases the buffer. A failure gives
// an empty vector, and the optional result receives the tool's raw return value, so a caller can
// check for -1.
Bytes encode(EnDeTool& tool, const Bytes& plain, int* result = nullptr) {
    Owned out;
    int n = tool.encodebinary(reinterpret_cast<const char*>(plain.data()), static_cast<unsigned>(plain.size()), out.p);
    if (result) *result = n;
    if (n < 0) return {};
    return Bytes(out.p, out.p + n);
}

// The mirror of encode. The length returned by the tool decides how much is copied, so a partial
// block at the end of the input is part of the result.
Bytes decode(EnDeTool& tool, const Bytes& cipher, int* result = nullptr) {
    Owned out;
    int n = tool.decodebinary(reinterpret_cast<const char*>(cipher.data()), static_cast<unsigned>(cipher.size()), out.p);
    if (result) *result = n;
    if (n < 0) return {};
    return Bytes(out.p, out.p + n);
}

// --- known answers ------------------------------------------------------------

struct KnownAnswer {
    const char* name;
    const char* key;  // 64 hex digits
    // Plain and cipher text are hex of equal length in whole 16-byte blocks. A shorter plain text
    // would come back with zero padding and fail the decrypt comparison.
    const char* plain;
    const char* cipher;
};
void PrintTo(const KnownAnswer& c, std::ostream* os) { *os << c.name; }

// FIPS-197 appendix C.3, NIST SP 800-38A F.1.5 (ECB-AES256, four blocks) and
// the AESAVS all-zero-key vectors.
const KnownAnswer kVectors[] = {
    {"Fips197C3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"Sp80038aEcbAes256FourBlocks", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
    {"ZeroKeyZeroBlock", "0000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "dc95c078a2408989ad48a21492842087"},
    {"ZeroKeyVarTxtFirst", "0000000000000000000000000000000000000000000000000000000000000000",
     "80000000000000000000000000000000", "ddc6bf790c15760d8d9aeb6f9a75fd4e"},
};

class EnDeToolKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

// Each direction is compared with the published value rather than with the other direction, so
// matching errors in both cannot cancel out. The four-block vector also covers the blocks after
// the first.
TEST_P(EnDeToolKnownAnswer, EncryptsAndDecryptsEveryBlockAsStandardAes256Ecb) {
    const KnownAnswer& v = GetParam();
    EnDeTool tool;
    tool.reset();
    Bytes key = fromHex(v.key);
    // setRawKey receives a bare pointer without a length, so the vector has to hold the full 32
    // bytes that 64 hex digits give.
    tool.setRawKey(key.data());

    EXPECT_EQ(encode(tool, fromHex(v.plain)), fromHex(v.cipher));
    EXPECT_EQ(decode(tool, fromHex(v.cipher)), fromHex(v.plain));
}

INSTANTIATE_TEST_SUITE_P(Vectors, EnDeToolKnownAnswer, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnDeToolKey, EmptyTextGivesTheAllZeroKeyOfTheStandardVector) {
    EnDeTool tool;
    tool.reset();
    tool.cryptkey("");
    EXPECT_EQ(encode(tool, Bytes(16, 0)), fromHex("dc95c078a2408989ad48a21492842087"));
}

TEST(EnDeToolKey, OnlyTheFirstEightCharactersEnterTheKeyFollowedByZeros) {
    EnDeTool tool;
    tool.cryptkey("abcde");
    // Five characters are followed by 27 zero bytes. The comparison covers all 32 bytes, so
    // leftovers in the unused part would show.
    Bytes expected(32, 0);
    std::memcpy(expected.data(), "abcde", 5);
    EXPECT_EQ(Bytes(tool.keyBytes(), tool.keyBytes() + 32), expected);

    // The configured text: its first 8 characters and 24 zero bytes. Compared
    // without printing, since the text is key material.
    const char* text = BuildSettings::saveKeyText();
    // Checked before the memcmp calls, which read 8 bytes from the text. Of the 30 characters, the
    // last 22 do not reach the key.
    ASSERT_EQ(std::strlen(text), 30u);
    tool.cryptkey(text);
    Bytes zeros(24, 0);
    EXPECT_TRUE(std::memcmp(tool.keyBytes(), text, 8) == 0);
    EXPECT_TRUE(std::memcmp(tool.keyBytes() + 8, zeros.data(), 24) == 0);

    // A longer text with the same first 8 characters encrypts the same way.
    EnDeTool other;
    // Differs from the configured text only from the ninth character on, so both tools must hold
    // the same key and produce the same cipher block.
    std::string longer = std::string(text, 8) + "something else entirely";
    other.cryptkey(longer.c_str());
    Bytes block = fromHex("00112233445566778899aabbccddeeff");
    EXPECT_EQ(encode(tool, block), encode(other, block));
}

// A null text is ignored rather than treated as an empty one: all 32 key bytes stay as they were.
TEST(EnDeToolKey, NullTextKeepsThePreviousKey) {
    EnDeTool tool;
    tool.cryptkey("key-one!");
    Bytes before(tool.keyBytes(), tool.keyBytes() + 32);
    tool.cryptkey(nullptr);
    EXPECT_EQ(Bytes(tool.keyBytes(), tool.keyBytes() + 32), before);
}

// --- buffer rules -------------------------------------------------------------

struct EncodeLength {
    unsigned len;
    int expected;
};

TEST(EnDeToolBuffers, EncodeRoundsUpToWholeBlocksAndEndsWithAZeroByte) {
    // Lengths round up to the next multiple of 16: 17 becomes 32, and 532 becomes 34 blocks, or
    // 544. Exact multiples such as 5952 (372 blocks) gain no extra block, and no data at all is an
    // error.
    const EncodeLength cases[] = {{0, -1}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {532, 544}, {5952, 5952}};
    EnDeTool tool;
    tool.cryptkey("lengths!");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        Bytes plain(c.len);
        // Varying bytes make a block that is shifted or swapped with its neighbour visible in the
        // comparison.
        for (unsigned i = 0; i < c.len; ++i) plain[i] = static_cast<unsigned char>(i * 7 + 1);
        Owned out;
        // A non-null pointer for len 0 still counts as no data.
        const char* data = c.len ? reinterpret_cast<const char*>(plain.data()) : "x";
        int n = tool.encodebinary(data, c.len, out.p);
        ASSERT_EQ(n, c.expected);
        if (n < 0) {
            EXPECT_EQ(out.p, nullptr);
            continue;
        }
        // Reads one byte past the cipher text, so the tool has to allocate at least n + 1 bytes.
        EXPECT_EQ(out.p[n], 0) << "the byte after the cipher text";
        // Decrypting gives the data followed by its zero padding.
        Bytes back = decode(tool, Bytes(out.p, out.p + n));
        ASSERT_EQ(back.size(), static_cast<size_t>(n));
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
        // For 17 bytes this covers the 15 padding bytes, 17 to 31. The cipher text does not record
        // the original length, so a caller has to know it to cut the padding off.
        EXPECT_TRUE(std::all_of(back.begin() + c.len, back.end(), [](unsigned char b) { return b == 0; }));
    }
    char* out = nullptr;
    EXPECT_EQ(tool.encodebinary(nullptr, 16, out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(EnDeToolBuffers, DecodeNeedsOneBlockAndLeavesATrailingPartialBlockAsItWas) {
    EnDeTool tool;
    tool.cryptkey("partial!");
    char* out = nullptr;
    EXPECT_EQ(tool.decodebinary(nullptr, 32, out), -1);
    // One byte short of a block, the longest input that decoding still refuses.
    Bytes fifteen(15, 0xab);
    int n = 0;
    EXPECT_TRUE(decode(tool, fifteen, &n).empty());
    EXPECT_EQ(n, -1);

    Bytes plain(32);
    for (int i = 0; i < 32; ++i) plain[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    Bytes cipher = encode(tool, plain);
    ASSERT_EQ(cipher.size(), 32u);
    const Bytes tail = {1, 2, 3, 4, 5, 6, 7, 8};
    // The input is now 40 bytes: two whole blocks and 8 loose bytes. Only the blocks are
    // decrypted; the loose bytes are copied through and counted in the returned length.
    cipher.insert(cipher.end(), tail.begin(), tail.end());

    Bytes back = decode(tool, cipher, &n);
    EXPECT_EQ(n, 40);
    ASSERT_EQ(back.size(), 40u);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 32), plain);
    EXPECT_EQ(Bytes(back.begin() + 32, back.end()), tail);
}

TEST(EnDeToolBuffers, BlocksAreIndependent) {
    // ECB: the same plain block gives the same cipher block wherever it sits.
    EnDeTool tool;
    tool.cryptkey("ecb-mode");
    Bytes block = fromHex("00112233445566778899aabbccddeeff");
    Bytes two = block;
    two.insert(two.end(), block.begin(), block.end());
    Bytes cipher = encode(tool, two);
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), Bytes(cipher.begin() + 16, cipher.end()));
    // Encrypting the block alone gives the same result too, so neither position nor the preceding
    // block has an influence.
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), encode(tool, block));
}

// --- text form ----------------------------------------------------------------

TEST(EnDeToolText, TextTravelsAsBase64CipherTextAndBack) {
    EnDeTool tool;
    tool.reset();
    tool.cryptkey("textform");
    const char* encoded = tool.encodetext("hello");
    ASSERT_NE(encoded, nullptr);
    // Copied at once, so the checks and the later calls on the same tool do not depend on the
    // returned pointer. The 5 characters are padded to 16 bytes, and base64 turns 16 bytes into 24
    // characters, the last two being "=".
    std::string b64 = encoded;
    // One block of cipher text: 24 characters, "=" padded, no line breaks.
    EXPECT_EQ(b64.size(), 24u);
    EXPECT_EQ(b64.substr(22), "==");
    EXPECT_EQ(b64.find('\n'), std::string::npos);

    const char* decoded = tool.decodetext(b64.c_str());
    ASSERT_NE(decoded, nullptr);
    // The zero padding after the five letters ends the decoded C string.
    EXPECT_STREQ(decoded, "hello");

    std::string exact(16, 'q');  // fills its block: no padding to end it
    std::string b64Exact = tool.encodetext(exact.c_str());
    // With all 16 bytes in use, the string can only end correctly if the decoder puts a zero after
    // the last block.
    EXPECT_STREQ(tool.decodetext(b64Exact.c_str()), exact.c_str());

    // Follows the binary rule that zero bytes of data are an error, reported here as a null
    // pointer.
    EXPECT_EQ(tool.encodetext(""), nullptr);
    EXPECT_EQ(tool.decodetext("abc"), nullptr);       // not base64 length
    EXPECT_EQ(tool.decodetext("aGVsbG8="), nullptr);  // 5 bytes: no whole block
}

}  // namespace
