// Pure Unicode conversions, CID orderings and source-text converters.
#include "hpdfx_text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Gives malloc the HPDF_UINT parameter that the converter's allocator callback takes; free can be
// passed as it is.
void* allocate(HPDF_UINT size)
{
    return malloc(size);
}

// The pointer borrows the string's storage. A temporary made from a literal lives until the end of
// the full expression, long enough for the calls below but not for keeping the pointer.
const HPDF_BYTE* bytes(const std::string& s)
{
    return reinterpret_cast<const HPDF_BYTE*>(s.data());
}

// The charEnc value indexes the conversion tables: 1 is UTF-8, 2 and 3 are big-endian UTF-16 and
// UTF-32, 4 and 5 their little-endian counterparts.
struct DecodeCase {
    HPDF_UINT charEnc;
    std::string code;
    HPDF_UINT length;  // from the first unit
    HPDFX_UCS4 cp;     // decoded with that length
};

// The byte-count rule reads the first unit only; continuation bytes and the
// second half of a pair are not checked (the code-space ranges do that).
const DecodeCase kDecodeCases[] = {
    {1, "A", 1, 0x41},
    {1, "\xC3\xA9", 2, 0xE9},
    {1, "\xE2\x82\xAC", 3, 0x20AC},
    {1, "\xF0\x9F\x98\x80", 4, 0x1F600},
    {1, "\x80\x80", 2, 0x0},          // stray continuation byte counts as a lead
    {1, "\xC0\x80", 2, 0x0},          // overlong
    {1, "\xED\xA0\x80", 3, 0xD800},   // surrogate code point
    {1, "\xF5\x80\x80\x80", 4, 0x140000},
    {2, std::string("\x00\x41", 2), 2, 0x41},
    {2, std::string("\xD8\x3D\xDE\x00", 4), 4, 0x1F600},
    {2, std::string("\xDC\x00\x00\x41", 4), 4, 0x10041},  // unpaired low surrogate read as a pair
    {3, std::string("\x00\x01\xF6\x00", 4), 4, 0x1F600},
    {4, std::string("\x41\x00", 2), 2, 0x41},
    {4, std::string("\x3D\xD8\x00\xDE", 4), 4, 0x1F600},
    {5, std::string("\x00\xF6\x01\x00", 4), 4, 0x1F600},
};

TEST(UnicodeConversion, DecodesEveryFormByItsFirstUnit)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(testing::Message() << "form " << c.charEnc << " cp " << std::hex << c.cp);
        // The length found from the first unit is what the decoder is then given. For D8 3D DE 00
        // it is 4, and the pair gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        EXPECT_EQ(HPDFX_UTFBytesTable[c.charEnc](bytes(c.code)), c.length);
        EXPECT_EQ(HPDFX_UTFDecodeTable[c.charEnc](bytes(c.code), c.length), c.cp);
    }
}

// A count that does not suit the form yields 0 rather than a partial value. Zero is also the
// proper result for U+0000, so the result alone does not tell a caller which of the two occurred.
TEST(UnicodeConversion, WrongCountsDecodeToZero)
{
    EXPECT_EQ(HPDFX_UTF8ToUcs4(bytes("\xC3\xA9"), 0), 0u);
    EXPECT_EQ(HPDFX_UTF8ToUcs4(bytes("\xC3\xA9xyz"), 5), 0u);
    EXPECT_EQ(HPDFX_UTF16BEToUcs4(bytes("\xD8\x3D\xDE"), 3), 0u);
    EXPECT_EQ(HPDFX_UTF16LEToUcs4(bytes("\x41"), 1), 0u);
}

