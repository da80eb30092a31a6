// Source-text converters: a font can be handed text in another Unicode
// encoding form than its encoding reads; pushed converters translate it
// before the conversion into the text cache.
#include "hpdfx_internal.h"

#include <hpdf_mmgr.h>

using namespace hpdfx;

namespace {

// Gives a font four stacks of text converters, one of them selected, and supplies converters
// between the five Unicode encoding forms. A push builds the converter with the font's memory
// manager, makes sure its output is what the selected stack already accepts, and appends it. The
// form a caller may hand in is therefore the source of the last converter pushed, or the encoder's
// own form while the stack is empty. Pushing and asking for a character encoding call each other,
// which is how a missing link between two forms gets filled in. Code that alters the selection or
// the stacks calls conversionsChanged first.
struct ConversionEntry {
    HPDFX_Convert_Func fn;
    // Worst-case output bytes for one input byte. An ASCII byte becomes 2 bytes in UTF-16 and 4 in
    // UTF-32; a 2-byte UTF-16 unit may need 3 in UTF-8, so 1.5 is rounded up to 2.
    HPDF_UINT16 growth;
};

// By source (rows) and destination (columns), 1 to 5.
const ConversionEntry kConversions[5][5] = {
    {{nullptr, 0}, {EncConv, 2}, {EncConv, 4}, {EncConv, 2}, {EncConv, 4}},
    {{EncConv, 2}, {nullptr, 0}, {EncConv, 2}, {Swap16, 1}, {EncConv, 2}},
    {{EncConv, 1}, {EncConv, 1}, {nullptr, 0}, {EncConv, 1}, {Swap32, 1}},
    {{EncConv, 2}, {Swap16, 1}, {EncConv, 2}, {nullptr, 0}, {EncConv, 2}},
    {{EncConv, 1}, {EncConv, 1}, {Swap32, 1}, {EncConv, 1}, {nullptr, 0}},
};

struct BuiltInConverter {
    // Room for seven characters and the terminating zero.
    char name[8];
    HPDFX_ConverterNew_Func constructor;
};

// No converter is built in; the table ends with an empty name.
const BuiltInConverter kBuiltIns[] = {{"", nullptr}};

// Reverses the bytes within units of 2 or 4, so the same routine serves both directions. The
// buffers must not overlap: dst[0] is written before src[0] is read.
HPDF_UINT swapUnits(const HPDF_BYTE* src, HPDF_UINT len, HPDF_BYTE* dst, HPDF_UINT unit)
{
    // A cut-off unit at the end is dropped: 7 bytes in units of 4 give 4.
    const HPDF_UINT whole = len - len % unit;
    for (HPDF_UINT i = 0; i < whole; i += unit)
        for (HPDF_UINT j = 0; j < unit; ++j)
            dst[i + j] = src[i + unit - 1 - j];
    return whole;
}

} // namespace

extern "C" {

// Matches the constructor type taken by HPDFX_Font_PushConverter. The two encodings are copied out
// of param, so param need not outlive the call.
HPDFX_Converter EncConv_New(HPDF_Alloc_Func allocFn, HPDF_Free_Func freeFn, void* param,
                            HPDF_MMgr)
{
    auto p = static_cast<const HPDFX_EncConvParam*>(param);
    if (!allocFn || !p)
        return nullptr;
    HPDF_UINT src = p->src_enc, dst = p->dst_enc;
    HPDFX_NormalizeCharEnc(&src);
    HPDFX_NormalizeCharEnc(&dst);
    // Zero would index the table at -1, and equal encodings would pick a diagonal entry with a
    // null function.
    if (src == 0 || dst == 0 || src == dst)
        return nullptr;
    auto conv = static_cast<HPDFX_Converter>(allocFn(32));
    if (!conv)
        return nullptr;
    (void)freeFn;
    const ConversionEntry& e = kConversions[src - 1][dst - 1];
    conv->convert_fn = e.fn;
    conv->free_fn = EncConv_Delete;
    conv->src_enc = src;
    conv->dst_enc = dst;
    conv->growth = e.growth;
    conv->factor2 = 1;
    return conv;
}

// Must be given the free function that belongs to the allocator used in EncConv_New.
void EncConv_Delete(HPDFX_Converter converter, HPDF_Free_Func freeFn)
{
    if (converter && freeFn)
        freeFn(converter);
}

// Decodes one character at a time to a code point and encodes it again, returning the bytes
// written. There is no check on dst, which needs len times growth bytes. For UTF-8 to big-endian
// UTF-16, C3 A9 is read with n = 2 and written as 00 E9.
HPDF_UINT EncConv(HPDFX_Converter conv, HPDF_UINT, const HPDF_BYTE* src, HPDF_UINT len,
                  HPDF_BYTE* dst)
{
    HPDFX_UTFBytes_Func bytes = HPDFX_UTFBytesTable[conv->src_enc];
    HPDFX_UTFDecode_Func decode = HPDFX_UTFDecodeTable[conv->src_enc];
    HPDFX_UTFEncode_Func encode = HPDFX_UTFEncodeTable[conv->dst_enc];
    HPDF_UINT out = 0;
    for (HPDF_UINT i = 0; i < len;) {
        HPDF_UINT n = bytes(src + i);
        // A character cut off by the end of the text is left out, so decode is not asked to read
        // past len.
        if (i + n > len)
            break;
        out += encode(dst + out, decode(src + i, n));
        i += n;
    }
    return out;
}

HPDF_UINT Swap16(HPDFX_Converter, HPDF_UINT, const HPDF_BYTE* src, HPDF_UINT len, HPDF_BYTE* dst)
{
    return swapUnits(src, len, dst, 2);
}

HPDF_UINT Swap32(HPDFX_Converter, HPDF_UINT, const HPDF_BYTE* src, HPDF_UINT len, HPDF_BYTE* dst)
{
    return swapUnits(src, len, dst, 4);
}

// Returns 0 for an invalid font, and also when the stack is empty and the encoder is not one of
// the Unicode encodings kept here.
HPDF_UINT HPDFX_Font_GetSourceCharEnc(HPDF_Font font)
{
    if (!HPDF_Font_Validate(font))
        return 0;
    FontState* fs = findFontState(font);
    if (fs && !fs->lists[fs->selected].empty())
        return fs->lists[fs->selected].back()->src_enc;
    return charEncOf(fontAttr(font)->encoder);
}

HPDF_STATUS HPDFX_Font_SelectConverters(HPDF_Font font, HPDF_INT index)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    conversionsChanged();
    // Out-of-range numbers are clamped to 0 to 3: -1 selects stack 0 and 9 selects stack 3.
    fontState(font).selected = std::min(std::max(index, 0), 3);
    return HPDF_OK;
}

