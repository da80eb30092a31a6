/*
 * Text engine over libharu: Unicode encoders, fallback-font (relief chain)
 * text, text runs on pages, measuring, line breaking and text boxes.
 *
 * libharu already exports many HPDF_ names, and the library calls its own
 * exports through the symbol table, so every function of ours carries the
 * prefix HPDFX_ and never replaces one of the library's.  Arguments, status
 * numbers and error raising follow libharu: 0 is success, anything else is
 * the library's error number; "raised" errors also go to the document's
 * error callback.
 *
 * Use: HPDFX_UseUTFEncodings(pdf), then fonts from HPDF_LoadTTFontFromFile*
 * obtained with HPDF_GetFont(pdf, name, "Modern-UTF8-H") read UTF-8 and are
 * written Identity-H (CID = code point, with a ToUnicode map); link them
 * with HPDFX_Font_SetReliefFont from the chain's end towards its heads (or
 * name the chain's font definitions with HPDFX_Font_SetReliefFontDefs).  On
 * pages use HPDFX_Page_BeginText/EndText/GSave/GRestore and the HPDFX_ text
 * calls, never the library's text calls, so the engine's state follows.
 */
#ifndef HPDFX_TEXT_H
#define HPDFX_TEXT_H

#include <hpdf.h>

#ifdef __cplusplus
extern "C" {
#endif

/*---- error numbers beyond the library's own ------------------------------*/
#define HPDFX_UNKNOWN_CONVERTER        0x1091
#define HPDFX_INVALID_CHAR_ENC         0x1092
#define HPDFX_CONVERTER_NOT_CREATED    0x1093
#define HPDFX_RELIEF_ENCODING_MISMATCH 0x1094
#define HPDFX_RELIEF_LOOP              0x1095

/*---- character encoding numbers ------------------------------------------*/
#define HPDFX_CHARENC_NONE     0
#define HPDFX_CHARENC_UTF8     1
#define HPDFX_CHARENC_UTF16BE  2
#define HPDFX_CHARENC_UTF32BE  3
#define HPDFX_CHARENC_UTF16LE  4
#define HPDFX_CHARENC_UTF32LE  5
#define HPDFX_CHARENC_UTF16    6 /* host byte order */
#define HPDFX_CHARENC_UTF32    7 /* host byte order */
#define HPDFX_CHARENC_UCS4     8 /* as 7 */
#define HPDFX_CHARENC_COUNT    6 /* table size, entries 0 to 5 */

typedef HPDF_UINT32 HPDFX_UCS4;

/*---- byte types ----------------------------------------------------------*/
#define HPDFX_BYTE_SINGLE   0
#define HPDFX_BYTE_LEAD     1
#define HPDFX_BYTE_TRAIL    2
#define HPDFX_BYTE_UNKNOWN  3

/* One code-space or notdef range: codes of n bytes as big-endian numbers. */
typedef struct _HPDFX_CodeRange {
    HPDF_UINT32 first;
    HPDF_UINT32 last;
    HPDF_UINT16 bytes;
    HPDF_UINT16 cid;
} HPDFX_CodeRange;

/* Classification state over one text. */
typedef struct _HPDFX_ParseText_Rec {
    const HPDF_BYTE *text;
    HPDF_UINT        index;
    HPDF_UINT        len;
    HPDF_UINT        left;      /* bytes left in the current character */
    HPDF_UINT        char_enc;  /* 0: by code-space ranges */
} HPDFX_ParseText_Rec;

/*---- Unicode conversions (pure functions on bytes) -----------------------*/
typedef HPDF_UINT  (*HPDFX_UTFBytes_Func)(const HPDF_BYTE *first);
typedef HPDFX_UCS4 (*HPDFX_UTFDecode_Func)(const HPDF_BYTE *bytes, HPDF_UINT n);
typedef HPDF_UINT  (*HPDFX_UTFEncode_Func)(HPDF_BYTE *buffer, HPDFX_UCS4 cp);

HPDF_UINT  HPDFX_UTF8Bytes(const HPDF_BYTE *first);
HPDFX_UCS4 HPDFX_UTF8ToUcs4(const HPDF_BYTE *bytes, HPDF_UINT n);
HPDF_UINT  HPDFX_Ucs4ToUTF8(HPDF_BYTE *buffer, HPDFX_UCS4 cp);
HPDF_UINT  HPDFX_UTF16BEBytes(const HPDF_BYTE *first);
HPDFX_UCS4 HPDFX_UTF16BEToUcs4(const HPDF_BYTE *bytes, HPDF_UINT n);
HPDF_UINT  HPDFX_Ucs4ToUTF16BE(HPDF_BYTE *buffer, HPDFX_UCS4 cp);
HPDF_UINT  HPDFX_UTF32BEBytes(const HPDF_BYTE *first);
HPDFX_UCS4 HPDFX_UTF32BEToUcs4(const HPDF_BYTE *bytes, HPDF_UINT n);
HPDF_UINT  HPDFX_Ucs4ToUTF32BE(HPDF_BYTE *buffer, HPDFX_UCS4 cp);
HPDF_UINT  HPDFX_UTF16LEBytes(const HPDF_BYTE *first);
HPDFX_UCS4 HPDFX_UTF16LEToUcs4(const HPDF_BYTE *bytes, HPDF_UINT n);
HPDF_UINT  HPDFX_Ucs4ToUTF16LE(HPDF_BYTE *buffer, HPDFX_UCS4 cp);
HPDF_UINT  HPDFX_UTF32LEBytes(const HPDF_BYTE *first);
HPDFX_UCS4 HPDFX_UTF32LEToUcs4(const HPDF_BYTE *bytes, HPDF_UINT n);
HPDF_UINT  HPDFX_Ucs4ToUTF32LE(HPDF_BYTE *buffer, HPDFX_UCS4 cp);

/* Indexed by character encoding number 0 to 5; entry 0 is empty. */
extern const HPDFX_UTFBytes_Func  HPDFX_UTFBytesTable[HPDFX_CHARENC_COUNT];
extern const HPDFX_UTFDecode_Func HPDFX_UTFDecodeTable[HPDFX_CHARENC_COUNT];
extern const HPDFX_UTFEncode_Func HPDFX_UTFEncodeTable[HPDFX_CHARENC_COUNT];

void HPDFX_NormalizeCharEnc(HPDF_UINT *char_enc);

/* Code point to CID of the orderings Haru/Modern1 and Haru/Ancient1. */
HPDF_UINT16 Haru_Modern1_ToCID(HPDFX_UCS4 cp);
HPDF_UINT16 Haru_Ancient1_ToCID(HPDFX_UCS4 cp);

/*---- encodings -----------------------------------------------------------*/
HPDF_STATUS  HPDFX_UseUTFEncodings(HPDF_Doc pdf);
HPDF_Encoder HPDFX_GetUTFEncoder(HPDF_Doc pdf, HPDF_UINT char_enc);

HPDFX_UCS4 HPDFX_Encoder_GetUcs4(HPDF_Encoder encoder, const HPDF_BYTE *text,
                                 HPDF_UINT *bytes);
HPDFX_UCS4 HPDFX_Encoder_ToUcs4(HPDF_Encoder encoder, const HPDF_BYTE *code,
                                HPDF_UINT bytes);
HPDFX_UCS4 HPDFX_Encoder_CodeToUcs4(HPDF_Encoder encoder, HPDF_UINT32 code,
                                    HPDF_UINT bytes);
HPDF_UINT  HPDFX_Encoder_StrLen(HPDF_Encoder encoder, const char *text,
                                HPDF_INT max_len);
void       HPDFX_Encoder_SetParseText(HPDF_Encoder encoder,
                                      HPDFX_ParseText_Rec *state,
                                      const HPDF_BYTE *text, HPDF_UINT len);
HPDF_UINT  HPDFX_CMapEncoder_ByteType(HPDF_Encoder encoder,
                                      HPDFX_ParseText_Rec *state,
                                      HPDF_UINT *bytes);
/* The encoding's character encoding number (0 for the library's own). */
HPDF_UINT  HPDFX_Encoder_GetCharEnc(HPDF_Encoder encoder);
/* Byte count of the code-space range matching text (0: none matches). */
HPDF_UINT  HPDFX_Encoder_CodeSpaceMatch(HPDF_Encoder encoder,
                                        const HPDF_BYTE *text, HPDF_UINT len);
/* The CID the encoding's ordering gives a code point (0: none). */
HPDF_UINT16 HPDFX_Encoder_ToCID(HPDF_Encoder encoder, HPDFX_UCS4 cp);

/*---- relief chains and the text cache ------------------------------------*/
#define HPDFX_MAX_CHAIN         16
#define HPDFX_ATTR_POSITION     0x0F
#define HPDFX_ATTR_ANNOTATION   0x40
#define HPDFX_ATTR_ANNOTATED    0x80
#define HPDFX_CONVERT_KEEP_ALL  1
#define HPDFX_MAX_TEXT_LEN      65536

/* HPDF_GetFont, quicker for TrueType fonts in two-byte encodings. */
HPDF_Font   HPDFX_GetFont(HPDF_Doc pdf, const char *font_name,
                          const char *encoding_name);
/* HPDFX_GetFont, quicker still: a TrueType font in a two-byte encoding gets
 * its widths and glyph map only from HPDFX_SubsetFonts, which the document
 * must then go through before it is saved. */
HPDF_Font   HPDFX_GetLeanFont(HPDF_Doc pdf, const char *font_name,
                              const char *encoding_name);
HPDF_STATUS HPDFX_Font_SetReliefFont(HPDF_Font font, HPDF_Font relief);
/* Gives font a relief chain of font definitions (names from
 * HPDF_LoadTTFontFromFile*), first consulted first.  Each is got with
 * HPDFX_GetFont in font's encoding only when it first draws a character, so
 * the document holds only the chain fonts that draw. */
HPDF_STATUS HPDFX_Font_SetReliefFontDefs(HPDF_Doc pdf, HPDF_Font font,
                                         const char *const *names,
                                         HPDF_UINT count);
/* A chain font whose definition is loaded only when a character may need
 * it: covers tells whether the font may draw the character (its own
 * character map then decides), load gives the definition's name once
 * loaded (NULL: it cannot be). */
typedef struct _HPDFX_ReliefSource {
    HPDF_BOOL (*covers)(void *data, HPDFX_UCS4 cp);
    const char *(*load)(void *data);
    void *data;
} HPDFX_ReliefSource;
/* As HPDFX_Font_SetReliefFontDefs with definitions not loaded yet; one that
 * cannot be loaded, or repeats one before it, draws nothing. */
HPDF_STATUS HPDFX_Font_SetReliefSources(HPDF_Doc pdf, HPDF_Font font,
                                        const HPDFX_ReliefSource *sources,
                                        HPDF_UINT count);
HPDF_Font   HPDFX_Font_GetReliefFont(HPDF_Font font, HPDFX_UCS4 cp,
                                     HPDF_BYTE *position);
HPDF_STATUS HPDFX_Font_ConvertText(HPDF_Font font, HPDF_UINT flags,
                                   const char *text, HPDF_UINT len);
HPDF_TextWidth HPDFX_Font_TextCacheWidth(HPDF_Font font,
                                         HPDF_BOOL include_annotation,
                                         HPDF_UINT first, HPDF_UINT end);
HPDF_TextWidth HPDFX_Font_TextWidth(HPDF_Font font, const HPDF_BYTE *text,
                                    HPDF_UINT len);
HPDF_UINT   HPDFX_Font_StrLen(HPDF_Font font, const char *text,
                              HPDF_INT max_len);
HPDF_REAL   HPDFX_Page_TextWidth(HPDF_Page page, const char *text);
/* The converted text and its attribute bytes; returns the text length. */
HPDF_UINT   HPDFX_Font_GetTextCache(HPDF_Font font, const HPDF_BYTE **text,
                                    const HPDF_BYTE **attributes);

/*---- source-text converters ----------------------------------------------*/
typedef struct _HPDFX_Converter_Rec *HPDFX_Converter;
typedef HPDF_UINT (*HPDFX_Convert_Func)(HPDFX_Converter converter,
                                        HPDF_UINT flags, const HPDF_BYTE *src,
                                        HPDF_UINT len, HPDF_BYTE *dst);
typedef void (*HPDFX_ConverterFree_Func)(HPDFX_Converter converter,
                                         HPDF_Free_Func free_fn);
typedef HPDFX_Converter (*HPDFX_ConverterNew_Func)(HPDF_Alloc_Func alloc_fn,
                                                   HPDF_Free_Func free_fn,
                                                   void *param, HPDF_MMgr mmgr);
typedef struct _HPDFX_Converter_Rec {
    HPDFX_Convert_Func       convert_fn;
    HPDFX_ConverterFree_Func free_fn;
    HPDF_UINT                src_enc;
    HPDF_UINT                dst_enc;
    HPDF_UINT16              growth;
    HPDF_UINT16              factor2;
} HPDFX_Converter_Rec;

typedef struct _HPDFX_EncConvParam {
    HPDF_UINT src_enc;
    HPDF_UINT dst_enc;
} HPDFX_EncConvParam;

HPDF_STATUS HPDFX_Font_SelectConverters(HPDF_Font font, HPDF_INT index);
HPDF_STATUS HPDFX_Font_SetCharacterEncoding(HPDF_Font font, HPDF_UINT char_enc);
HPDF_STATUS HPDFX_Font_PushConverter(HPDF_Font font,
                                     HPDFX_ConverterNew_Func constructor,
                                     void *param);
HPDF_STATUS HPDFX_Font_PushBuiltInConverter(HPDF_Font font, const char *name,
                                            void *param);
void        HPDFX_Font_FreeConvertersListAll(HPDF_Font font);
/* Character encoding of the text handed to the font. */
HPDF_UINT   HPDFX_Font_GetSourceCharEnc(HPDF_Font font);

HPDFX_Converter EncConv_New(HPDF_Alloc_Func alloc_fn, HPDF_Free_Func free_fn,
                            void *param, HPDF_MMgr mmgr);
HPDF_UINT EncConv(HPDFX_Converter converter, HPDF_UINT flags,
                  const HPDF_BYTE *src, HPDF_UINT len, HPDF_BYTE *dst);
HPDF_UINT Swap16(HPDFX_Converter converter, HPDF_UINT flags,
                 const HPDF_BYTE *src, HPDF_UINT len, HPDF_BYTE *dst);
HPDF_UINT Swap32(HPDFX_Converter converter, HPDF_UINT flags,
                 const HPDF_BYTE *src, HPDF_UINT len, HPDF_BYTE *dst);
void      EncConv_Delete(HPDFX_Converter converter, HPDF_Free_Func free_fn);

/*---- font queries through the chain --------------------------------------*/
HPDF_INT    HPDFX_Font_GetUcs4Width(HPDF_Font font, HPDFX_UCS4 cp);
HPDF_INT    HPDFX_Font_GetUnicodeWidth(HPDF_Font font, HPDF_UNICODE code);
HPDF_INT    HPDFX_Font_GetCharWidth(HPDF_Font font, const HPDF_BYTE *text,
                                    HPDF_UINT *bytes, HPDFX_UCS4 *cp);
HPDF_Box    HPDFX_Font_GetBBox(HPDF_Font font);
HPDF_INT    HPDFX_Font_GetAscent(HPDF_Font font);
HPDF_INT    HPDFX_Font_GetDescent(HPDF_Font font);
HPDF_UINT   HPDFX_Font_GetXHeight(HPDF_Font font);
HPDF_UINT   HPDFX_Font_GetCapHeight(HPDF_Font font);
const char *HPDFX_Font_GetFontName(HPDF_Font font);
const char *HPDFX_Font_GetEncodingName(HPDF_Font font);
HPDFX_UCS4  HPDFX_Font_GetUcs4(HPDF_Font font, const HPDF_BYTE *text,
                               HPDF_UINT *bytes);
HPDFX_ParseText_Rec *HPDFX_Font_SetParseText(HPDF_Font font,
                                             HPDFX_ParseText_Rec *state,
                                             const HPDF_BYTE *text,
                                             HPDF_UINT len);
HPDF_UINT   HPDFX_Font_GetByteType(HPDF_Font font, const HPDF_BYTE *text,
                                   HPDF_UINT index);

/*---- page text state -----------------------------------------------------*/
/* Use these in place of the library's calls so that the engine's text
 * state follows the text object and the graphics state stack. */
HPDF_STATUS HPDFX_Page_BeginText(HPDF_Page page);
HPDF_STATUS HPDFX_Page_EndText(HPDF_Page page);
HPDF_STATUS HPDFX_Page_GSave(HPDF_Page page);
HPDF_STATUS HPDFX_Page_GRestore(HPDF_Page page);

HPDF_STATUS HPDFX_Page_SetCharSpace(HPDF_Page page, HPDF_REAL value);
HPDF_STATUS HPDFX_Page_SetWordSpace(HPDF_Page page, HPDF_REAL value);
HPDF_STATUS HPDFX_Page_SetHorizontalScalling(HPDF_Page page, HPDF_REAL value);
HPDF_STATUS HPDFX_Page_SetTextLeading(HPDF_Page page, HPDF_REAL value);
HPDF_STATUS HPDFX_Page_SetTextRenderingMode(HPDF_Page page, HPDF_UINT mode);
HPDF_STATUS HPDFX_Page_SetTextRise(HPDF_Page page, HPDF_REAL value);
HPDF_STATUS HPDFX_Page_SetTextRaise(HPDF_Page page, HPDF_REAL value);
HPDF_STATUS HPDFX_Page_SetTextMatrix(HPDF_Page page, HPDF_REAL a, HPDF_REAL b,
                                     HPDF_REAL c, HPDF_REAL d, HPDF_REAL x,
                                     HPDF_REAL y);
HPDF_STATUS HPDFX_Page_MoveTextPos2(HPDF_Page page, HPDF_REAL x, HPDF_REAL y);
HPDF_STATUS HPDFX_Page_MoveToNextLine(HPDF_Page page);

/*---- writing text runs ---------------------------------------------------*/
HPDF_STATUS HPDFX_Page_SetFontAndSize(HPDF_Page page, HPDF_Font font,
                                      HPDF_REAL size);
HPDF_STATUS HPDFX_Page_ShowText(HPDF_Page page, const char *text);
HPDF_STATUS HPDFX_Page_TextOut(HPDF_Page page, HPDF_REAL x, HPDF_REAL y,
                               const char *text);
HPDF_STATUS HPDFX_Page_MoveTextPos(HPDF_Page page, HPDF_REAL x, HPDF_REAL y);
/* The pen: where the next text starts, in page coordinates. */
HPDF_Point  HPDFX_Page_GetPen(HPDF_Page page);
/* The selected chain head (none before HPDFX_Page_SetFontAndSize). */
HPDF_Font   HPDFX_Page_GetCurrentFont(HPDF_Page page);
HPDF_REAL   HPDFX_Page_GetCurrentFontSize(HPDF_Page page);

/*---- measuring, line breaking and text boxes -----------------------------*/
#define HPDFX_MEASURE_WORDWRAP     1
#define HPDFX_MEASURE_GLYPHS_ONLY  2
#define HPDFX_MEASURE_TATWEEL      4

#define HPDFX_LINE_FULL            0x001
#define HPDFX_LINE_TOO_WIDE        0x002
#define HPDFX_LINE_TATWEEL         0x004
#define HPDFX_LINE_SOFT_HYPHEN     0x100
#define HPDFX_LINE_END             0x200
#define HPDFX_LINE_FORM_FEED       0x400

typedef struct _HPDFX_LineRecord {
    HPDF_UINT16 flags;
    HPDF_UINT16 bytes;
    HPDF_UINT16 drawn_bytes;
    HPDF_UINT16 chars;
    HPDF_UINT16 spaces;
    HPDF_UINT16 tatweels;
    HPDF_INT32  width_units;
    HPDF_REAL   width;
} HPDFX_LineRecord;

/* Horizontal alignment (low byte) and vertical alignment (second byte). */
#define HPDFX_ALIGN_LEFT           0
#define HPDFX_ALIGN_RIGHT          1
#define HPDFX_ALIGN_CENTER         2
#define HPDFX_ALIGN_JUSTIFY        3   /* all lines but paragraph ends */
#define HPDFX_ALIGN_JUSTIFY_SPACE  4   /* as 3, spacing measured */
#define HPDFX_ALIGN_JUSTIFY_ALL    131
#define HPDFX_ALIGN_JUSTIFY_ALL_SPACE 132
#define HPDFX_VALIGN_TOP           (0 << 8)
#define HPDFX_VALIGN_BOTTOM        (1 << 8)
#define HPDFX_VALIGN_MIDDLE        (2 << 8)
#define HPDFX_VALIGN_SPREAD        (3 << 8)
#define HPDFX_VALIGN_SPREAD_FILL   (4 << 8)
#define HPDFX_VALIGN_SPREAD_LINES  (131 << 8)
#define HPDFX_VALIGN_SPREAD_LINES_FILL (132 << 8)
#define HPDFX_ALIGN_TATWEEL        (1u << 29)
#define HPDFX_ALIGN_BIDI_RECHECK   (1u << 30)

HPDF_UINT HPDFX_Font_MeasureText(HPDF_Font font, const HPDF_BYTE *text,
                                 HPDF_UINT len, HPDF_REAL width,
                                 HPDF_REAL font_size, HPDF_REAL char_space,
                                 HPDF_REAL word_space, HPDF_INT options,
                                 HPDF_REAL *real_width);
HPDF_UINT HPDFX_Font_MeasureTextLines(HPDF_Font font, const HPDF_BYTE *text,
                                      HPDF_UINT len, HPDF_REAL width,
                                      HPDF_REAL font_size, HPDF_REAL char_space,
                                      HPDF_REAL word_space, HPDF_INT options,
                                      HPDFX_LineRecord *lines, HPDF_UINT count);
HPDF_UINT HPDFX_Page_MeasureText(HPDF_Page page, const char *text,
                                 HPDF_REAL width, HPDF_INT options,
                                 HPDF_REAL *real_width);
HPDF_UINT HPDFX_Page_MeasureTextLines(HPDF_Page page, const char *text,
                                      HPDF_REAL width, HPDF_INT options,
                                      HPDFX_LineRecord *lines, HPDF_UINT count);
HPDF_STATUS HPDFX_Page_SetJustifyRatio(HPDF_Page page, HPDF_REAL word_space,
                                       HPDF_REAL char_gap, HPDF_REAL tatweel);
HPDF_STATUS HPDFX_Page_InterlinearAnnotationRatio(HPDF_Page page,
                                                  HPDF_REAL ratio);
HPDF_STATUS HPDFX_Page_TextRect(HPDF_Page page, HPDF_REAL left, HPDF_REAL top,
                                HPDF_REAL right, HPDF_REAL bottom,
                                const char *text, HPDF_UINT align,
                                HPDF_UINT *len);
HPDF_STATUS HPDFX_Page_ShowTextNextLine(HPDF_Page page, const char *text);
HPDF_STATUS HPDFX_Page_ShowTextNextLineEx(HPDF_Page page, HPDF_REAL word_space,
                                          HPDF_REAL char_space,
                                          const char *text);
HPDF_BOOL   HPDFX_Font_IsRtL(HPDF_Font font);
HPDF_STATUS HPDFX_Font_SetTatweelCount(HPDF_Font font, HPDF_UINT new_count,
                                       HPDF_UINT old_count, HPDF_UINT chars);
HPDF_BOOL   CanBreakBefore(HPDFX_UCS4 cp);
HPDF_BOOL   CanBreakAfter(HPDFX_UCS4 cp);

#ifdef __cplusplus
}
#endif

#endif /* HPDFX_TEXT_H */
