// The Unicode CMap encodings registered with a document.
#include "hpdfx_text.h"

#include <gtest/gtest.h>
#include <hpdf_doc.h>
#include <memory>
#include <string>

namespace {

// The result points into the string's own buffer, so it is good only while the string lives. A
// temporary, as in bytes("\x80"), lasts until the end of the full expression and so covers the
// call it is passed to.
const HPDF_BYTE* bytes(const std::string& s)
{
    return reinterpret_cast<const HPDF_BYTE*>(s.data());
}

// Keeps just the latest error code. The document is created with a null user pointer, so the
// callback has no object to write to and uses this variable instead.
HPDF_STATUS g_lastError = 0;

void recordError(HPDF_STATUS error, HPDF_STATUS, void*)
{
    g_lastError = error;
}

class EncodingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lastError = 0;
        m_doc = HPDF_New(recordError, nullptr);
        // Names such as Modern-UTF8-H can be looked up only after this call. A fatal failure here
        // skips the test body, while TearDown still frees the document.
        ASSERT_EQ(HPDFX_UseUTFEncodings(m_doc), HPDF_OK);
    }
    void TearDown() override { HPDF_Free(m_doc); }
    HPDF_Encoder encoder(const char* name) { return HPDF_GetEncoder(m_doc, name); }

    HPDF_Doc m_doc = nullptr;
};

struct MatchCase {
    const char* encoding;
    // A std::string, because UTF-16 and UTF-32 codes contain zero bytes. Such rows give their
    // length explicitly; built from a bare literal they would end at the first zero.
    std::string code;
    HPDF_UINT match;   // code-space byte count, 0: no range
    HPDFX_UCS4 cp;     // code point when matched
};

// Both long forms of U+1F600 can be worked out by hand. F0 9F 98 80 carries the bits 0, 0x1F, 0x18
// and 0, giving 0x1F000 + 0x600. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200. The
// UTF-8 ranges accept the surrogate D800, whereas the UTF-16 ones refuse half a pair.
const MatchCase kMatchCases[] = {
    {"Modern-UTF8-H", "A", 1, 0x41},
    {"Modern-UTF8-H", "\xC3\xA9", 2, 0xE9},
    {"Modern-UTF8-H", "\xE2\x82\xAC", 3, 0x20AC},
    {"Modern-UTF8-H", "\xF0\x9F\x98\x80", 4, 0x1F600},
    {"Modern-UTF8-H", "\xED\xA0\x80", 3, 0xD800},
    {"Modern-UTF8-H", "\xC0\x80", 0, 0},          // overlong
    {"Modern-UTF8-H", "\xE0\x80\x80", 0, 0},      // overlong three bytes
    {"Modern-UTF8-H", "\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
    {"Modern-UTF8-H", "\x80", 0, 0},              // lone continuation byte
    {"Modern-UTF8-H", "\xE2\x82", 0, 0},          // truncated
    {"Modern-UTF8-H", "\xE2\x41\xAC", 0, 0},      // broken continuation
    {"Modern-UTF8-H", "\xFF", 0, 0},
    {"Ancient-UTF8-H", "\xC3\xA9", 2, 0xE9},
    {"Modern-UTF16-H", std::string("\x00\x41", 2), 2, 0x41},
    {"Modern-UTF16-H", std::string("\xD8\x3D\xDE\x00", 4), 4, 0x1F600},
    {"Modern-UTF16-H", std::string("\xD8\x3D\x00\x41", 4), 0, 0},  // high without low
    {"Modern-UTF16-H", std::string("\xDC\x00", 2), 0, 0},           // lone low surrogate
    {"Modern-UTF16-H", "\xD8\x3D", 0, 0},                           // truncated pair
    {"Ancient-UTF16-H", "\xFF\xFD", 2, 0xFFFD},
    {"Modern-UTF32-H", std::string("\x00\x01\xF6\x00", 4), 4, 0x1F600},
    {"Modern-UTF32-H", std::string("\x00\x02\x00\x00", 4), 0, 0},
    {"Modern-UTF32-H", std::string("\x00\x00\x41", 3), 0, 0},
    {"Modern-UCS2LE-H", std::string("\x41\x00", 2), 2, 0x41},
    {"Modern-UCS2LE-H", "\xAC\x20", 2, 0x20AC},
    {"Modern-UCS2LE-H", "\x3D\xD8", 0, 0},        // no pairs
    {"Modern-UTF32LE-H", std::string("\x00\xF6\x01\x00", 4), 4, 0x1F600},
    {"Modern-UTF32LE-H", std::string("\x00\x00\x02\x00", 4), 0, 0},
};

TEST_F(EncodingTest, CodeSpaceRangesAcceptOnlyWellFormedCodes)
{
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(testing::Message() << c.encoding << " " << testing::PrintToString(c.code));
        HPDF_Encoder e = encoder(c.encoding);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(HPDFX_Encoder_CodeSpaceMatch(e, bytes(c.code), HPDF_UINT(c.code.size())), c.match);
        if (c.match) {
            // 99 is no row's length, so the check on n also proves that the call wrote it.
            HPDF_UINT n = 99;
            // GetUcs4 is given no length, so four zero bytes follow the code to give it something
            // to read past the end. The count must still be that of the code alone.
            std::string terminated = c.code + std::string(4, '\0');
            EXPECT_EQ(HPDFX_Encoder_GetUcs4(e, bytes(terminated), &n), c.cp);
            EXPECT_EQ(n, c.match);
        }
    }
}

