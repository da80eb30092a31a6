/*
 * Turns the value texts of template files into numbers, points, alignments, pen styles and
 * colours, and turns points, alignments and colours back into text. Words are compared through
 * sameWord, which the file reader also uses for headers and keys, while points and alignments are
 * split at commas and trimmed. A malformed value does not stop a read: it gives a usable fallback,
 * in some cases with a log message. The global functions at the end pass on to the same parsers,
 * so other callers get the syntax of the files. Nothing here keeps state between calls.
 */
#include "DocTemplateSyntax.h"

#include <cstdlib>
#include <cstring>

namespace TemplateSyntax {

namespace {
const int k_messageLevel = 1;

// Two bits are needed because "center" means the horizontal middle as the first word and the
// vertical middle as the second.
struct AlignWord {
    const char* word;
    int32_t first;  // bit when it stands first
    int32_t second; // bit when it stands second
};

const AlignWord k_alignWords[] = {
    {"left", Align::Left, Align::Left},       {"right", Align::Right, Align::Right},
    {"top", Align::Top, Align::Top},          {"bottom", Align::Bottom, Align::Bottom},
    {"center", Align::HCenter, Align::VCenter}, {"centre", Align::HCenter, Align::VCenter},
};

// The result points into the constant table and stays valid; null means the word is not listed.
const AlignWord* findAlignWord(const std::string& a_word)
{
    for (const AlignWord& entry : k_alignWords)
        if (sameWord(a_word, entry.word))
            return &entry;
    return nullptr;
}

bool wellFormed(int32_t a_bits)
{
    return (a_bits & Align::HorizontalMask) && (a_bits & Align::VerticalMask);
}
} // namespace

// Stops at the first zero byte, and a start at or past the end gives 5381. For "a" the result is
// 5381 * 33 = 177573, xor 97, which is 177604. Longer texts wrap at 32 bits.
uint32_t hashString(const std::string& a_text, int a_start)
{
    size_t end = a_text.find('\0', size_t(a_start));
    if (end == std::string::npos)
        end = a_text.size();
    uint32_t hash = 5381;
    // The cast through int8_t extends the sign of bytes from 0x80 up, so the hash does not depend
    // on whether char is signed.
    for (size_t i = end; i > size_t(a_start); --i)
        hash = (hash * 33) ^ uint32_t(int32_t(int8_t(a_text[i - 1])));
    return hash;
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters stay intact.
std::string str2lower(const std::string& a_text)
{
    std::string lower(a_text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}


// The hash finds the candidate and the lower-case comparison confirms it; no
// other spelling of a listed word shares its hash, so only exact words match.
bool sameWord(const std::string& a_word, const char* a_listed)
{
    const std::string listed(a_listed);
    return hashString(a_word, 0) == hashString(listed, 0) && str2lower(a_word) == str2lower(listed);
}

float str2float(const std::string& a_text)
{
    return stringToFloat(a_text);
}

Point str2pos(const std::string& a_text)
{
    // Exactly two pieces are needed: "10, 20" gives (10, 20), while "10" or "1,2,3" gives (0, 0)
    // without a message.
    const std::vector<std::string> pieces = split(a_text, ',');
    if (pieces.size() != 2)
        return Point(0, 0);
    return Point(str2float(trim(pieces[0])), str2float(trim(pieces[1])));
}

std::vector<Point> str2pointList(const std::string& a_text)
{
    const std::vector<std::string> pieces = split(a_text, ',');
    std::vector<Point> points;
    for (size_t i = 0; i < pieces.size(); i += 2) {
        // An odd last number is kept as a point with y 0: "0,0,100,0,50" gives (0,0), (100,0) and
        // (50,0), and the message below.
        const float y = i + 1 < pieces.size() ? str2float(trim(pieces[i + 1])) : 0;
        points.push_back(Point(str2float(trim(pieces[i])), y));
    }
    if (pieces.size() % 2)
        DocTemplate::LogMessage(k_messageLevel, "uneven coordinate count in shape, expecting a list of 2d "
                                                "coordinates so should be even count!\n");
    return points;
}

Align str2align(const std::string& a_text)
{
    if (a_text.empty())
        return Align::Left | Align::Top;
    const std::vector<std::string> pieces = split(a_text, ',');
    int32_t bits = 0;
    if (const AlignWord* first = findAlignWord(trim(pieces[0])))
        bits |= first->first;
    else
        DocTemplate::LogMessage(k_messageLevel, "Bad horizontal alignment\n");

    if (pieces.size() == 1) {
        // A lone word gets the missing half as left or top, where the page
        // draws it, so that the value reads back as it is written.
        if (!(bits & Align::HorizontalMask))
            bits |= Align::Left;
        if (!(bits & Align::VerticalMask))
            bits |= Align::Top;
        return bits;
    }

    if (const AlignWord* second = findAlignWord(trim(pieces[1])))
        bits |= second->second;
    else
        DocTemplate::LogMessage(k_messageLevel, "Bad vertical alignment\n");
    if (wellFormed(bits))
        return bits;
    // A "center" was taken for the half that the other word already fills, so it moves to the
    // other half. "top,center" gives 8 + 16 and becomes 8 + 2; "center,left" gives 2 + 1 and
    // becomes 16 + 1.
    if (bits & Align::HCenter)
        bits = (bits & ~Align::HCenter) | Align::VCenter;
    else if (bits & Align::VCenter)
        bits = (bits & ~Align::VCenter) | Align::HCenter;
    if (wellFormed(bits))
        return bits;
    // Reached by pairs such as "left,right", where both words name the same half.
    DocTemplate::LogMessage(k_messageLevel, "Bad alignment values\n");
    return Align::Left | Align::Top;
}

PenStyle str2style(const std::string& a_text)
{
    // The index is cast to the enum, so PenStyleStrings must keep the order of PenStyle.
    for (int style = 0; style < PenStyleCount; ++style)
        if (sameWord(a_text, PenStyleStrings[style]))
            return PenStyle(style);
    DocTemplate::LogMessage(k_messageLevel, "Bad style\n");
    return PenStyle::Solid;
}

uint32_t str2col(const std::string& a_text)
{
    const char* digits = a_text.c_str();
    if (*digits == '#')
        ++digits;
    // Reading stops at the first character that is no hex digit, and a text without digits gives
    // 0. The cast keeps the low 32 bits.
    return uint32_t(std::strtoull(digits, nullptr, 16));
}

} // namespace TemplateSyntax

using namespace TemplateSyntax;

Point stringToPoint(const std::string& a_text)
{
    return str2pos(a_text);
}

std::string stringFromPoint(const Point& a_point)
{
    return stringFromFloat(a_point.x) + "," + stringFromFloat(a_point.y);
}

std::vector<Point> stringToPolygon(const std::string& a_text)
{
    return str2pointList(a_text);
}

std::string stringFromPolygon(const std::vector<Point>& a_points)
{
    std::string text;
    // The text is empty before the first point only, since stringFromPoint adds at least a comma.
    // The result is the flat list that str2pointList reads.
    for (const Point& point : a_points)
        text += (text.empty() ? "" : ",") + stringFromPoint(point);
    return text;
}

Align stringToAlignment(const std::string& a_text)
{
    return str2align(a_text);
}

std::string stringFromAlignment(Align a_align)
{
    // A half with neither outer bit comes out as "center". The horizontal word goes first, where
    // str2align reads "center" as horizontal: 18 gives "center,center" and reads back as 2 + 16.
    const char* horizontal = (a_align & Align::Left) ? "left" : (a_align & Align::Right) ? "right" : "center";
    const char* vertical = (a_align & Align::Top) ? "top" : (a_align & Align::Bottom) ? "bottom" : "center";
    return std::string(horizontal) + "," + vertical;
}

std::string stringFromColor(uint32_t a_color)
{
    return "#" + int2hex(a_color);
}
