// UCS-4 conversions to and from UTF-8, UTF-16 and UTF-32 in both byte
// orders, and the CID functions of the two private orderings.  None of them
// validates continuation bytes: the encodings' code-space ranges do that.
#include "hpdfx_text.h"

namespace {

// Converts one character at a time between UCS-4 and its UTF-8, UTF-16 or UTF-32 bytes, and maps
// code points to 16-bit CIDs by block offsets. Decoding takes two steps: a Bytes function reads
// the length from the first bytes, then a ToUcs4 function is given that length. The encoders fill
// the caller's buffer and return the bytes written. Tables indexed by encoding number select the
// functions, after HPDFX_NormalizeCharEnc has turned the numbers without a byte order into table
// indices. UTF-16LE output is the big-endian output with each byte pair swapped in place.
HPDF_UINT swapUnits16(HPDF_BYTE* buffer, HPDF_UINT n)
{
    for (HPDF_UINT i = 0; i + 1 < n; i += 2) {
        HPDF_BYTE t = buffer[i];
        buffer[i] = buffer[i + 1];
        buffer[i + 1] = t;
    }
    return n;
}

HPDF_UINT32 unit16(HPDF_BYTE hi, HPDF_BYTE lo)
{
    return (HPDF_UINT32(hi) << 8) | lo;
}

// Both ends are inclusive. The offsets close the gaps between blocks, so the CIDs of one table run
// on without holes.
struct CidBlock {
    HPDFX_UCS4 first;
    HPDFX_UCS4 last;
    HPDF_UINT32 offset; // subtracted from the code point
};

// The surrogates are left out, which moves 0xE000 to CID 0xD800. The last block ends at 0x1F7FF -
// 0xF800 = 0xFFFF, so the 16-bit range is full.
const CidBlock kModern1[] = {
    {0x0000, 0xD7FF, 0},
    {0xE000, 0xFFFF, 0x800},
    {0x1F000, 0x1F7FF, 0xF800},
};

// Each block starts one past the previous block's last CID: 0xA000 - 0x7000 = 0x3000 follows
// 0x2FFF. Resizing a block would shift the CIDs of those after it.
const CidBlock kAncient1[] = {
    {0x0000, 0x2FFF, 0},
    {0xA000, 0xD7FF, 0x7000},
    {0xE000, 0x117FF, 0x7800},
    {0x12000, 0x127FF, 0x8000},
    {0x13000, 0x137FF, 0x8800},
    {0x16800, 0x16FFF, 0xB800},
    {0x1D000, 0x1D7FF, 0x11800},
    {0x1E800, 0x1F7FF, 0x12800},
};

// A code point outside the blocks gives CID 0, the same result as code point 0.
template <size_t N>
HPDF_UINT16 lookupCid(const CidBlock (&blocks)[N], HPDFX_UCS4 cp)
{
    for (const CidBlock& b : blocks)
        if (cp >= b.first && cp <= b.last)
            return HPDF_UINT16(cp - b.offset);
    return 0;
}

} // namespace