TEST_F(EncodingTest, NumbersOrderingsAndCids)
{
    // The number names the encoding form, not the family: Modern and Ancient UTF-8 are both 1, and
    // both UTF-16 encodings are 2.
    const std::pair<const char*, HPDF_UINT> numbers[] = {
        {"Modern-UTF8-H", 1}, {"Modern-UTF16-H", 2}, {"Modern-UTF32-H", 3}, {"Modern-UCS2LE-H", 4},
        {"Modern-UTF32LE-H", 5}, {"Ancient-UTF8-H", 1}, {"Ancient-UTF16-H", 2}};
    for (auto& n : numbers)
        EXPECT_EQ(HPDFX_Encoder_GetCharEnc(encoder(n.first)), n.second) << n.first;
    // One code point has different CIDs in the two families, so a CID means something only
    // together with its encoder. The surrogate D800 gets CID 0, even though its three bytes match
    // a code-space range.
    EXPECT_EQ(HPDFX_Encoder_ToCID(encoder("Modern-UTF8-H"), 0x1F600), 0xFE00);
    EXPECT_EQ(HPDFX_Encoder_ToCID(encoder("Ancient-UTF8-H"), 0x1F600), 0xCE00);
    EXPECT_EQ(HPDFX_Encoder_ToCID(encoder("Modern-UTF8-H"), 0xD800), 0);
    EXPECT_EQ(HPDFX_Encoder_GetCharEnc(HPDF_GetEncoder(m_doc, "WinAnsiEncoding")), 0u);
}

TEST_F(EncodingTest, UtfEncoderByNumber)
{
    // On a little-endian host the low byte of the value 1 comes first in memory, so the first byte
    // reads as 1; on a big-endian host it reads as 0.
    const HPDF_UINT16 probe = 1;
    const bool little = *reinterpret_cast<const HPDF_BYTE*>(&probe) == 1;
    HPDF_Encoder host16 = HPDFX_GetUTFEncoder(m_doc, HPDFX_CHARENC_UTF16);
    ASSERT_NE(host16, nullptr);
    // The host-order form resolves by byte order. On a little-endian host that is the UCS2LE
    // encoding, which matches no surrogate pairs.
    EXPECT_STREQ(host16->name, little ? "Modern-UCS2LE-H" : "Modern-UTF16-H");
    EXPECT_STREQ(HPDFX_GetUTFEncoder(m_doc, 1)->name, "Modern-UTF8-H");
    EXPECT_STREQ(HPDFX_GetUTFEncoder(m_doc, 3)->name, "Modern-UTF32-H");
    EXPECT_EQ(HPDFX_GetUTFEncoder(nullptr, 1), nullptr);
    // An unknown number yields null and is also reported through the document's callback. It comes
    // last because g_lastError holds a single code.
    EXPECT_EQ(HPDFX_GetUTFEncoder(m_doc, 9), nullptr);
    EXPECT_EQ(g_lastError, HPDFX_INVALID_CHAR_ENC);
}

TEST_F(EncodingTest, RegistrationFailures)
{
    EXPECT_EQ(HPDFX_UseUTFEncodings(nullptr), HPDF_INVALID_DOCUMENT);
    EXPECT_NE(HPDFX_UseUTFEncodings(m_doc), HPDF_OK);  // names already registered
}

