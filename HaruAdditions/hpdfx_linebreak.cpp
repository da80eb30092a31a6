// Measuring one line of a font's text cache: break opportunities at spaces,
// line ends, soft hyphens and between East Asian characters.
#include "hpdfx_linebreak.h"

namespace {

// An inclusive range of code points. With oddOnly just the odd ones match, which picks the closing
// marks out of bracket pairs: 0x3009 matches and 0x3008 does not.
struct Range {
    HPDFX_UCS4 first;
    HPDFX_UCS4 last;
    bool oddOnly;
};

// After folding katakana to hiragana and full-width forms to ASCII.
const Range kNoBreakBefore[] = {
    {'!', '!', false},       {')', ')', false},       {',', ',', false},
    {'-', '.', false},       {':', ';', false},       {'=', '=', false},
    {'?', '?', false},       {']', ']', false},       {'}', '}', false},
    {0x3001, 0x3005, false}, {0x3008, 0x301B, true},  {0x301F, 0x301F, false},
    {0x3031, 0x3035, false}, {0x3041, 0x304A, true},  {0x3063, 0x3063, false},
    {0x3083, 0x3083, false}, {0x3085, 0x3085, false}, {0x3087, 0x3087, false},
    {0x308E, 0x308E, false}, {0x3095, 0x3096, false}, {0x3099, 0x309E, false},
    {0x30FB, 0x30FE, false}, {0xFF60, 0xFF61, false}, {0xFF63, 0xFF70, false},
    {0xFF9E, 0xFF9F, false}};

// Looked up without folding. The gap at 0x301D and the even code points of 0x3008 to 0x301B are
// opening marks, which must stay with what follows them.
const Range kBreakAfter[] = {
    {0x3000, 0x3007, false}, {0x3008, 0x301B, true},  {0x301C, 0x301C, false},
    {0x301E, 0x9FFF, false}, {0xAC00, 0xD7AF, false}, {0xF900, 0xFAFF, false},
    {0x20000, 0x2FFFF, false}};

// Characters that take no width and no count.
const Range kFormatChars[] = {
    {0x0000, 0x001F, false}, {0x007F, 0x009F, false}, {0x200C, 0x200F, false},
    {0x202A, 0x202E, false}, {0xFE00, 0xFE0F, false}, {0xFEFF, 0xFEFF, false},
    {0xFFF0, 0xFFFF, false}};

template <size_t N>
bool inRanges(const Range (&ranges)[N], HPDFX_UCS4 cp)
{
    for (const Range& r : ranges)
        if (cp >= r.first && cp <= r.last && (!r.oddOnly || (cp & 1)))
            return true;
    return false;
}

// These are tested before kFormatChars in measureLine, because the control characters here also
// lie in its first range and would otherwise be skipped without a break.
bool isBreakChar(HPDFX_UCS4 u)
{
    return u == 0 || u == 9 || u == 10 || u == 12 || u == 13 || u == 32 || u == 0x200B;
}

} // namespace

// Folding lets one table serve several forms: katakana 0x30A1 becomes 0x3041, a small kana that
// may not start a line, and full-width 0xFF01 becomes '!'.
extern "C" HPDF_BOOL CanBreakBefore(HPDFX_UCS4 cp)
{
    if (cp >= 0x30A1 && cp <= 0x30F6)
        cp -= 0x60;
    else if (cp >= 0xFF01 && cp <= 0xFF5E)
        cp -= 0xFEE0;
    return inRanges(kNoBreakBefore, cp) ? HPDF_FALSE : HPDF_TRUE;
}

extern "C" HPDF_BOOL CanBreakAfter(HPDFX_UCS4 cp)
{
    return inRanges(kBreakAfter, cp) ? HPDF_TRUE : HPDF_FALSE;
}

namespace hpdfx {
namespace {

// Keeps two records: run grows with each character, while brk is a copy of it taken at the last
// place the line may end. Falling back to a break is then just a matter of returning brk.
struct LineMeasure {
    HPDF_Font font;
    const FontState& fs;
    const LineParams& p;
    HPDF_UINT start;
    HPDFX_LineRecord brk{};   // the last recorded break
    bool haveBreak = false;
    HPDFX_LineRecord run{};   // counts and width so far
    HPDF_REAL glyphs = 0;
    HPDF_REAL hyphen = -1;

    bool wrap() const { return p.options & HPDFX_MEASURE_WORDWRAP; }
    // With HPDFX_MEASURE_GLYPHS_ONLY the spacing cannot overflow the line; measureLine then
    // compares just the sum in glyphs.
    bool tooWide(HPDF_REAL t) const
    {
        return !(p.options & HPDFX_MEASURE_GLYPHS_ONLY) && t > p.width;
    }

    // Offsets become relative to the line's start. A one-byte space at offset 5 of a line from 0
    // gives 6 bytes but 5 drawn bytes, so the next line starts after the space.
    void record(HPDF_UINT bytesAt, HPDF_UINT drawnAt)
    {
        brk = run;
        brk.bytes = HPDF_UINT16(bytesAt - start);
        brk.drawn_bytes = HPDF_UINT16(drawnAt - start);
        haveBreak = true;
    }

    // Worked out on first need; the negative start value means not asked yet. A hyphen of 333
    // units at size 12 takes 3.996 plus the character spacing.
    HPDF_REAL hyphenWidth()
    {
        if (hyphen < 0)
            hyphen = HPDF_REAL(HPDFX_Font_GetUcs4Width(font, 0x2D)) * p.fontSize / 1000 + p.charSpace;
        return hyphen;
    }

