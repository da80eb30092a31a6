// Font queries: widths through the relief chain, metrics of the head font
// and decoding the text handed to a font.
#include "hpdfx_internal.h"

using namespace hpdfx;

extern "C" {

// Measures a code point in whichever font of the relief chain supplies it, so the width may come
// from a font other than the one passed in. An invalid font, no relief font or another kind of
// definition gives 0.
HPDF_INT HPDFX_Font_GetUcs4Width(HPDF_Font font, HPDFX_UCS4 cp)
{
    if (!HPDF_Font_Validate(font))
        return 0;
    HPDF_Font f = HPDFX_Font_GetReliefFont(font, cp, nullptr);
    if (!f)
        return 0;
    HPDF_FontAttr attr = fontAttr(f);
    HPDF_FontDef def = attr->fontdef;
    switch (def->type) {
    case HPDF_FONTDEF_TYPE_TYPE1:
        return HPDF_Type1FontDef_GetWidth(def, HPDF_UNICODE(cp));
    case HPDF_FONTDEF_TYPE_TRUETYPE:
        // A query: the glyph is not marked for embedding.
        return HPDF_TTFontDef_GetGidWidth(def, HPDF_TTFontDef_GetGlyphid(def, HPDF_UINT16(cp)));
    case HPDF_FONTDEF_TYPE_CID: {
        HPDF_UINT16 cid = HPDFX_Encoder_ToCID(attr->encoder, cp);
        // CID 0 means no glyph and counts as width 0. The step through 16 unsigned bits keeps
        // large advances positive: 40000, held by the library as -25536, leaves here as 40000.
        return cid ? HPDF_INT(HPDF_UINT16(HPDF_CIDFontDef_GetCIDWidth(def, cid))) : 0;
    }
    default:
        return 0;
    }
}

HPDF_INT HPDFX_Font_GetUnicodeWidth(HPDF_Font font, HPDF_UNICODE code)
{
    return HPDFX_Font_GetUcs4Width(font, code & 0xFFFF);
}

HPDF_INT HPDFX_Font_GetCharWidth(HPDF_Font font, const HPDF_BYTE* text, HPDF_UINT* n,
                                 HPDFX_UCS4* cp)
{
    if (!HPDF_Font_Validate(font) || !text)
        return 0;
    HPDF_UINT bytes = 0;
    // This first decoding serves to find the character's place in the relief chain; charWidth then
    // decodes it again and measures it in the font at that place.
    HPDFX_UCS4 code = HPDFX_Encoder_GetUcs4(fontAttr(font)->encoder, text, &bytes);
    HPDF_BYTE position = 0;
    HPDFX_Font_GetReliefFont(font, code, &position);
    CharInfo c = charWidth(font, text, 4, position);
    // charWidth reports at least 1 byte, so a caller stepping through text by this count moves on
    // even where no code could be read.
    if (n)
        *n = c.bytes;
    if (cp)
        *cp = c.cp;
    return c.width;
}

HPDF_Box HPDFX_Font_GetBBox(HPDF_Font font)
{
    return HPDF_Font_GetBBox(font);
}

// Read from the head font's own definition, like the three metrics after it; relief fonts play no
// part. An invalid font gives 0.
HPDF_INT HPDFX_Font_GetAscent(HPDF_Font font)
{
    return HPDF_Font_Validate(font) ? HPDF_INT(fontAttr(font)->fontdef->ascent) : 0;
}

HPDF_INT HPDFX_Font_GetDescent(HPDF_Font font)
{
    return HPDF_Font_Validate(font) ? HPDF_INT(fontAttr(font)->fontdef->descent) : 0;
}

HPDF_UINT HPDFX_Font_GetXHeight(HPDF_Font font)
{
    return HPDF_Font_Validate(font) ? HPDF_UINT(fontAttr(font)->fontdef->x_height) : 0;
}

HPDF_UINT HPDFX_Font_GetCapHeight(HPDF_Font font)
{
    return HPDF_Font_Validate(font) ? HPDF_UINT(fontAttr(font)->fontdef->cap_height) : 0;
}

const char* HPDFX_Font_GetFontName(HPDF_Font font)
{
    return HPDF_Font_GetFontName(font);
}

const char* HPDFX_Font_GetEncodingName(HPDF_Font font)
{
    return HPDF_Font_GetEncodingName(font);
}

HPDFX_UCS4 HPDFX_Font_GetUcs4(HPDF_Font font, const HPDF_BYTE* text, HPDF_UINT* n)
{
    if (!HPDF_Font_Validate(font) || !text)
        return 0;
    HPDF_UINT enc = HPDFX_Font_GetSourceCharEnc(font);
    if (enc == 0)
        return HPDFX_Encoder_GetUcs4(fontAttr(font)->encoder, text, n);
    // The decoder needs the character's length, so it is found even when the caller does not ask
    // for it.
    HPDF_UINT bytes = HPDFX_UTFBytesTable[enc](text);
    if (n)
        *n = bytes;
    return HPDFX_UTFDecodeTable[enc](text, bytes);
}

HPDFX_ParseText_Rec* HPDFX_Font_SetParseText(HPDF_Font font, HPDFX_ParseText_Rec* state,
                                             const HPDF_BYTE* text, HPDF_UINT len)
{
    if (!HPDF_Font_Validate(font) || !state)
        return state;
    HPDFX_Encoder_SetParseText(fontAttr(font)->encoder, state, text, len);
    // Set after the encoder has filled the state, so that the font's source encoding is the value
    // that stands.
    state->char_enc = HPDFX_Font_GetSourceCharEnc(font);
    return state;
}

HPDF_UINT HPDFX_Font_GetByteType(HPDF_Font font, const HPDF_BYTE* text, HPDF_UINT index)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    auto chars = reinterpret_cast<const char*>(text);
    // The limit ends the scan soon after index, so a query near the start of a long text does not
    // measure all of it.
    HPDF_UINT len = HPDFX_Font_StrLen(font, chars, HPDF_INT(index + 4));
    if (len < index)
        return HPDFX_BYTE_UNKNOWN;
    HPDF_Encoder encoder = fontAttr(font)->encoder;
    if (!isMultiByte(encoder))
        return HPDFX_BYTE_SINGLE;
    HPDFX_ParseText_Rec state;
    HPDFX_Font_SetParseText(font, &state, text, len);
    HPDF_UINT type = HPDFX_BYTE_UNKNOWN;
    // What a byte is depends on those before it, so the state is stepped from the start and the
    // last answer kept: index 3 takes four steps.
    for (HPDF_UINT i = 0; i <= index; ++i)
        type = HPDFX_CMapEncoder_ByteType(encoder, &state, nullptr);
    return type;
}

} // extern "C"