TEST(UnicodeConversion, EncodesEveryFormAndRoundTrips)
{
    // The samples sit on both sides of the length changes: 0x7F/0x80, 0x7FF/0x800 and
    // 0xFFFF/0x10000 in UTF-8, the last also being where UTF-16 starts to need pairs.
    const HPDFX_UCS4 samples[] = {0x0, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xE9, 0x20AC, 0xFFFF,
                                  0x10000, 0x1F600, 0x10FFFF};
    for (HPDF_UINT form = 1; form < HPDFX_CHARENC_COUNT; ++form) {
        for (HPDFX_UCS4 cp : samples) {
            HPDF_BYTE buf[4] = {0};
            HPDF_UINT n = HPDFX_UTFEncodeTable[form](buf, cp);
            ASSERT_GT(n, 0u);
            // The encoder's length must be recoverable from the first unit alone, since the
            // decoding side has nothing else to go by.
            EXPECT_EQ(HPDFX_UTFBytesTable[form](buf), n) << form << " " << cp;
            EXPECT_EQ(HPDFX_UTFDecodeTable[form](buf, n), cp) << form << " " << cp;
        }
    }
}

TEST(UnicodeConversion, EncoderEdges)
{
    // The filler shows that a refused code point leaves the buffer untouched as well as returning
    // 0.
    HPDF_BYTE buf[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(HPDFX_Ucs4ToUTF8(buf, 0x110000), 0u);
    EXPECT_EQ(buf[0], 0xAA);
    EXPECT_EQ(HPDFX_Ucs4ToUTF16BE(buf, 0x110000), 0u);
    // 0x1F600 - 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00.
    ASSERT_EQ(HPDFX_Ucs4ToUTF16BE(buf, 0x1F600), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), std::string("\xD8\x3D\xDE\x00", 4));
    ASSERT_EQ(HPDFX_Ucs4ToUTF16LE(buf, 0x1F600), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), std::string("\x3D\xD8\x00\xDE", 4));
    ASSERT_EQ(HPDFX_Ucs4ToUTF8(buf, 0xD800), 3u);  // surrogates encode like others
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "\xED\xA0\x80");
    // UTF-32 has no upper limit here: a value beyond 0x10FFFF is written out unchanged.
    EXPECT_EQ(HPDFX_Ucs4ToUTF32BE(buf, 0x12345678), 4u);
    EXPECT_EQ(buf[0], 0x12);
}

TEST(UnicodeConversion, NormalisesHostOrderNumbers)
{
    const HPDF_UINT16 probe = 1;
    const bool little = *reinterpret_cast<const HPDF_BYTE*>(&probe) == 1;
    // Forms 0 to 5 stay as they are. 6 becomes the host's UTF-16 and 7 and 8 its UTF-32, so the
    // expected numbers depend on the byte order probed above; 9 and 10 become 0.
    const HPDF_UINT expected[] = {0, 1, 2, 3, 4, 5, little ? 4u : 2u, little ? 5u : 3u,
                                  little ? 5u : 3u, 0, 0};
    for (HPDF_UINT n = 0; n < 11; ++n) {
        HPDF_UINT value = n;
        HPDFX_NormalizeCharEnc(&value);
        EXPECT_EQ(value, expected[n]) << n;
    }
}

TEST(CidOrderings, MapBlocksWithoutGaps)
{
    // Blocks are packed by subtracting an offset: 0xE000 - 0x800 = 0xD800 closes the surrogate
    // gap, and 0x1F600 - 0xF800 = 0xFE00. Code points outside the blocks give CID 0.
    const std::pair<HPDFX_UCS4, HPDF_UINT16> modern[] = {
        {0x41, 0x41},     {0xD7FF, 0xD7FF}, {0xD800, 0},      {0xE000, 0xD800}, {0xFFFF, 0xF7FF},
        {0x10000, 0},     {0x1F000, 0xF800}, {0x1F600, 0xFE00}, {0x1F7FF, 0xFFFF}, {0x1F800, 0}};
    for (auto& c : modern)
        EXPECT_EQ(Haru_Modern1_ToCID(c.first), c.second) << std::hex << c.first;
    // The offsets grow with each gap skipped: 0xA000 - 0x7000 = 0x3000, then 0xE000 - 0x7800 =
    // 0x6800. The pairs check block edges, where a wrong offset shows first.
    const std::pair<HPDFX_UCS4, HPDF_UINT16> ancient[] = {
        {0x2FFF, 0x2FFF}, {0x3000, 0},       {0xA000, 0x3000}, {0xE000, 0x6800}, {0x117FF, 0x9FFF},
        {0x12000, 0xA000}, {0x13000, 0xA800}, {0x16800, 0xB000}, {0x1D000, 0xB800},
        {0x1F600, 0xCE00}, {0x1F7FF, 0xCFFF}, {0x1F800, 0}};
    for (auto& c : ancient)
        EXPECT_EQ(Haru_Ancient1_ToCID(c.first), c.second) << std::hex << c.first;
}

