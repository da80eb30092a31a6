#pragma once

// The enumerations a style is made of, stored in files by name, and the small
// text and number converters of the style and template files.

#include <cstdint>
#include <map>
#include <string>

enum class TextRole : int32_t {
    Normal = 0,
    Strong,
    Emphasis,
    StrongEmphasis,
    Paragraph,
    Heading5,
    Heading4,
    Heading3,
    Heading2,
    Heading1,
    ListItemLevel1,
    ListItemLevel2,
    ListItemLevel3,
    ListItemLevel4,
    NumberedListItemLevel1,
    NumberedListItemLevel2,
    NumberedListItemLevel3,
    NumberedListItemLevel4,
    Strikethrough,
    Underline,
    Quote,
    BlockQuote,
    Code,
    Link,
};
constexpr int TextRoleCount = 24;

enum class TextAlignment : int32_t { Left = 0, Center, Right, Justified };
constexpr int TextAlignmentCount = 4;

enum class BulletType : int32_t {
    None = 0,
    Circle,
    Dot,
    Dash,
    Point,
    Number,
    NumberDot,
    NumberBracket,
    NumberSlash,
};
constexpr int BulletTypeCount = 9;

enum class FontStyle : int32_t {
    Normal = 0,
    Italics,
    Bold,
    BoldItalics,
    StrikeThrough,
    Underline,
    Light,
    LightItalics,
    Medium,
    MediumItalics,
    FixedWidth,
};
constexpr int FontStyleCount = 11;

// Display names, indexed by value.
extern const char* const TextRoleStrings[TextRoleCount];
extern const char* const TextAlignmentStrings[TextAlignmentCount];
extern const char* const BulletTypeStrings[BulletTypeCount];
extern const char* const FontStyleStrings[FontStyleCount];

// Exact, case-sensitive matching; an unknown name gives value 0, a value
// outside the table the empty name.
TextRole stringToTextRole(const std::string& a_name);
std::string stringFromTextRole(TextRole a_value);
TextAlignment stringToTextAlignment(const std::string& a_name);
std::string stringFromTextAlignment(TextAlignment a_value);
BulletType stringToBulletType(const std::string& a_name);
std::string stringFromBulletType(BulletType a_value);
FontStyle stringToFontStyle(const std::string& a_name);
std::string stringFromFontStyle(FontStyle a_value);

std::string stringToString(const std::string& a_text);
std::string stringFromString(const std::string& a_text);
// Leading decimal integer, as atoi; no number gives 0.
int32_t stringToInt(const std::string& a_text);
std::string stringFromInt(int32_t a_value);
// Leading decimal number, as strtod in the "C" locale whatever the user's
// locale; no number, and a number that is no finite float ("nan", "inf",
// "1e999"), gives 0.
float stringToFloat(const std::string& a_text);
// "%f" in the "C" locale without trailing zeros or point: "12", "1.5".
std::string stringFromFloat(float a_value);

std::string valueFromMap(const std::map<std::string, std::string>& a_map, const std::string& a_key,
                         const std::string& a_default);
