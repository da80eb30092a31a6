/*
 * Converts the style enumerations, integers and floats to and from the text kept in files. The
 * enumeration converters share two helpers that search or index a name table, so a value's place
 * in its table is its number. Bad input raises no error: unknown names and unreadable numbers
 * become 0, and values outside a table become empty text.
 */
#include "DocStyleTypes.h"

#include "Numbers.h"

#include <cmath>
#include <cstdlib>

// Must stay in the order of TextRole. These are display names, not the section names of style
// files: stringToTextRole("Heading5") finds no match and gives Normal, while "Heading 5" gives
// Heading5.
const char* const TextRoleStrings[TextRoleCount] = {
    "Normal",
    "Strong",
    "Emphasis",
    "Strong Emphasis",
    "Paragraph",
    "Heading 5",
    "Heading 4",
    "Heading 3",
    "Heading 2",
    "Heading 1",
    "List Item - Level 1",
    "List Item - Level 2",
    "List Item - Level 3",
    "List Item - Level 4",
    "Numbered List Item - Level 1",
    "Numbered List Item - Level 2",
    "Numbered List Item - Level 3",
    "Numbered List Item - Level 4",
    "Strike Through",
    "Underline",
    "Quote",
    "Block Quote",
    "Code",
    "Link",
};

const char* const TextAlignmentStrings[TextAlignmentCount] = {"Left", "Center", "Right", "Justified"};

const char* const BulletTypeStrings[BulletTypeCount] = {
    "None", "Circle", "Dot", "Dash", "Point", "Number", "NumberDot", "NumberBracket", "NumberSlash",
};

// These spellings are stored in style files. A new value needs its entry at the same place and a
// higher count; with too few entries the rest would be null pointers, which indexOfName must not
// compare.
const char* const FontStyleStrings[FontStyleCount] = {
    "Normal", "Italics", "Bold",         "BoldItalics",   "StrikeThrough", "Underline",
    "Light",  "LightItalics", "Medium", "MediumItalics", "FixedWidth",
};

namespace {
// Falls back to 0, which is Normal, Left or None depending on the table: "bold" in lower case
// reads as FontStyle::Normal.
int indexOfName(const char* const* a_table, int a_count, const std::string& a_name)
{
    for (int i = 0; i < a_count; ++i)
        if (a_name == a_table[i])
            return i;
    return 0;
}

// The range test covers enumeration values made by a cast from any integer; the empty name they
// give reads back as value 0.
std::string nameOfIndex(const char* const* a_table, int a_count, int32_t a_value)
{
    if (a_value < 0 || a_value >= a_count)
        return std::string();
    return a_table[a_value];
}
} // namespace

TextRole stringToTextRole(const std::string& a_name)
{
    return TextRole(indexOfName(TextRoleStrings, TextRoleCount, a_name));
}

std::string stringFromTextRole(TextRole a_value)
{
    return nameOfIndex(TextRoleStrings, TextRoleCount, int32_t(a_value));
}

TextAlignment stringToTextAlignment(const std::string& a_name)
{
    return TextAlignment(indexOfName(TextAlignmentStrings, TextAlignmentCount, a_name));
}

std::string stringFromTextAlignment(TextAlignment a_value)
{
    return nameOfIndex(TextAlignmentStrings, TextAlignmentCount, int32_t(a_value));
}

BulletType stringToBulletType(const std::string& a_name)
{
    return BulletType(indexOfName(BulletTypeStrings, BulletTypeCount, a_name));
}

std::string stringFromBulletType(BulletType a_value)
{
    return nameOfIndex(BulletTypeStrings, BulletTypeCount, int32_t(a_value));
}

FontStyle stringToFontStyle(const std::string& a_name)
{
    return FontStyle(indexOfName(FontStyleStrings, FontStyleCount, a_name));
}

std::string stringFromFontStyle(FontStyle a_value)
{
    return nameOfIndex(FontStyleStrings, FontStyleCount, int32_t(a_value));
}

// Returns its input; with stringFromString it gives text fields the same pair of converters as the
// other types.
std::string stringToString(const std::string& a_text)
{
    return a_text;
}

std::string stringFromString(const std::string& a_text)
{
    return a_text;
}

// Going through uint32_t keeps the low 32 bits. Where long has 64 bits, "4294967295" gives -1;
// where it has 32, strtol stops at 2147483647.
int32_t stringToInt(const std::string& a_text)
{
    // atoi is strtol narrowed to int; spelled out to keep overflow defined.
    return int32_t(uint32_t(std::strtol(a_text.c_str(), nullptr, 10)));
}

std::string stringFromInt(int32_t a_value)
{
    return std::to_string(a_value);
}

float stringToFloat(const std::string& a_text)
{
    // strtod also reads "nan", "inf" and overflows such as "1e999"; none of
    // them is a size or a place on a page, so they read as no number.
    const float value = float(yqStringToDouble(a_text.c_str()));
    // Tested after the narrowing to float, so "1e39", which fits a double but not a float, also
    // gives 0.
    return std::isfinite(value) ? value : 0;
}

std::string stringFromFloat(float a_value)
{
    // Files are shared between machines: never "1,5" in a comma locale.
    std::string text = yqFormatDouble("%f", double(a_value));
    // Zeros go before the point, and the point stops the loop: "100.000000" becomes "100." and
    // then "100", keeping its own zeros. Six decimals are written, so 0.0000001 comes out as "0".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// The default is for an absent key only. A key present with empty text returns that empty text,
// which stringToFloat then reads as 0.
std::string valueFromMap(const std::map<std::string, std::string>& a_map, const std::string& a_key,
                         const std::string& a_default)
{
    const auto found = a_map.find(a_key);
    return found == a_map.end() ? a_default : found->second;
}
