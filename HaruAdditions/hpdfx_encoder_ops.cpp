// Walking a text with an encoding: next character, code points, lengths and
// the type of each byte.
#include "hpdfx_internal.h"

using namespace hpdfx;

namespace {

// Texts are read up to their end byte; a code cut off by the terminating
// zero matches no range, as zero is no continuation byte.
const HPDF_UINT kOpenLength = 4;

// Shortest code length in bytes, the step in which HPDFX_Encoder_StrLen looks for the end of a
// text. Library ranges ending at 0xFF or below count as 1 byte, others as 2.
HPDF_UINT minUnit(HPDF_Encoder encoder)
{
    if (EncoderState* state = encoderState(encoder))
        return state->minBytes;
    auto attr = static_cast<HPDF_CMapEncoderAttr>(encoder->attr);
    HPDF_UINT unit = 8;
    for (HPDF_UINT i = 0; attr && i < attr->code_space_range->count; ++i) {
        auto r = static_cast<HPDF_CidRange_Rec*>(HPDF_List_ItemAt(attr->code_space_range, i));
        unit = std::min<HPDF_UINT>(unit, r->to <= 0xFF ? 1 : 2);
    }
    return unit;
}

} // namespace

// Skips the encoder validation for encoders that have state here; library encoders still go
// through the checked function.
HPDFX_UCS4 hpdfx::decodeCode(HPDF_Encoder encoder, const HPDF_BYTE* code, HPDF_UINT n)
{
    if (EncoderState* state = encoderState(encoder))
        return state->decode ? state->decode(encoder, code, n) : 0;
    return HPDFX_Encoder_ToUcs4(encoder, code, n);
}

extern "C" {

// Turns one code of n bytes into a code point, with 0 for a bad encoder, a null code or a length
// the encoder cannot have. Library encoders take 16-bit codes, so lengths other than 1 and 2 give
// 0.
HPDFX_UCS4 HPDFX_Encoder_ToUcs4(HPDF_Encoder encoder, const HPDF_BYTE* code, HPDF_UINT n)
{
    if (!HPDF_Encoder_Validate(encoder) || !code)
        return 0;
    if (EncoderState* state = encoderState(encoder))
        return state->decode ? state->decode(encoder, code, n) : 0;
    if (!isMultiByte(encoder))
        return n == 1 ? HPDF_Encoder_ToUnicode(encoder, code[0]) : 0;
    if (n == 1)
        return HPDF_Encoder_ToUnicode(encoder, code[0]);
    // The first byte is the high one: 81 40 is looked up as 0x8140.
    if (n == 2)
        return HPDF_Encoder_ToUnicode(encoder, HPDF_UINT16((code[0] << 8) | code[1]));
    return 0;
}

// Stores the code's length in n, which may be 0 when no range matches, so a caller stepping by it
// must handle that. If the encoder or text is refused, n is left untouched.
HPDFX_UCS4 HPDFX_Encoder_GetUcs4(HPDF_Encoder encoder, const HPDF_BYTE* text, HPDF_UINT* n)
{
    if (!HPDF_Encoder_Validate(encoder) || !text)
        return 0;
    HPDF_UINT count = isMultiByte(encoder) ? codeLength(encoder, text, kOpenLength) : 1;
    HPDFX_UCS4 cp = HPDFX_Encoder_ToUcs4(encoder, text, count);
    if (n)
        *n = count;
    return cp;
}

HPDFX_UCS4 HPDFX_Encoder_CodeToUcs4(HPDF_Encoder encoder, HPDF_UINT32 code, HPDF_UINT n)
{
    HPDF_BYTE bytes[5] = {0, 0, 0, 0, 0};
    if (n > 4)
        return HPDFX_Encoder_ToUcs4(encoder, bytes, n);
    // Lays the code out with the high byte first: 0xC3A9 with n = 2 becomes C3 (shift 8), then A9
    // (shift 0).
    for (HPDF_UINT i = 0; i < n; ++i)
        bytes[i] = HPDF_BYTE(code >> (8 * (n - 1 - i)));
    return HPDFX_Encoder_ToUcs4(encoder, bytes, n);
}

// Length in bytes, not characters, up to the first all-zero unit. A negative maxLen means no
// limit, so the text must then be terminated.
HPDF_UINT HPDFX_Encoder_StrLen(HPDF_Encoder encoder, const char* text, HPDF_INT maxLen)
{
    if (!text || !HPDF_Encoder_Validate(encoder))
        return 0;
    auto bytes = reinterpret_cast<const HPDF_BYTE*>(text);
    const HPDF_UINT limit = maxLen < 0 ? 0xFFFFFFFFu : HPDF_UINT(maxLen);
    HPDF_UINT unit = isMultiByte(encoder) ? minUnit(encoder) : 1;
    HPDF_UINT len = 0;
    while (len < limit) {
        // The whole unit has to be zero. In UTF-16BE, 00 41 00 00 has length 2, although its first
        // byte is zero.
        bool allZero = true;
        for (HPDF_UINT i = 0; i < unit && allZero; ++i)
            allZero = bytes[len + i] == 0;
        if (allZero)
            break;
        len += unit;
    }
    return len;
}

// Must run before HPDFX_CMapEncoder_ByteType walks a text. The text is not copied and has to stay
// alive during the walk.
void HPDFX_Encoder_SetParseText(HPDF_Encoder, HPDFX_ParseText_Rec* state,
                                const HPDF_BYTE* text, HPDF_UINT len)
{
    if (!state)
        return;
    state->text = text;
    state->index = 0;
    state->len = len;
    state->left = 0;
    // Zero makes the walk use the encoder's own code ranges; a valid encoding number set
    // afterwards makes it use that form's length function.
    state->char_enc = 0;
}

// Classifies the byte at the index and moves on by one, with n counting the bytes left in the
// character, this one included. A 3-byte UTF-8 character gives lead with 3, then trail with 2 and
// trail with 1. At the end of the text the index stays put.
HPDF_UINT HPDFX_CMapEncoder_ByteType(HPDF_Encoder encoder, HPDFX_ParseText_Rec* state,
                                     HPDF_UINT* n)
{
    HPDF_UINT dummy = 0;
    if (!n)
        n = &dummy;
    if (!state || !state->text || state->index >= state->len) {
        *n = 1;
        return HPDFX_BYTE_UNKNOWN;
    }
    if (!isMultiByte(encoder)) {
        *n = 1;
        ++state->index;
        return HPDFX_BYTE_SINGLE;
    }
    HPDF_UINT type = HPDFX_BYTE_TRAIL;
    // Nothing is left of the previous character, so a new one starts here.
    if (state->left == 0) {
        const HPDF_BYTE* at = state->text + state->index;
        HPDF_UINT enc = state->char_enc;
        HPDF_UINT b = (enc > 0 && enc < HPDFX_CHARENC_COUNT)
                          ? HPDFX_UTFBytesTable[enc](at)
                          : codeLength(encoder, at, state->len - state->index);
        state->left = b;
        type = b == 1 ? HPDFX_BYTE_SINGLE : b == 0 ? HPDFX_BYTE_UNKNOWN : HPDFX_BYTE_LEAD;
    }
    *n = state->left;
    // An unmatched byte leaves this at 0, so the next call tries a fresh character one byte on.
    if (state->left > 0)
        --state->left;
    ++state->index;
    return type;
}

} // extern "C"
