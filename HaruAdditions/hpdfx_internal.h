// Side tables of the text engine: libharu's records cannot grow, so the
// engine keeps its per-encoder, per-font and per-page state here, keyed by
// the library object and released when the library frees that object.
#pragma once

#include "hpdfx_text.h"

#include <hpdf_conf.h>
#include <hpdf_doc.h>
#include <hpdf_encoder.h>
#include <hpdf_error.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_gstate.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_utils.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace hpdfx {

struct CMapRecord {
    std::string registry;
    std::string ordering;
    int writingMode = 0;
    HPDF_PDFVer pdfVersion = HPDF_VER_16;
};

struct EncoderState {
    HPDF_Doc doc = nullptr;
    HPDF_UINT charEnc = 0;
    HPDFX_UCS4 (*decode)(HPDF_Encoder, const HPDF_BYTE*, HPDF_UINT) = nullptr;
    std::vector<HPDFX_CodeRange> codeSpace;
    // Per lead byte: 1 when the first range it can begin is a one-byte
    // range, so that the code is that byte alone without a range walk.
    HPDF_BYTE singleByte[256] = {};
    std::vector<HPDFX_CodeRange> notdef;
    HPDF_UINT16 (*toCid)(HPDFX_UCS4) = nullptr;
    HPDF_INT supplement = 0;
    HPDF_INT32 maxCid = -1;
    HPDF_INT uidOffset = -1;
    std::shared_ptr<CMapRecord> cmap;
    HPDF_UINT minBytes = 8;
};

struct EncodingRegistration {
    const char* name;
    HPDF_Encoder_Init_Func init;
};
const size_t kEncodingCount = 7;
extern const EncodingRegistration kEncodingRegistrations[kEncodingCount];
// The library's own UTF-8 set-up, on which ours are built.
HPDF_Encoder_Init_Func& libraryUtf8Init();

// Null for encoders that are not ours (the library's own).
EncoderState* encoderState(HPDF_Encoder encoder);
// Byte count of the code at text (0: no code begins there).
HPDF_UINT codeLength(HPDF_Encoder encoder, const HPDF_BYTE* text, HPDF_UINT avail);
HPDF_UINT charEncOf(HPDF_Encoder encoder);
// The code point of an n-byte code: HPDFX_Encoder_ToUcs4 for a valid
// encoder, as the text engine calls it for every character.
HPDFX_UCS4 decodeCode(HPDF_Encoder encoder, const HPDF_BYTE* code, HPDF_UINT n);
bool isMultiByte(HPDF_Encoder encoder);

// Relief fonts named by their definitions and got with HPDF_GetFont only
// when the chain first draws with them: the library builds a glyph map of
// the whole two-byte code space for every such font, most never draw.
struct DeferredChain : std::enable_shared_from_this<DeferredChain> {
    struct Entry {
        std::string name;
        HPDF_FontDef def = nullptr;
        HPDF_Font font = nullptr;
        bool failed = false;
        std::vector<HPDF_BYTE> coverage; // as FontState::coverage
        HPDFX_ReliefSource source = {};  // loads def when pending
        bool pending = false;
    };
    HPDF_Doc doc = nullptr;
    HPDF_FontDef headDef = nullptr;
    HPDF_Encoder encoder = nullptr;
    std::vector<Entry> entries;
};

struct FontState {
    HPDF_Font relief = nullptr;
    std::shared_ptr<DeferredChain> deferred; // the relief when relief is null
    size_t deferredFrom = 0;
    std::vector<HPDFX_Converter> lists[4];
    bool listMade[4] = {false, false, false, false};
    int selected = 0;
    HPDF_BYTE* cache = nullptr;
    HPDF_UINT capacity = 0;
    HPDF_UINT length = 0;
    HPDF_TextWidth cachedWidth = {0, 0, 0, 0};
    HPDF_REAL avgByteWidth = 0;
    std::vector<bool> glyphsMarked; // glyphs whose components are marked too
    std::vector<bool> codesMarked;  // per BMP code point: its glyph is marked
    std::vector<HPDF_BYTE> coverage; // per BMP code point: 0 unknown, 1 no, 2 yes
    std::vector<HPDF_INT16> advances; // per BMP code point, kUnknownAdvance until asked
    HPDF_Dict_FreeFunc libraryFree = nullptr;
    bool leanGlyphMap = false; // widths and glyph map still to be written
    // The chain position drawing each Latin-1 code point (kUnknownPosition
    // until asked), good while the conversions' epoch stays positionEpoch.
    std::vector<HPDF_BYTE> positions;
    unsigned positionEpoch = 0;
    // The source text, flags and set-up of the conversion now in the cache:
    // a word is measured, then drawn, and converted only once.
    std::string convertedText;
    HPDF_UINT convertedFlags = 0;
    unsigned convertedEpoch = 0;

    HPDF_BYTE* attributes() const { return cache + capacity / 2; }
    bool hasRelief() const { return relief || deferred; }
};

FontState& fontState(HPDF_Font font);
// Gives an Identity-H font a ToUnicode map readers accept.
void rewriteToUnicode(HPDF_Font font);
// The same for the codes only (ascending), once the font's text is drawn.
void rewriteToUnicode(HPDF_Font font, const std::vector<HPDF_UINT16>& codes);
// The font is Identity-H with a ToUnicode map of ours: CID = code point.
bool hasIdentityToUnicode(HPDF_Font font);
FontState* findFontState(HPDF_Font font);

inline HPDF_FontAttr fontAttr(HPDF_Font font)
{
    return static_cast<HPDF_FontAttr>(font->attr);
}