std::string convert(HPDF_UINT from, HPDF_UINT to, const std::string& src)
{
    HPDFX_EncConvParam param{from, to};
    HPDFX_Converter conv = EncConv_New(allocate, free, &param, nullptr);
    if (!conv)
        return "<none>";
    // Four bytes for each source byte cover the largest growth, an ASCII byte turned into UTF-32;
    // the string is cut to the returned length afterwards.
    std::string out(src.size() * 4 + 4, '\0');
    HPDF_UINT n = conv->convert_fn(conv, 0, bytes(src), HPDF_UINT(src.size()),
                                   reinterpret_cast<HPDF_BYTE*>(&out[0]));
    conv->free_fn(conv, free);
    out.resize(n);
    return out;
}

TEST(Converters, EveryPairRoundTripsThroughUtf8)
{
    // Holds characters of one, two, three and four UTF-8 bytes, so each conversion meets every
    // length and a surrogate pair.
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    for (HPDF_UINT form = 2; form < HPDFX_CHARENC_COUNT; ++form) {
        std::string there = convert(1, form, utf8);
        for (HPDF_UINT other = 2; other < HPDFX_CHARENC_COUNT; ++other) {
            if (other == form)
                continue;
            EXPECT_EQ(convert(other, 1, convert(form, other, there)), utf8) << form << "->" << other;
        }
    }
}

TEST(Converters, TruncatedTailsAreDropped)
{
    // Two of the three bytes of the euro sign are not a character, so only a and b come out. The
    // literal is split because a and b are hex digits and would otherwise be read into the \x00
    // escape; the explicit length keeps the NUL bytes.
    EXPECT_EQ(convert(1, 2, "ab\xE2\x82"), std::string("\x00" "a\x00" "b", 4));
    EXPECT_EQ(convert(1, 2, "ab\xE2\x82\xAC"), std::string("\x00" "a\x00" "b\x20\xAC", 6));
    EXPECT_EQ(convert(2, 4, std::string("\x00\x41\x00\x42\x00", 5)), std::string("\x41\x00\x42\x00", 4));
    EXPECT_EQ(convert(3, 5, std::string("\x00\x00\x00\x41\x00\x00", 6)), std::string("\x41\x00\x00\x00", 4));
}

TEST(Converters, NoConverterForEqualOrNonUnicodeForms)
{
    EXPECT_EQ(convert(1, 1, "a"), "<none>");
    EXPECT_EQ(convert(0, 1, "a"), "<none>");
    EXPECT_EQ(convert(2, 0, "a"), "<none>");
    // The expected values are those of a little-endian host, where 6 becomes 4. Going from there
    // to form 2 only swaps the bytes of each unit, so the output is as long as the input and
    // growth is 1.
    HPDFX_EncConvParam param{6, 2};  // host-order UTF-16 normalised first
    HPDFX_Converter conv = EncConv_New(allocate, free, &param, nullptr);
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(conv->src_enc, 4u);
    EXPECT_EQ(conv->convert_fn, Swap16);
    EXPECT_EQ(conv->growth, 1);
    conv->free_fn(conv, free);
}

} // namespace
