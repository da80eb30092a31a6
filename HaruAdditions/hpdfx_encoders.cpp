// The seven Unicode CMap encodings.  The library's CMap records hold 16-bit
// codes only, so each encoding is set up by the library's own UTF-8 encoder
// (fonts in it become Identity-H with CID = code point and a ToUnicode map)
// and keeps its real code-space ranges, decoding and ordering here.
#include "hpdfx_internal.h"

#include <algorithm>
#include <unordered_map>

namespace hpdfx {
namespace {

// Registers the Unicode encodings with a document and keeps, per encoder handle, the state that
// the library's own records cannot hold. HPDFX_UseUTFEncodings first fetches the library's UTF-8
// set-up function, then creates each encoder, enters its state in the table and registers it.
// Lookups go through encoderState, which remembers the last hit; encoders without state fall back
// to the library's ranges. Freeing an encoder removes its state as well, so the table follows the
// encoders' lifetime.
std::unordered_map<HPDF_Encoder, EncoderState>& encoders()
{
    static std::unordered_map<HPDF_Encoder, EncoderState> table;
    return table;
}


// Texts are walked character by character with one encoder at a time.
HPDF_Encoder g_lastEncoder = nullptr;
// Points into the table, whose elements keep their address when it grows. It counts only while
// g_lastEncoder matches, so clearing that one is enough to drop it.
EncoderState* g_lastState = nullptr;

// Indexed by character encoding number, with 0 unused. The names must equal those in
// kEncodingRegistrations, and the longest fills 16 characters plus the zero.
const char kUtfNames[HPDFX_CHARENC_COUNT][17] = {
    "", "Modern-UTF8-H", "Modern-UTF16-H", "Modern-UTF32-H", "Modern-UCS2LE-H", "Modern-UTF32LE-H"};

// Compares byte i with the same byte of both range ends, and i must be below r.bytes. In C280 to
// DFBF, byte 1 has shift 0 and must lie in 80 to BF.
bool byteInRange(const HPDFX_CodeRange& r, HPDF_UINT i, HPDF_BYTE b)
{
    unsigned shift = 8 * (r.bytes - 1 - i);
    return b >= HPDF_BYTE(r.first >> shift) && b <= HPDF_BYTE(r.last >> shift);
}

// Returns the length of the first range whose bytes all fit, or 0. E2 82 AC fails the range
// starting at E0A080 on its first byte and matches E18080 to EFBFBF, giving 3.
HPDF_UINT matchRanges(const std::vector<HPDFX_CodeRange>& ranges, const HPDF_BYTE* text,
                      HPDF_UINT avail)
{
    for (const HPDFX_CodeRange& r : ranges) {
        // Tested before any byte is read, so the text is not read past avail.
        if (r.bytes > avail)
            continue;
        HPDF_UINT i = 0;
        while (i < r.bytes && byteInRange(r, i, text[i]))
            ++i;
        if (i == r.bytes)
            return r.bytes;
    }
    return 0;
}

// Reads text[0] unchecked; codeLength has already turned away an empty text.
HPDF_UINT libraryCodeLength(HPDF_Encoder encoder, const HPDF_BYTE* text, HPDF_UINT avail)
{
    auto attr = static_cast<HPDF_CMapEncoderAttr>(encoder->attr);
    for (HPDF_UINT i = 0; attr && i < attr->code_space_range->count; ++i) {
        auto r = static_cast<HPDF_CidRange_Rec*>(HPDF_List_ItemAt(attr->code_space_range, i));
        if (r->to <= 0xFF && text[0] >= r->from && text[0] <= r->to)
            return 1;
        if (r->to > 0xFF && avail >= 2 && text[0] >= (r->from >> 8) && text[0] <= (r->to >> 8)
            && text[1] >= (r->from & 0xFF) && text[1] <= (r->to & 0xFF))
            return 2;
    }
    return 0;
}

void freeEncoder(HPDF_Encoder encoder)
{
    // A later encoder may get the same address and would otherwise be answered with the erased
    // state.
    if (encoder == g_lastEncoder)
        g_lastEncoder = nullptr;
    encoders().erase(encoder);
    HPDF_CMapEncoder_Free(encoder);
}

// The library's UTF-8 set-up is taken from a scratch document, so that the
// caller's document gets no encoder it did not ask for.
HPDF_STATUS findLibraryUtf8Init(HPDF_Doc pdf)
{
    // The function pointer is kept for the whole process, so the scratch document is needed once.
    if (libraryUtf8Init())
        return HPDF_OK;
    HPDF_Doc scratch = HPDF_New(nullptr, nullptr);
    if (scratch && HPDF_UseUTFEncodings(scratch) == HPDF_OK) {
        HPDF_Encoder lib = HPDF_Doc_FindEncoder(scratch, "UTF-8");
        if (lib)
            libraryUtf8Init() = lib->init_fn;
    }
    if (scratch)
        HPDF_Free(scratch);
    if (!libraryUtf8Init())
        return HPDF_SetError(&pdf->error, HPDF_INVALID_ENCODER, 0);
    return HPDF_OK;
}

} // namespace

HPDF_Encoder_Init_Func& libraryUtf8Init()
{
    static HPDF_Encoder_Init_Func init = nullptr;
    return init;
}

// Returns null for encoders that were not created here, which callers use to tell the two kinds
// apart. Misses are not remembered.
EncoderState* encoderState(HPDF_Encoder encoder)
{
    if (encoder && encoder == g_lastEncoder)
        return g_lastState;
    auto it = encoders().find(encoder);
    EncoderState* state = it == encoders().end() ? nullptr : &it->second;
    if (state) {
        g_lastEncoder = encoder;
        g_lastState = state;
    }
    return state;
}

// The Unicode encoders count as multi-byte once their set-up has given them this type; a null
// encoder does not.
bool isMultiByte(HPDF_Encoder encoder)
{
    return encoder && encoder->type == HPDF_ENCODER_TYPE_DOUBLE_BYTE;
}

// Length of the code at text, or 0 when nothing matches or avail is 0. The singleByte table
// settles 1-byte codes such as ASCII in UTF-8 without a walk through the ranges.
HPDF_UINT codeLength(HPDF_Encoder encoder, const HPDF_BYTE* text, HPDF_UINT avail)
{
    if (avail == 0)
        return 0;
    if (!isMultiByte(encoder))
        return 1;
    if (EncoderState* state = encoderState(encoder))
        return state->singleByte[text[0]] ? 1 : matchRanges(state->codeSpace, text, avail);
    return libraryCodeLength(encoder, text, avail);
}

HPDF_UINT charEncOf(HPDF_Encoder encoder)
{
    EncoderState* state = encoderState(encoder);
    return state ? state->charEnc : 0;
}

} // namespace hpdfx