// Pushes a converter from charEnc to whatever the font accepts now. With a UTF-16BE encoder and
// charEnc UTF-8, it pushes UTF-8 to UTF-16BE, after which the source encoding is UTF-8.
HPDF_STATUS HPDFX_Font_SetCharacterEncoding(HPDF_Font font, HPDF_UINT charEnc)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    HPDFX_NormalizeCharEnc(&charEnc);
    HPDF_UINT current = HPDFX_Font_GetSourceCharEnc(font);
    if (charEnc == 0 || current == 0)
        return HPDF_RaiseError(font->error, HPDFX_INVALID_CHAR_ENC, 0);
    if (charEnc == current)
        return HPDF_OK;
    // Lives on the stack, so the constructor has to take what it needs before it returns.
    HPDFX_EncConvParam param{charEnc, current};
    return HPDFX_Font_PushConverter(font, EncConv_New, &param);
}

HPDF_STATUS HPDFX_Font_PushConverter(HPDF_Font font, HPDFX_ConverterNew_Func constructor,
                                     void* param)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    conversionsChanged();
    FontState& fs = fontState(font);
    if (!fs.listMade[fs.selected]) {
        fs.lists[fs.selected].reserve(20);
        fs.listMade[fs.selected] = true;
    }
    HPDF_MMgr mmgr = font->mmgr;
    HPDFX_Converter conv =
        constructor ? constructor(mmgr->alloc_fn, mmgr->free_fn, param, mmgr) : nullptr;
    if (!conv)
        return HPDF_RaiseError(font->error, HPDFX_CONVERTER_NOT_CREATED, 0);
    HPDFX_NormalizeCharEnc(&conv->src_enc);
    HPDFX_NormalizeCharEnc(&conv->dst_enc);
    // Bridges a gap before the push. A converter that yields UTF-32BE on a font reading UTF-16BE
    // first gets a UTF-32BE to UTF-16BE converter below it. That nested push ends the recursion,
    // as its own destination equals the current encoding.
    HPDF_STATUS ret = HPDFX_Font_SetCharacterEncoding(font, conv->dst_enc);
    if (ret != HPDF_OK) {
        // The converter is not on a stack yet, so it has to be freed here.
        conv->free_fn(conv, mmgr->free_fn);
        return ret;
    }
    fs.lists[fs.selected].push_back(conv);
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Font_PushBuiltInConverter(HPDF_Font font, const char* name, void* param)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    // A null name skips the search and ends in the same error as an unknown one.
    for (const BuiltInConverter* b = kBuiltIns; name && b->name[0]; ++b)
        if (HPDF_StrCmp(b->name, name) == 0)
            return HPDFX_Font_PushConverter(font, b->constructor, param);
    return HPDF_RaiseError(font->error, HPDFX_UNKNOWN_CONVERTER, 0);
}

void HPDFX_Font_FreeConvertersListAll(HPDF_Font font)
{
    FontState* fs = findFontState(font);
    if (!fs)
        return;
    conversionsChanged();
    // The cached text came from the converters about to go, so its buffer, sizes and width are
    // reset with them.
    if (fs->cache)
        HPDF_FreeMem(font->mmgr, fs->cache);
    fs->cache = nullptr;
    fs->capacity = fs->length = 0;
    fs->cachedWidth = HPDF_TextWidth{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        auto& list = fs->lists[i];
        // Newest first, the reverse of the order of pushing.
        for (size_t j = list.size(); j-- > 0;)
            list[j]->free_fn(list[j], font->mmgr->free_fn);
        list.clear();
        fs->listMade[i] = false;
    }
}

} // extern "C"
