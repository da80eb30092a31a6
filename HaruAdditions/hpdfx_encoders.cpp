// The seven Unicode CMap encodings.  The library's CMap records hold 16-bit
// codes only, so each encoding is set up by the library's own UTF-8 encoder
// (fonts in it become Identity-H with CID = code point and a ToUnicode map)
// and keeps its real code-space ranges, decoding and ordering here.
#include "hpdfx_internal.h"

#include <algorithm>
#include <unordered_map>

namespace hpdfx {
namespace {

std::unordered_map<HPDF_Encoder, EncoderState>& encoders()
{
    static std::unordered_map<HPDF_Encoder, EncoderState> table;
    return table;
}

std::unordered_map<HPDF_Doc, std::vector<std::weak_ptr<CMapRecord>>>& cmapRecords()
{
    static std::unordered_map<HPDF_Doc, std::vector<std::weak_ptr<CMapRecord>>> table;
    return table;
}

HPDF_Encoder_Init_Func g_libraryUtf8Init = nullptr;

const HPDFX_CodeRange kUtf8Space[] = {
    {0x00, 0x7F, 1, 0},             {0xC280, 0xDFBF, 2, 0},
    {0xE0A080, 0xE0BFBF, 3, 0},     {0xE18080, 0xEFBFBF, 3, 0},
    {0xF0908080, 0xF0BFBFBF, 4, 0}, {0xF1808080, 0xF3BFBFBF, 4, 0},
    {0xF4808080, 0xF48FBFBF, 4, 0}};
const HPDFX_CodeRange kUtf16Space[] = {
    {0x0000, 0xD7FF, 2, 0}, {0xD800DC00, 0xDBFFDFFF, 4, 0}, {0xE000, 0xFFFF, 2, 0}};
const HPDFX_CodeRange kUtf32Space[] = {{0x00000000, 0x0001FFFF, 4, 0}};
const HPDFX_CodeRange kUcs2LeSpace[] = {{0x0000, 0xFFD7, 2, 0}, {0x00E0, 0xFFFF, 2, 0}};
const HPDFX_CodeRange kUtf32LeSpace[] = {{0x00000000, 0xFFFF0100, 4, 0}};

struct EncodingSpec {
    const char* name;
    HPDF_UINT charEnc;
    HPDFX_UTFDecode_Func decode;
    const HPDFX_CodeRange* space;
    size_t spaceCount;
    HPDFX_CodeRange notdef;
    bool ancient;
    HPDF_INT32 maxCid;
};

#define RANGES(a) a, sizeof(a) / sizeof(a[0])
const EncodingSpec kEncodings[] = {
    {"Modern-UTF8-H", 1, HPDFX_UTF8ToUcs4, RANGES(kUtf8Space), {0x00, 0x1F, 1, 1}, false, -1},
    {"Modern-UTF16-H", 2, HPDFX_UTF16BEToUcs4, RANGES(kUtf16Space), {0x0000, 0x001F, 2, 1}, false, -1},
    {"Modern-UTF32-H", 3, HPDFX_UTF32BEToUcs4, RANGES(kUtf32Space), {0x0, 0x1F, 4, 1}, false, -1},
    {"Modern-UCS2LE-H", 4, HPDFX_UTF16LEToUcs4, RANGES(kUcs2LeSpace), {0x0000, 0x1F00, 2, 1}, false, 0xF7FF},
    {"Modern-UTF32LE-H", 5, HPDFX_UTF32LEToUcs4, RANGES(kUtf32LeSpace), {0x0, 0x1F000000, 4, 1}, false, -1},
    {"Ancient-UTF8-H", 1, HPDFX_UTF8ToUcs4, RANGES(kUtf8Space), {0x00, 0x1F, 1, 1}, true, 0xCFFF},
    {"Ancient-UTF16-H", 2, HPDFX_UTF16BEToUcs4, RANGES(kUtf16Space), {0x0000, 0x001F, 2, 1}, true, 0xCFFF},
};
#undef RANGES

const char kUtfNames[HPDFX_CHARENC_COUNT][17] = {
    "", "Modern-UTF8-H", "Modern-UTF16-H", "Modern-UTF32-H", "Modern-UCS2LE-H", "Modern-UTF32LE-H"};

bool byteInRange(const HPDFX_CodeRange& r, HPDF_UINT i, HPDF_BYTE b)
{
    unsigned shift = 8 * (r.bytes - 1 - i);
    return b >= HPDF_BYTE(r.first >> shift) && b <= HPDF_BYTE(r.last >> shift);
}

HPDF_UINT matchRanges(const std::vector<HPDFX_CodeRange>& ranges, const HPDF_BYTE* text,
                      HPDF_UINT avail)
{
    for (const HPDFX_CodeRange& r : ranges) {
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
    encoders().erase(encoder);
    HPDF_CMapEncoder_Free(encoder);
}

std::shared_ptr<CMapRecord> findCMapRecord(HPDF_Doc doc, const char* ordering, int wmode)
{
    auto& list = cmapRecords()[doc];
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
    if (state.doc->pdf_version < HPDF_VER_16)
        state.doc->pdf_version = HPDF_VER_16;
    state.cmap->pdfVersion = state.doc->pdf_version;
}

HPDF_STATUS setUpEncoding(HPDF_Encoder encoder)
{
    EncoderState* state = encoderState(encoder);
    if (!state)
        return HPDF_INVALID_ENCODER;
    if (encoder->attr)
        return HPDF_SetError(encoder->error, HPDF_INVALID_ENCODER, 0);
    const EncodingSpec* spec = nullptr;
    for (const EncodingSpec& s : kEncodings)
        if (HPDF_StrCmp(s.name, encoder->name) == 0)
            spec = &s;
    if (!spec || !g_libraryUtf8Init)
        return HPDF_SetError(encoder->error, HPDF_INVALID_ENCODER, 0);
    HPDF_STATUS ret = g_libraryUtf8Init(encoder);
    if (ret != HPDF_OK)
        return ret;
    state->charEnc = spec->charEnc;
    state->decode = spec->decode;
    state->codeSpace.assign(spec->space, spec->space + spec->spaceCount);
    state->notdef.assign(1, spec->notdef);
    state->minBytes = 8;
    for (const HPDFX_CodeRange& r : state->codeSpace)
        state->minBytes = std::min<HPDF_UINT>(state->minBytes, r.bytes);
    setOrdering(*state, spec->ancient, 0, 0);
    state->maxCid = spec->maxCid;
    state->uidOffset = -1;
    encoder->type = HPDF_ENCODER_TYPE_DOUBLE_BYTE;
    return HPDF_OK;
}

HPDF_STATUS findLibraryUtf8Init(HPDF_Doc pdf)
{
    if (g_libraryUtf8Init)
        return HPDF_OK;
    HPDF_Encoder lib = HPDF_Doc_FindEncoder(pdf, "UTF-8");
    if (!lib) {
        HPDF_STATUS ret = HPDF_UseUTFEncodings(pdf);
        if (ret != HPDF_OK)
            return ret;
        lib = HPDF_Doc_FindEncoder(pdf, "UTF-8");
    }
    if (!lib || !lib->init_fn)
        return HPDF_SetError(&pdf->error, HPDF_INVALID_ENCODER, 0);
    g_libraryUtf8Init = lib->init_fn;
    return HPDF_OK;
}

} // namespace

EncoderState* encoderState(HPDF_Encoder encoder)
{
    auto it = encoders().find(encoder);
    return it == encoders().end() ? nullptr : &it->second;
}

bool isMultiByte(HPDF_Encoder encoder)
{
    return encoder && encoder->type == HPDF_ENCODER_TYPE_DOUBLE_BYTE;
}

HPDF_UINT codeLength(HPDF_Encoder encoder, const HPDF_BYTE* text, HPDF_UINT avail)
{
    if (avail == 0)
        return 0;
    if (!isMultiByte(encoder))
        return 1;
    if (EncoderState* state = encoderState(encoder))
        return matchRanges(state->codeSpace, text, avail);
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
    for (const EncodingSpec& spec : kEncodings) {
        HPDF_Encoder encoder =
            HPDF_CMapEncoder_New(pdf->mmgr, const_cast<char*>(spec.name), setUpEncoding);
        if (!encoder)
            return HPDF_CheckError(&pdf->error);
        encoders()[encoder].doc = pdf;
        encoder->free_fn = freeEncoder;
        if ((ret = HPDF_Doc_RegisterEncoder(pdf, encoder)) != HPDF_OK)
            return ret;
    }
    return HPDF_OK;
}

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

HPDF_UINT16 HPDFX_Encoder_ToCID(HPDF_Encoder encoder, HPDFX_UCS4 cp)
{
    EncoderState* state = encoderState(encoder);
    if (state && state->toCid)
        return state->toCid(cp);
    return cp <= 0xFFFF && isMultiByte(encoder) ? HPDF_CMapEncoder_ToCID(encoder, HPDF_UINT16(cp)) : 0;
}

} // extern "C"