TEST_F(EncodingTest, ModernUtf8DocumentIsPdf16)
{
    ASSERT_EQ(HPDF_SetCurrentEncoder(m_doc, "Modern-UTF8-H"), HPDF_OK);
    HPDF_AddPage(m_doc);
    ASSERT_EQ(HPDF_SaveToStream(m_doc), HPDF_OK);
    // The header is eight characters, which is also the size passed in. The string below is built
    // with that length and does not depend on a terminator.
    HPDF_BYTE head[9] = {0};
    HPDF_UINT32 size = 8;
    HPDF_ReadFromStream(m_doc, head, &size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 8), "%PDF-1.6");
}

TEST_F(EncodingTest, ByteTypesFollowCodeSpaceOrUtfRule)
{
    HPDF_Encoder e = encoder("Modern-UTF8-H");
    // Eight bytes, but nine calls: the last one asks past the end and gets type 3 with count 1. A
    // lead byte reports the length of its code, and a trail byte the bytes left including itself,
    // so E2 82 AC gives 3, 2, 1. The stray 80 is type 3 with count 0, and parsing goes on with z.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\x80z";
    const HPDF_UINT expected[] = {0, 1, 2, 1, 2, 2, 3, 0, 3};
    const HPDF_UINT counts[] = {1, 2, 1, 3, 2, 1, 0, 1, 1};
    HPDFX_ParseText_Rec state;
    // Each ByteType call moves this state on by one byte, so the calls must run in text order, and
    // the second check below has to set the state afresh.
    HPDFX_Encoder_SetParseText(e, &state, bytes(text), HPDF_UINT(text.size()));
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        HPDF_UINT n = 99;
        EXPECT_EQ(HPDFX_CMapEncoder_ByteType(e, &state, &n), expected[i]) << i;
        EXPECT_EQ(n, counts[i]) << i;
    }
    // By the UTF-8 rule a stray continuation byte is a two-byte lead.
    HPDFX_Encoder_SetParseText(e, &state, bytes(text), HPDF_UINT(text.size()));
    // Overridden after SetParseText, which fills in the state. Index 6 is the stray 80: a is 0, C3
    // A9 are 1 and 2, E2 82 AC are 3 to 5.
    state.char_enc = 1;
    state.index = 6;
    EXPECT_EQ(HPDFX_CMapEncoder_ByteType(e, &state, nullptr), HPDFX_BYTE_LEAD);
}

TEST_F(EncodingTest, LengthsAndCodes)
{
    HPDF_Encoder utf16 = encoder("Modern-UTF16-H");
    // The codes are 0041, 0100, 0000 and 0042. Bytes 3 and 4 are both zero but belong to different
    // codes, so only the aligned pair at 4 may end the text. That gives a length of 4 bytes.
    const std::string text("\x00\x41\x01\x00\x00\x00\x00\x42", 8);
    EXPECT_EQ(HPDFX_Encoder_StrLen(utf16, text.data(), -1), 4u);
    EXPECT_EQ(HPDFX_Encoder_StrLen(utf16, text.data(), 2), 2u);
    EXPECT_EQ(HPDFX_Encoder_StrLen(encoder("Modern-UTF8-H"), "abc\0def", -1), 3u);
    EXPECT_EQ(HPDFX_Encoder_StrLen(utf16, nullptr, -1), 0u);
    // The code is passed as a number with its first byte highest. C3 A9 carries 3 and 0x29, and (3
    // << 6) + 0x29 is 0xE9.
    EXPECT_EQ(HPDFX_Encoder_CodeToUcs4(encoder("Modern-UTF8-H"), 0xC3A9, 2), 0xE9u);
    EXPECT_EQ(HPDFX_Encoder_CodeToUcs4(encoder("Modern-UTF16-H"), 0xD83DDE00, 4), 0x1F600u);
    HPDF_Encoder winAnsi = HPDF_GetEncoder(m_doc, "WinAnsiEncoding");
    // In a single-byte encoding only a length of 1 forms a code; two bytes give 0.
    EXPECT_EQ(HPDFX_Encoder_ToUcs4(winAnsi, bytes("\x80"), 1), 0x20ACu);
    EXPECT_EQ(HPDFX_Encoder_ToUcs4(winAnsi, bytes("\x80\x80"), 2), 0u);
}

} // namespace