    // Counts and width come from the last break, but the flags come from the whole run. Without a
    // break the record is zero apart from its flags.
    HPDF_UINT16 finish(HPDFX_LineRecord& line, HPDF_UINT16 flags)
    {
        line = haveBreak ? brk : HPDFX_LineRecord{};
        line.flags = HPDF_UINT16(run.flags | flags);
        return line.flags;
    }
};

} // namespace

// Walks the cache from start, which must be the beginning of a character in text already converted
// by convertText. Returns at a line end, a form feed or an overflow, or when the cache runs out.
HPDF_UINT16 measureLine(HPDF_Font font, const LineParams& p, HPDF_UINT start,
                        HPDFX_LineRecord& line)
{
    const FontState& fs = fontState(font);
    LineMeasure m{font, fs, p, start};
    const HPDF_BYTE* attrs = fs.attributes();
    const bool composite = isComposite(font);
    bool prevBreakAfter = false;
    for (HPDF_UINT i = start; i < fs.length;) {
        const unsigned position = attrs[i] & HPDFX_ATTR_POSITION;
        CharInfo c = charWidth(font, fs.cache + i, fs.length - i, position);
        const HPDF_UINT next = i + c.bytes;
        const HPDFX_UCS4 u = c.cp;
        // Annotation text adds no width, count or break; its bytes still fall within the next
        // recorded break, as that is taken from the offset.
        if (attrs[i] & HPDFX_ATTR_ANNOTATION) {
            i = next;
            continue;
        }
        if (isBreakChar(u)) {
            // Recorded before the character is counted, so a space at the line's end adds nothing
            // to its width.
            m.record(next, i);
            if (u == 10 || u == 13)
                return m.finish(line, HPDFX_LINE_END);
            if (u == 12)
                return m.finish(line, HPDFX_LINE_FORM_FEED);
            // Spacing may have carried the run past the width without ending it under the
            // glyphs-only option; the line then ends at this break.
            if (m.run.width > p.width)
                return m.finish(line, HPDFX_LINE_FULL);
            if (u != 32) {
                i = next;
                continue;
            }
            // The PDF word spacing operator acts on the single-byte code 32, so spaces of CID text
            // or of longer codes get none.
            if (c.bytes == 1 && !isCidText(font, position)) {
                m.run.spaces++;
                m.run.width += p.wordSpace;
            }
        } else if (u == 0xAD) {
            // Breaking here would draw a hyphen, so its width must fit too; otherwise the line
            // falls back to the break before.
            HPDF_REAL hw = m.wrap() ? m.hyphenWidth() : 0;
            if (m.wrap() && (m.glyphs + hw > p.width || m.tooWide(m.run.width + hw)))
                return m.finish(line, HPDFX_LINE_FULL);
            m.record(next, next);
            // Only the break includes the hyphen. With a run of 40 and a hyphen of 4 the break is
            // 44 wide, while the run goes on from 40.
            if (m.wrap()) {
                m.brk.width_units += HPDFX_Font_GetUcs4Width(font, 0x2D);
                m.brk.width = m.run.width + hw;
            }
            if (m.run.width + hw > p.width)
                return m.finish(line, HPDFX_LINE_FULL | HPDFX_LINE_SOFT_HYPHEN);
            i = next;
            continue;
        } else if (inRanges(kFormatChars, u)) {
            i = next;
            continue;
        } else if (!m.wrap() || (!(attrs[i] & HPDFX_ATTR_ANNOTATED) && prevBreakAfter && CanBreakBefore(u))) {
            // Without word wrap a line may end before any character that gets here. With it, both
            // neighbours must allow the break and the character must not be annotated.
            m.record(i, i);
            if (m.run.width > p.width)
                return m.finish(line, 0);
        }
        // A word wider than the line is broken before the character that
        // overflows (at least one character per line), never inside it.
        const HPDFX_LineRecord before = m.run;
        if (m.wrap() && composite)
            prevBreakAfter = CanBreakAfter(u);
        const HPDF_REAL w = HPDF_REAL(c.width) * p.fontSize / 1000;
        // Spacing goes between characters and not before the first: three characters of 6 with
        // spacing 1 measure 20.
        const bool firstChar = m.run.chars == 0 && m.run.tatweels == 0;
        // With HPDFX_MEASURE_TATWEEL a tatweel is counted and flagged but adds no width; otherwise
        // it widens the run, though not the glyph sum.
        if (u == 0x640) {
            m.run.tatweels++;
            if (p.options & HPDFX_MEASURE_TATWEEL) {
                m.run.flags |= HPDFX_LINE_TATWEEL;
                i = next;
                continue;
            }
            m.run.chars++;
            m.run.width_units += c.width;
            m.run.width += w;
        } else {
            m.run.chars++;
            m.run.width_units += c.width;
            m.run.width += w;
            m.glyphs += w;
        }
        if (!firstChar)
            m.run.width += p.charSpace;
        if (m.glyphs > p.width || m.tooWide(m.run.width)) {
            // No usable break exists, so one is forced. With width 10 and characters of 6, the
            // second overflows and the line ends before it; with width 5, the first is kept alone
            // so that the line still advances.
            if (!m.haveBreak || m.brk.bytes == 0) {
                m.run = before.chars > 0 ? before : m.run;
                m.record(before.chars > 0 ? i : next, before.chars > 0 ? i : next);
            }
            return m.finish(line, HPDFX_LINE_FULL);
        }
        i = next;
    }
    m.record(fs.length, fs.length);
    return m.finish(line, 0);
}

} // namespace hpdfx
