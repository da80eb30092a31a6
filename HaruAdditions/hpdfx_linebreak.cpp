// Measuring one line of a font's text cache: break opportunities at spaces,
// line ends, soft hyphens and between East Asian characters.
#include "hpdfx_linebreak.h"

namespace {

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

bool isBreakChar(HPDFX_UCS4 u)
{
    return u == 0 || u == 9 || u == 10 || u == 12 || u == 13 || u == 32 || u == 0x200B;
}

} // namespace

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
    bool done = false;

    bool wrap() const { return p.options & HPDFX_MEASURE_WORDWRAP; }
    bool tooWide(HPDF_REAL t) const
    {
        return !(p.options & HPDFX_MEASURE_GLYPHS_ONLY) && t > p.width;
    }

    void record(HPDF_UINT bytesAt, HPDF_UINT drawnAt)
    {
        brk = run;
        brk.bytes = HPDF_UINT16(bytesAt - start);
        brk.drawn_bytes = HPDF_UINT16(drawnAt - start);
        haveBreak = true;
    }

    HPDF_REAL hyphenWidth()
    {
        if (hyphen < 0)
            hyphen = HPDF_REAL(HPDFX_Font_GetUcs4Width(font, 0x2D)) * p.fontSize / 1000 + p.charSpace;
        return hyphen;
    }

    HPDF_UINT16 finish(HPDFX_LineRecord& line, HPDF_UINT16 flags)
    {
        line = haveBreak ? brk : HPDFX_LineRecord{};
        line.flags = HPDF_UINT16(run.flags | flags);
        done = true;
        return line.flags;
    }

    // What a character does before it is measured; false: not measured.
    bool breakCharacter(const CharInfo& c, unsigned position, HPDF_UINT at, HPDFX_LineRecord& line)
    {
        const HPDF_UINT next = at + c.bytes;
        record(next, at);
        HPDF_UINT16 ending = c.cp == 10 || c.cp == 13 ? HPDFX_LINE_END
                             : c.cp == 12             ? HPDFX_LINE_FORM_FEED
                             : run.width > p.width    ? HPDFX_LINE_FULL
                                                      : 0;
        if (ending) {
            finish(line, ending);
            return false;
        }
        if (c.cp != 32)
            return false;
        if (c.bytes == 1 && !isCidText(font, position)) {
            run.spaces++;
            run.width += p.wordSpace;
        }
        return true;
    }

    void softHyphen(HPDF_UINT next, HPDFX_LineRecord& line)
    {
        const HPDF_REAL hw = wrap() ? hyphenWidth() : 0;
        if (wrap() && (glyphs + hw > p.width || tooWide(run.width + hw))) {
            finish(line, HPDFX_LINE_FULL);
            return;
        }
        record(next, next);
        if (wrap()) {
            brk.width_units += HPDFX_Font_GetUcs4Width(font, 0x2D);
            brk.width = run.width + hw;
        }
        if (run.width + hw > p.width)
            finish(line, HPDFX_LINE_FULL | HPDFX_LINE_SOFT_HYPHEN);
    }

    void measure(const CharInfo& c, HPDF_UINT at, HPDFX_LineRecord& line)
    {
        const HPDFX_LineRecord before = run;
        const HPDF_REAL w = HPDF_REAL(c.width) * p.fontSize / 1000;
        const bool firstChar = run.chars == 0 && run.tatweels == 0;
        if (c.cp == 0x640) {
            run.tatweels++;
            if (p.options & HPDFX_MEASURE_TATWEEL) {
                run.flags |= HPDFX_LINE_TATWEEL;
                return;
            }
        } else {
            glyphs += w;
        }
        run.chars++;
        run.width_units += c.width;
        run.width += w;
        if (!firstChar)
            run.width += p.charSpace;
        if (!(glyphs > p.width || tooWide(run.width)))
            return;
        // A word wider than the line is broken before the character that
        // overflows (at least one character per line), never inside it.
        if (!haveBreak || brk.bytes == 0) {
            const HPDF_UINT breakAt = before.chars > 0 ? at : at + c.bytes;
            if (before.chars > 0)
                run = before;
            record(breakAt, breakAt);
        }
        finish(line, HPDFX_LINE_FULL);
    }
};

} // namespace

HPDF_UINT16 measureLine(HPDF_Font font, const LineParams& p, HPDF_UINT start,
                        HPDFX_LineRecord& line)
{
    const FontState& fs = fontState(font);
    LineMeasure m{font, fs, p, start};
    const HPDF_BYTE* attrs = fs.attributes();
    const bool composite = isComposite(font);
    bool prevBreakAfter = false;
    for (HPDF_UINT i = start; i < fs.length && !m.done;) {
        const unsigned position = attrs[i] & HPDFX_ATTR_POSITION;
        const CharInfo c = charWidth(font, fs.cache + i, fs.length - i, position);
        const HPDF_UINT at = i;
        i += c.bytes;
        if (attrs[at] & HPDFX_ATTR_ANNOTATION)
            continue;
        if (isBreakChar(c.cp)) {
            if (!m.breakCharacter(c, position, at, line))
                continue;
        } else if (c.cp == 0xAD) {
            m.softHyphen(i, line);
            continue;
        } else if (inRanges(kFormatChars, c.cp)) {
            continue;
        } else if (!m.wrap()
                   || (!(attrs[at] & HPDFX_ATTR_ANNOTATED) && prevBreakAfter && CanBreakBefore(c.cp))) {
            m.record(at, at);
            if (m.run.width > p.width) {
                m.finish(line, 0);
                continue;
            }
        }
        if (m.wrap() && composite)
            prevBreakAfter = CanBreakAfter(c.cp);
        m.measure(c, at, line);
    }
    if (!m.done) {
        m.record(fs.length, fs.length);
        m.finish(line, 0);
    }
    return line.flags;
}

} // namespace hpdfx