using namespace hpdfx;

extern "C" {

HPDF_STATUS HPDFX_UseUTFEncodings(HPDF_Doc pdf)
{
    if (!HPDF_HasDoc(pdf))
        return HPDF_INVALID_DOCUMENT;
    HPDF_STATUS ret = findLibraryUtf8Init(pdf);
    if (ret != HPDF_OK)
        return ret;
    for (const EncodingRegistration& entry : kEncodingRegistrations) {
        HPDF_Encoder encoder =
            HPDF_CMapEncoder_New(pdf->mmgr, const_cast<char*>(entry.name), entry.init);
        if (!encoder)
            return HPDF_CheckError(&pdf->error);
        // The state must exist before the init function runs, as that looks it up and reads the
        // document from it.
        encoders()[encoder].doc = pdf;
        // Set before registration, so that the document frees the encoder through the function
        // that also erases its state.
        encoder->free_fn = freeEncoder;
        if ((ret = HPDF_Doc_RegisterEncoder(pdf, encoder)) != HPDF_OK)
            return ret;
    }
    return HPDF_OK;
}

// Finds the encoder by name, so HPDFX_UseUTFEncodings has to have been called on the document. It
// reaches the Modern encodings; the Ancient ones have to be asked for by name.
HPDF_Encoder HPDFX_GetUTFEncoder(HPDF_Doc pdf, HPDF_UINT charEnc)
{
    if (!HPDF_HasDoc(pdf))
        return nullptr;
    HPDFX_NormalizeCharEnc(&charEnc);
    if (charEnc == 0) {
        HPDF_RaiseError(&pdf->error, HPDFX_INVALID_CHAR_ENC, 0);
        return nullptr;
    }
    return HPDF_GetEncoder(pdf, kUtfNames[charEnc]);
}

HPDF_UINT HPDFX_Encoder_GetCharEnc(HPDF_Encoder encoder)
{
    return charEncOf(encoder);
}

HPDF_UINT HPDFX_Encoder_CodeSpaceMatch(HPDF_Encoder encoder, const HPDF_BYTE* text,
                                       HPDF_UINT len)
{
    return text ? codeLength(encoder, text, len) : 0;
}

// CID 0 stands for no glyph. Without a toCid function, values above 0xFFFF end there too, as the
// library takes 16-bit codes.
HPDF_UINT16 HPDFX_Encoder_ToCID(HPDF_Encoder encoder, HPDFX_UCS4 cp)
{
    EncoderState* state = encoderState(encoder);
    if (state && state->toCid)
        return state->toCid(cp);
    return cp <= 0xFFFF && isMultiByte(encoder) ? HPDF_CMapEncoder_ToCID(encoder, HPDF_UINT16(cp)) : 0;
}

} // extern "C"