// One character of a text cache, read for a chain position.
struct CharInfo {
    HPDF_INT width;
    HPDF_UINT bytes;
    HPDFX_UCS4 cp;
};

// A place in a relief chain: a font, or an entry of a deferred chain.
struct ChainLink {
    HPDF_Font font = nullptr;
    DeferredChain* chain = nullptr;
    size_t index = 0;
    explicit operator bool() const { return font || chain; }
};

ChainLink nextLink(const ChainLink& link);
// Checks a chain set-up's font and arguments (raising what is wrong) and
// gives an empty chain for it; installChain makes it the font's relief.
HPDF_STATUS startChain(HPDF_Doc pdf, HPDF_Font font, bool argumentsGiven, std::shared_ptr<DeferredChain>& chain);
void installChain(HPDF_Font font, const std::shared_ptr<DeferredChain>& chain);
// Loads a pending entry's definition if the character may need it; false
// when the entry cannot draw the character.
bool loadPendingFor(DeferredChain& chain, DeferredChain::Entry& entry, HPDFX_UCS4 cp);
// The font at the place, got now if it was deferred (null if it cannot be).
HPDF_Font linkFont(const ChainLink& link);
bool linkCovers(const ChainLink& link, HPDFX_UCS4 cp);
// The font at a chain position, got if deferred; null past the chain's end.
HPDF_Font fontAtPosition(HPDF_Font head, unsigned position);
bool chainHasVertical(HPDF_Font head);
bool fontCovers(HPDF_Font font, FontState& state, HPDFX_UCS4 cp);
bool defCovers(HPDF_FontDef def, HPDF_Encoder encoder, std::vector<HPDF_BYTE>& coverage,
               HPDFX_UCS4 cp);
bool isCidText(HPDF_Font head, unsigned position);
bool isComposite(HPDF_Font font);
bool isVertical(HPDF_Font font);
// Decodes the first character with the head's encoding (one byte when no
// code begins there) and gives its width drawn by the chain font.
CharInfo charWidth(HPDF_Font head, const HPDF_BYTE* text, HPDF_UINT avail,
                   unsigned position);
// Marks the glyph of cp used so that the subset embeds it.
void markGlyphUsed(HPDF_Font font, HPDFX_UCS4 cp);
HPDF_STATUS normalizeOnFirstUse(HPDF_Font font);
// Counts changes of converters and relief chains: a conversion made before
// one is not taken again.
void conversionsChanged();
// Converts with the given flags when cache is present; no text keeps it.
HPDF_STATUS convertText(HPDF_Font font, HPDF_UINT flags, const HPDF_BYTE* text,
                        HPDF_UINT len);

struct TextGState {
    HPDF_Font font = nullptr;
    HPDF_REAL size = 0;
    HPDF_REAL charSpace = 0;
    HPDF_REAL wordSpace = 0;
    HPDF_REAL hScaling = 100;
    HPDF_REAL leading = 0;
    HPDF_UINT renderingMode = 0;
    HPDF_REAL rise = 0;
    HPDF_Font lastFont = nullptr;
    HPDF_REAL lastSize = 0;
    HPDF_REAL annotationRatio = 0.5f;
    int writingMode = 0;
    HPDF_REAL justifyWord = 0;
    HPDF_REAL justifyChar = 1;
    HPDF_REAL justifyTatweel = 0;
};

struct PageState {
    std::vector<TextGState> stack{TextGState()};
    HPDF_Point pen = {0, 0};
    bool pendingMove = false;
    HPDF_Dict_FreeFunc libraryFree = nullptr;
};

PageState& pageState(HPDF_Page page);
// The text values of the page's current graphics state.
TextGState& textState(HPDF_Page page);
// The page is inside a text object and has a font set; raises otherwise.
HPDF_STATUS checkTextWithFont(HPDF_Page page);

inline HPDF_PageAttr pageAttr(HPDF_Page page)
{
    return static_cast<HPDF_PageAttr>(page->attr);
}

// The text matrix as it applies in the current writing mode.
HPDF_TransMatrix actualTextMatrix(HPDF_Page page);
// Moves the text position by (x, y) with the operator (" Td\n" or " TD\n").
HPDF_STATUS moveTextPos(HPDF_Page page, HPDF_REAL x, HPDF_REAL y, const char* op = " Td\n");
HPDF_STATUS moveTextPosAbs(HPDF_Page page, bool swap, bool axisOnly, HPDF_REAL x,
                           HPDF_REAL y);
HPDF_STATUS writeTextMatrix(HPDF_Page page);
HPDF_STATUS writeTextRise(HPDF_Page page, HPDF_REAL rise);
HPDF_STATUS writeCharSpace(HPDF_Page page, HPDF_REAL value);
HPDF_STATUS writeWordSpace(HPDF_Page page, HPDF_REAL value);

// Writes the font operator for a run when font or size changed.
HPDF_STATUS runFont(HPDF_Page page, HPDF_Font font, HPDF_BYTE flags, bool keepSpacing,
                    bool moveToPen);

enum LineOp { LineOpNone = 0, LineOpApostrophe = '\'', LineOpQuote = '"' };
HPDF_STATUS internalWriteText(HPDF_Page page, bool startAtPen, LineOp lineOp);

HPDF_STATUS writeReal(HPDF_Stream stream, HPDF_REAL value, const char* suffix);

// Source code unit size for a character encoding number (1 for 0 and 1).
HPDF_UINT unitSize(HPDF_UINT charEnc);

} // namespace hpdfx
