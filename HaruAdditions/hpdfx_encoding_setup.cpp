// Setting up the seven Unicode encodings: code-space ranges, decoding
// functions and the orderings Haru/Modern1 and Haru/Ancient1.
#include "hpdfx_internal.h"

#include <unordered_map>

namespace hpdfx {
namespace {

// Fills in an encoder's state when the library first initialises it. Each init function has
// createAttributes run the library's UTF-8 set-up, then adds the decoder, the code-space ranges
// and an ordering, and lets finish set what the forms have in common. The state has to be in the
// encoder table by then, with its document set. Encoders of one document that share an ordering
// and writing mode also share a CMap record. This table holds those records weakly, so a record
// goes when its last owner does.
std::unordered_map<HPDF_Doc, std::vector<std::weak_ptr<CMapRecord>>>& cmapRecords()
{
    static std::unordered_map<HPDF_Doc, std::vector<std::weak_ptr<CMapRecord>>> table;
    return table;
}

// The second byte starts at A0 after E0 and at 90 after F0, so overlong forms such as E0 80 80
// match nothing. After F4 it stops at 8F, which ends the space at code point 10FFFF.
const HPDFX_CodeRange kUtf8Space[] = {
    {0x00, 0x7F, 1, 0},             {0xC280, 0xDFBF, 2, 0},
    {0xE0A080, 0xE0BFBF, 3, 0},     {0xE18080, 0xEFBFBF, 3, 0},
    {0xF0908080, 0xF0BFBFBF, 4, 0}, {0xF1808080, 0xF3BFBFBF, 4, 0},
    {0xF4808080, 0xF48FBFBF, 4, 0}};
// A high surrogate matches only together with a low one, as a 4-byte code; a lone surrogate
// matches no range.
const HPDFX_CodeRange kUtf16Space[] = {
    {0x0000, 0xD7FF, 2, 0}, {0xD800DC00, 0xDBFFDFFF, 4, 0}, {0xE000, 0xFFFF, 2, 0}};
const HPDFX_CodeRange kUtf32Space[] = {{0x00000000, 0x0001FFFF, 4, 0}};
// Written in the byte order of the text, low byte first. The letter A is 41 00, and the second
// byte skips D8 to DF, so surrogates match nothing.
const HPDFX_CodeRange kUcs2LeSpace[] = {{0x0000, 0xFFD7, 2, 0}, {0x00E0, 0xFFFF, 2, 0}};
// Also in text order: FF FF 01 00 is code point 1FFFF, the same upper end as in the big-endian
// table.
const HPDFX_CodeRange kUtf32LeSpace[] = {{0x00000000, 0xFFFF0100, 4, 0}};

// Returns the document's record for this ordering and writing mode, or makes one. The caller has
// to keep the result, because the list alone does not keep it alive.
std::shared_ptr<CMapRecord> findCMapRecord(HPDF_Doc doc, const char* ordering, int wmode)
{
    auto& list = cmapRecords()[doc];
    // Expired entries go first, so lock() below does not return null.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }),
               list.end());
    for (auto& weak : list) {
        auto rec = weak.lock();
        if (rec->registry == "Haru" && rec->ordering == ordering && rec->writingMode == wmode)
            return rec;
    }
    auto rec = std::make_shared<CMapRecord>();
    rec->registry = "Haru";
    rec->ordering = ordering;
    rec->writingMode = wmode;
    list.push_back(rec);
    return rec;
}

// Orderings Haru/Modern1 and Haru/Ancient1; both need PDF 1.6.
void setOrdering(EncoderState& state, bool ancient, HPDF_INT supplement, int wmode)
{
    state.toCid = ancient ? Haru_Ancient1_ToCID : Haru_Modern1_ToCID;
    state.supplement = supplement;
    state.maxCid = ancient ? 0xCFFF : -1;
    state.cmap = findCMapRecord(state.doc, ancient ? "Ancient1" : "Modern1", wmode);
    // The version is raised, never lowered, and the record then takes the resulting value.
    if (state.doc->pdf_version < HPDF_VER_16)
        state.doc->pdf_version = HPDF_VER_16;
    state.cmap->pdfVersion = state.doc->pdf_version;
}

void SetHaruModern1(EncoderState& state, HPDF_INT supplement, int wmode)
{
    setOrdering(state, false, supplement, wmode);
}

void SetHaruAncient1(EncoderState& state, HPDF_INT supplement, int wmode)
{
    setOrdering(state, true, supplement, wmode);
}

// This and the four functions below fit the decoders to the type of EncoderState's decode pointer;
// the encoder argument is not needed.
HPDFX_UCS4 UTF8_ToUcs4(HPDF_Encoder, const HPDF_BYTE* code, HPDF_UINT n)
{
    return HPDFX_UTF8ToUcs4(code, n);
}

HPDFX_UCS4 UTF16_ToUcs4(HPDF_Encoder, const HPDF_BYTE* code, HPDF_UINT n)
{
    return HPDFX_UTF16BEToUcs4(code, n);
}

HPDFX_UCS4 UTF32_ToUcs4(HPDF_Encoder, const HPDF_BYTE* code, HPDF_UINT n)
{
    return HPDFX_UTF32BEToUcs4(code, n);
}

HPDFX_UCS4 UCS2LE_ToUcs4(HPDF_Encoder, const HPDF_BYTE* code, HPDF_UINT n)
{
    // The 2-byte form is read by the UTF-16LE decoder; the code space above limits it to single
    // units.
    return HPDFX_UTF16LEToUcs4(code, n);
}

HPDFX_UCS4 UTF32LE_ToUcs4(HPDF_Encoder, const HPDF_BYTE* code, HPDF_UINT n)
{
    return HPDFX_UTF32LEToUcs4(code, n);
}

// Copies the ranges and derives two shortcuts from them: the shortest code length and the table of
// bytes that are a complete code. The array's size comes from its type, so a range added to a
// table is picked up here.
template <size_t N>
void addCodeSpace(EncoderState& state, const HPDFX_CodeRange (&ranges)[N])
{
    state.codeSpace.assign(ranges, ranges + N);
    // Longer than any code, so the first range replaces it.
    state.minBytes = 8;
    for (const HPDFX_CodeRange& r : ranges)
        state.minBytes = std::min<HPDF_UINT>(state.minBytes, r.bytes);
    for (unsigned b = 0; b < 256; ++b)
        for (const HPDFX_CodeRange& r : ranges) {
            // Brings the first byte of a range end down to the low 8 bits: for E0A080 the shift is
            // 16 and leaves E0.
            const unsigned shift = 8 * (r.bytes - 1);
            // The first range that takes the byte as its first one decides. In UTF-8, 41 is marked
            // as a single byte and C3 is not; 80 starts no range and keeps its value.
            if (b >= ((r.first >> shift) & 0xFF) && b <= ((r.last >> shift) & 0xFF)) {
                state.singleByte[b] = r.bytes == 1;
                break;
            }
        }
}

void UTF8_AddCodeSpaceRange(EncoderState& state) { addCodeSpace(state, kUtf8Space); }
void UTF16_AddCodeSpaceRange(EncoderState& state) { addCodeSpace(state, kUtf16Space); }
void UTF32_AddCodeSpaceRange(EncoderState& state) { addCodeSpace(state, kUtf32Space); }
void UCS2LE_AddCodeSpaceRange(EncoderState& state) { addCodeSpace(state, kUcs2LeSpace); }
void UTF32LE_AddCodeSpaceRange(EncoderState& state) { addCodeSpace(state, kUtf32LeSpace); }

// The library's UTF-8 set-up makes fonts in the encoding Identity-H; our
// state holds what the engine reads.
EncoderState* createAttributes(HPDF_Encoder encoder, HPDF_STATUS& ret)
{
    EncoderState* state = encoderState(encoder);
    ret = HPDF_OK;
    // Refuses an encoder without state, a call before the library's set-up function is known, and
    // an encoder that already has attributes, which would be set up twice.
    if (!state || !libraryUtf8Init())
        ret = HPDF_SetError(encoder->error, HPDF_INVALID_ENCODER, 0);
    else if (encoder->attr)
        ret = HPDF_SetError(encoder->error, HPDF_INVALID_ENCODER, 0);
    else
        ret = libraryUtf8Init()(encoder);
    // A null result goes with an error in ret, so callers can test either.
    return ret == HPDF_OK ? state : nullptr;
}

// Sets the fields common to the forms and returns the state, so that a caller can still adjust it.
// The type set here is what isMultiByte tests.
EncoderState* finish(HPDF_Encoder encoder, EncoderState* state, HPDFX_CodeRange notdef)
{
    state->notdef.assign(1, notdef);
    state->uidOffset = -1;
    encoder->type = HPDF_ENCODER_TYPE_DOUBLE_BYTE;
    return state;
}

// Sets up the form without an ordering, so Modern and Ancient can share it. On failure state is
// null and the error is returned.
HPDF_STATUS HPDFX_UTF8Encoder_Init(HPDF_Encoder encoder, EncoderState*& state)
{
    HPDF_STATUS ret;
    if (!(state = createAttributes(encoder, ret)))
        return ret;
    state->decode = UTF8_ToUcs4;
    state->charEnc = HPDFX_CHARENC_UTF8;
    UTF8_AddCodeSpaceRange(*state);
    finish(encoder, state, {0x00, 0x1F, 1, 1});
    return HPDF_OK;
}

HPDF_STATUS HPDFX_UTF16Encoder_Init(HPDF_Encoder encoder, EncoderState*& state)
{
    HPDF_STATUS ret;
    if (!(state = createAttributes(encoder, ret)))
        return ret;
    state->decode = UTF16_ToUcs4;
    state->charEnc = HPDFX_CHARENC_UTF16BE;
    UTF16_AddCodeSpaceRange(*state);
    finish(encoder, state, {0x0000, 0x001F, 2, 1});
    return HPDF_OK;
}

// Hands the state back through its second argument, for the ordering step that follows.
typedef HPDF_STATUS (*FormInit)(HPDF_Encoder, EncoderState*&);
typedef void (*Ordering)(EncoderState&, HPDF_INT, int);

// One encoding form with one of the two orderings.
HPDF_STATUS initOrdered(HPDF_Encoder a_encoder, FormInit a_form, Ordering a_ordering)
{
    EncoderState* state = nullptr;
    const HPDF_STATUS ret = a_form(a_encoder, state);
    // Runs only after success, since state is null otherwise. The zeros are the supplement and the
    // horizontal writing mode.
    if (ret == HPDF_OK)
        a_ordering(*state, 0, 0);
    return ret;
}

HPDF_STATUS Modern_UTF8_H_Init(HPDF_Encoder encoder)
{
    return initOrdered(encoder, HPDFX_UTF8Encoder_Init, SetHaruModern1);
}

HPDF_STATUS Modern_UTF16_H_Init(HPDF_Encoder encoder)
{
    return initOrdered(encoder, HPDFX_UTF16Encoder_Init, SetHaruModern1);
}

// Differs from the Modern encoding in the toCid function, the highest CID and the CMap record;
// codes and decoding are the same.
HPDF_STATUS Ancient_UTF8_H_Init(HPDF_Encoder encoder)
{
    return initOrdered(encoder, HPDFX_UTF8Encoder_Init, SetHaruAncient1);
}

HPDF_STATUS Ancient_UTF16_H_Init(HPDF_Encoder encoder)
{
    return initOrdered(encoder, HPDFX_UTF16Encoder_Init, SetHaruAncient1);
}

// The form exists with one ordering, so both steps are done here rather than through initOrdered.
HPDF_STATUS Modern_UTF32_H_Init(HPDF_Encoder encoder)
{
    HPDF_STATUS ret;
    EncoderState* state = createAttributes(encoder, ret);
    if (!state)
        return ret;
    state->decode = UTF32_ToUcs4;
    state->charEnc = HPDFX_CHARENC_UTF32BE;
    SetHaruModern1(*state, 0, 0);
    UTF32_AddCodeSpaceRange(*state);
    finish(encoder, state, {0x0, 0x1F, 4, 1});
    return HPDF_OK;
}

HPDF_STATUS Modern_UCS2LE_H_Init(HPDF_Encoder encoder)
{
    HPDF_STATUS ret;
    EncoderState* state = createAttributes(encoder, ret);
    if (!state)
        return ret;
    state->decode = UCS2LE_ToUcs4;
    state->charEnc = HPDFX_CHARENC_UTF16LE;
    SetHaruModern1(*state, 0, 0);
    UCS2LE_AddCodeSpaceRange(*state);
    // The highest CID has to be set after SetHaruModern1, which writes -1 to it. The control range
    // 0000 to 001F is written low byte first, hence 1F00.
    finish(encoder, state, {0x0000, 0x1F00, 2, 1})->maxCid = 0xF7FF;
    return HPDF_OK;
}

HPDF_STATUS Modern_UTF32LE_H_Init(HPDF_Encoder encoder)
{
    HPDF_STATUS ret;
    EncoderState* state = createAttributes(encoder, ret);
    if (!state)
        return ret;
    state->decode = UTF32LE_ToUcs4;
    state->charEnc = HPDFX_CHARENC_UTF32LE;
    SetHaruModern1(*state, 0, 0);
    UTF32LE_AddCodeSpaceRange(*state);
    // Code point 1F is 1F 00 00 00 in this byte order.
    finish(encoder, state, {0x0, 0x1F000000, 4, 1});
    return HPDF_OK;
}

} // namespace

// HPDFX_UseUTFEncodings walks this table and creates one encoder per entry. HPDFX_GetUTFEncoder
// looks the Modern entries up by name, so a renamed one must change in kUtfNames too.
const EncodingRegistration kEncodingRegistrations[kEncodingCount] = {
    {"Modern-UTF8-H", Modern_UTF8_H_Init},       {"Modern-UTF16-H", Modern_UTF16_H_Init},
    {"Modern-UTF32-H", Modern_UTF32_H_Init},     {"Modern-UCS2LE-H", Modern_UCS2LE_H_Init},
    {"Modern-UTF32LE-H", Modern_UTF32LE_H_Init}, {"Ancient-UTF8-H", Ancient_UTF8_H_Init},
    {"Ancient-UTF16-H", Ancient_UTF16_H_Init}};

} // namespace hpdfx