extern "C" {

HPDF_UINT HPDFX_UTF8Bytes(const HPDF_BYTE* first)
{
    HPDF_BYTE b = *first;
    if (b < 0x80)
        return 1;
    // Takes in 0x80 to 0xBF too, so a stray continuation byte counts as the start of two bytes.
    if (b < 0xE0)
        return 2;
    if (b >= 0xF0)
        return 4;
    return 3;
}

// The masks strip the marker bits and the shifts join the rest: E2 82 AC gives 0x2000 | 0x80 |
// 0x2C = 0x20AC. A length outside 1 to 4 gives 0.
HPDFX_UCS4 HPDFX_UTF8ToUcs4(const HPDF_BYTE* s, HPDF_UINT n)
{
    switch (n) {
    case 1: return s[0];
    case 2: return (HPDFX_UCS4(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3: return (HPDFX_UCS4(s[0] & 0x0F) << 12) | (HPDFX_UCS4(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    case 4:
        return (HPDFX_UCS4(s[0] & 0x07) << 18) | (HPDFX_UCS4(s[1] & 0x3F) << 12)
               | (HPDFX_UCS4(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    default: return 0;
    }
}

// The buffer must have room for four bytes. Testing from the smallest range up yields the shortest
// form; 0 means the code point is above 0x10FFFF and nothing was written.
HPDF_UINT HPDFX_Ucs4ToUTF8(HPDF_BYTE* out, HPDFX_UCS4 cp)
{
    if (cp < 0x80) {
        out[0] = HPDF_BYTE(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = HPDF_BYTE(0xC0 | (cp >> 6));
        out[1] = HPDF_BYTE(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp <= 0xFFFF) {
        out[0] = HPDF_BYTE(0xE0 | (cp >> 12));
        out[1] = HPDF_BYTE(0x80 | ((cp >> 6) & 0x3F));
        out[2] = HPDF_BYTE(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= 0x10FFFF) {
        out[0] = HPDF_BYTE(0xF0 | (cp >> 18));
        out[1] = HPDF_BYTE(0x80 | ((cp >> 12) & 0x3F));
        out[2] = HPDF_BYTE(0x80 | ((cp >> 6) & 0x3F));
        out[3] = HPDF_BYTE(0x80 | (cp & 0x3F));
        return 4;
    }
    return 0;
}

// Any surrogate in first place, high or low, announces a four-byte pair.
HPDF_UINT HPDFX_UTF16BEBytes(const HPDF_BYTE* first)
{
    return (first[0] >= 0xD8 && first[0] <= 0xDF) ? 4 : 2;
}

HPDFX_UCS4 HPDFX_UTF16BEToUcs4(const HPDF_BYTE* s, HPDF_UINT n)
{
    if (n == 2)
        return unit16(s[0], s[1]);
    // Each unit gives ten bits: D83D DE00 becomes (0x3D << 10) | 0x200 = 0xF600, and adding
    // 0x10000 gives 0x1F600.
    if (n == 4)
        return (((unit16(s[0], s[1]) & 0x3FF) << 10) | (unit16(s[2], s[3]) & 0x3FF)) + 0x10000;
    return 0;
}

HPDF_UINT HPDFX_Ucs4ToUTF16BE(HPDF_BYTE* out, HPDFX_UCS4 cp)
{
    if (cp <= 0xFFFF) {
        out[0] = HPDF_BYTE(cp >> 8);
        out[1] = HPDF_BYTE(cp);
        return 2;
    }
    if (cp <= 0x10FFFF) {
        HPDF_UINT32 hi = 0xD800 + ((cp - 0x10000) >> 10);
        // The low ten bits of 0x10000 are zero, so they need no subtraction here.
        HPDF_UINT32 lo = 0xDC00 + (cp & 0x3FF);
        out[0] = HPDF_BYTE(hi >> 8);
        out[1] = HPDF_BYTE(hi);
        out[2] = HPDF_BYTE(lo >> 8);
        out[3] = HPDF_BYTE(lo);
        return 4;
    }
    return 0;
}

HPDF_UINT HPDFX_UTF16LEBytes(const HPDF_BYTE* first)
{
    return (first[1] >= 0xD8 && first[1] <= 0xDF) ? 4 : 2;
}

HPDFX_UCS4 HPDFX_UTF16LEToUcs4(const HPDF_BYTE* s, HPDF_UINT n)
{
    // Tested before the swap below, which reads two or four bytes of s.
    if (n != 2 && n != 4)
        return 0;
    HPDF_BYTE be[4] = {s[1], s[0], 0, 0};
    if (n == 4) {
        be[2] = s[3];
        be[3] = s[2];
    }
    return HPDFX_UTF16BEToUcs4(be, n);
}

HPDF_UINT HPDFX_Ucs4ToUTF16LE(HPDF_BYTE* out, HPDFX_UCS4 cp)
{
    // The inner call fills the buffer before the swap; its 0 for a code point out of range swaps
    // nothing and is passed on.
    return swapUnits16(out, HPDFX_Ucs4ToUTF16BE(out, cp));
}

HPDF_UINT HPDFX_UTF32BEBytes(const HPDF_BYTE*)
{
    return 4;
}

HPDF_UINT HPDFX_UTF32LEBytes(const HPDF_BYTE*)
{
    return 4;
}

HPDFX_UCS4 HPDFX_UTF32BEToUcs4(const HPDF_BYTE* s, HPDF_UINT)
{
    return (HPDFX_UCS4(s[0]) << 24) | (HPDFX_UCS4(s[1]) << 16) | (HPDFX_UCS4(s[2]) << 8) | s[3];
}

HPDFX_UCS4 HPDFX_UTF32LEToUcs4(const HPDF_BYTE* s, HPDF_UINT)
{
    return (HPDFX_UCS4(s[3]) << 24) | (HPDFX_UCS4(s[2]) << 16) | (HPDFX_UCS4(s[1]) << 8) | s[0];
}

// Writes all 32 bits as they are, so there is no upper limit and no 0 result, unlike UTF-8 and
// UTF-16.
HPDF_UINT HPDFX_Ucs4ToUTF32BE(HPDF_BYTE* out, HPDFX_UCS4 cp)
{
    for (int i = 0; i < 4; ++i)
        out[i] = HPDF_BYTE(cp >> (24 - 8 * i));
    return 4;
}

HPDF_UINT HPDFX_Ucs4ToUTF32LE(HPDF_BYTE* out, HPDFX_UCS4 cp)
{
    for (int i = 0; i < 4; ++i)
        out[i] = HPDF_BYTE(cp >> (8 * i));
    return 4;
}

// The three tables share one order: UTF-8, then UTF-16 and UTF-32 big-endian, then both
// little-endian. Entry 0 is null and must be ruled out before a call.
const HPDFX_UTFBytes_Func HPDFX_UTFBytesTable[HPDFX_CHARENC_COUNT] = {
    nullptr, HPDFX_UTF8Bytes, HPDFX_UTF16BEBytes, HPDFX_UTF32BEBytes,
    HPDFX_UTF16LEBytes, HPDFX_UTF32LEBytes};

const HPDFX_UTFDecode_Func HPDFX_UTFDecodeTable[HPDFX_CHARENC_COUNT] = {
    nullptr, HPDFX_UTF8ToUcs4, HPDFX_UTF16BEToUcs4, HPDFX_UTF32BEToUcs4,
    HPDFX_UTF16LEToUcs4, HPDFX_UTF32LEToUcs4};

const HPDFX_UTFEncode_Func HPDFX_UTFEncodeTable[HPDFX_CHARENC_COUNT] = {
    nullptr, HPDFX_Ucs4ToUTF8, HPDFX_Ucs4ToUTF16BE, HPDFX_Ucs4ToUTF32BE,
    HPDFX_Ucs4ToUTF16LE, HPDFX_Ucs4ToUTF32LE};

void HPDFX_NormalizeCharEnc(HPDF_UINT* charEnc)
{
    const HPDF_UINT16 probe = 1;
    // The lowest byte of the value 1 comes first in memory only on a little-endian machine.
    const bool little = *reinterpret_cast<const HPDF_BYTE*>(&probe) == 1;
    switch (*charEnc) {
    // These are table indices already. Any number not known here ends up as 0, the null entry.
    case 0: case 1: case 2: case 3: case 4: case 5:
        break;
    case HPDFX_CHARENC_UTF16:
        *charEnc = little ? HPDFX_CHARENC_UTF16LE : HPDFX_CHARENC_UTF16BE;
        break;
    case HPDFX_CHARENC_UTF32:
    case HPDFX_CHARENC_UCS4:
        *charEnc = little ? HPDFX_CHARENC_UTF32LE : HPDFX_CHARENC_UTF32BE;
        break;
    default:
        *charEnc = 0;
    }
}

HPDF_UINT16 Haru_Modern1_ToCID(HPDFX_UCS4 cp)
{
    return lookupCid(kModern1, cp);
}

HPDF_UINT16 Haru_Ancient1_ToCID(HPDFX_UCS4 cp)
{
    return lookupCid(kAncient1, cp);
}

} // extern "C"
