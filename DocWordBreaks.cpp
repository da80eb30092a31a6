/*
 * Splits a word into pieces between which a line may end without a hyphen. WordPieces walks the
 * UTF-8 text one character at a time and compares each code point with the one before it.
 */
#include "DocWordBreaks.h"
#include "hpdfx_text.h"
#include "StringUtils.h"

namespace {

struct Block {
    char32_t first;
    char32_t last;
};

// CJK symbols and punctuation, kana, Han, Hangul, compatibility ideographs,
// full-width forms and the supplementary ideographs.
const Block kEastAsian[] = {
    {0x3000, 0x9FFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF}, {0x20000, 0x2FFFF}};

bool breaksBetween(char32_t a_before, char32_t a_after)
{
    // One East Asian side is enough, so Latin text next to an ideograph can be separated from it.
    return (IsEastAsian(a_before) || IsEastAsian(a_after)) && CanBreakAfter(a_before) && CanBreakBefore(a_after);
}

} // namespace

char32_t CodePointAt(const std::string& a_text, size_t a_pos)
{
    const size_t n = utf8CharLength(a_text, a_pos);
    const HPDF_BYTE* bytes = reinterpret_cast<const HPDF_BYTE*>(a_text.data() + a_pos);
    return n > 4 ? bytes[0] : char32_t(HPDFX_UTF8ToUcs4(bytes, HPDF_UINT(n)));
}

bool IsEastAsian(char32_t a_cp)
{
    for (const Block& block : kEastAsian)
        if (a_cp >= block.first && a_cp <= block.last)
            return true;
    return false;
}

std::vector<std::string> WordPieces(const std::string& a_word)
{
    std::vector<std::string> pieces;
    char32_t previous = 0;
    for (size_t i = 0; i < a_word.size();) {
        const size_t n = utf8CharLength(a_word, i);
        const char32_t cp = CodePointAt(a_word, i);
        // The first character opens a piece whatever it is, as previous holds no character yet; an
        // empty word gives no pieces.
        if (pieces.empty() || breaksBetween(previous, cp))
            pieces.emplace_back();
        pieces.back() += a_word.substr(i, n);
        previous = cp;
        i += n;
    }
    return pieces;
}
