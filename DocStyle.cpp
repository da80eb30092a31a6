/*
 * Holds a style in memory as a name, a palette map with a selected name, and a map from text role
 * to properties, and moves it to and from INI sections. Reading turns role sections into
 * TextRoleProperties through the key table, and writing runs the same table the other way, so one
 * entry serves both directions. Setters and getters share the maps in Pimpl, and nothing reaches
 * the disk before writeStyleFile. Palette names pass one shared check before they enter the map,
 * whether they come from a caller or from a file.
 */
#include "DocStyle.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {
// Section names of the roles in a ".style" file, by role value.
const char* const k_roleSections[TextRoleCount] = {
    "Normal",
    "Strong",
    "Emphasis",
    "StrongEmphasis",
    "Paragraph",
    "Heading5",
    "Heading4",
    "Heading3",
    "Heading2",
    "Heading1",
    "ListItemLevel1",
    "ListItemLevel2",
    "ListItemLevel3",
    "ListItemLevel4",
    "NumberedListItemLevel1",
    "NumberedListItemLevel2",
    "NumberedListItemLevel3",
    "NumberedListItemLevel4",
    "Strikethrough",
    "Underline",
    "Quote",
    "BlockQuote",
    "Code",
    "Link",
};

typedef TextRoleProperties Props;

// The keys of a role section in the order they are written, with the text a
// missing key is read as.
struct RoleKey {
    // Part of the file format: after a respelling, the value in files already written is no longer
    // found and the missing text is used.
    const char* key;
    // Goes through read like a value from the file, so it must be in file form: "12.0" becomes 12,
    // "Left" becomes TextAlignment::Left.
    const char* missing;
    void (*read)(Props&, const std::string&);
    std::string (*write)(const Props&);
};

// The RGBA arrays have no entry, so a role read from a file has them at zero. The missing texts
// agree with DefaultTextRoleProperties; change both together, or an empty section stops giving the
// built-in look.
const RoleKey k_roleKeys[] = {
    {"FontFamily", "Arial", [](Props& p, const std::string& v) { p.fontFamily = stringToString(v); },
     [](const Props& p) { return stringFromString(p.fontFamily); }},
    {"FontStyle", "Normal", [](Props& p, const std::string& v) { p.fontStyle = stringToFontStyle(v); },
     [](const Props& p) { return stringFromFontStyle(p.fontStyle); }},
    {"FontSize", "12.0", [](Props& p, const std::string& v) { p.fontSize = stringToFloat(v); },
     [](const Props& p) { return stringFromFloat(p.fontSize); }},
    {"ForegroundColor", "0", [](Props& p, const std::string& v) { p.foregroundColor = stringToInt(v); },
     [](const Props& p) { return stringFromInt(p.foregroundColor); }},
    {"BackgroundColor", "1", [](Props& p, const std::string& v) { p.backgroundColor = stringToInt(v); },
     [](const Props& p) { return stringFromInt(p.backgroundColor); }},
    {"TextIndent", "0.0", [](Props& p, const std::string& v) { p.textIndent = stringToFloat(v); },
     [](const Props& p) { return stringFromFloat(p.textIndent); }},
    {"TextAlignment", "Left", [](Props& p, const std::string& v) { p.textAlignment = stringToTextAlignment(v); },
     [](const Props& p) { return stringFromTextAlignment(p.textAlignment); }},
    {"BilletIndent", "0.0", [](Props& p, const std::string& v) { p.bulletIndent = stringToFloat(v); },
     [](const Props& p) { return stringFromFloat(p.bulletIndent); }},
    {"BulletType", "None", [](Props& p, const std::string& v) { p.bulletType = stringToBulletType(v); },
     [](const Props& p) { return stringFromBulletType(p.bulletType); }},
    {"LineSpacing", "1.0", [](Props& p, const std::string& v) { p.lineSpacing = stringToFloat(v); },
     [](const Props& p) { return stringFromFloat(p.lineSpacing); }},
    {"Spacing", "0.0", [](Props& p, const std::string& v) { p.spacing = stringToFloat(v); },
     [](const Props& p) { return stringFromFloat(p.spacing); }},
};

const char* const k_blanks = " \t\r\n";
} // namespace

TextRoleProperties DefaultTextRoleProperties()
{
    // Props starts with an empty family, zeros and the first value of its enumerations, so only
    // the fields that differ from that are set.
    Props properties;
    properties.fontFamily = "Arial";
    properties.fontSize = 12;
    properties.backgroundColor = 1;
    properties.lineSpacing = 1;
    return properties;
}

// A key absent from the section takes the table's missing text, not the value of the Normal role.
TextRoleProperties TextRolePropertiesFromIniSection(const IniSection& a_section)
{
    const IniSectionMap values = IniSectionAsMap(a_section);
    Props properties;
    for (const RoleKey& key : k_roleKeys)
        key.read(properties, valueFromMap(values, key.key, key.missing));
    return properties;
}

IniSection TextRolePropertiesToIniSection(const TextRoleProperties& a_properties)
{
    IniSection section;
    for (const RoleKey& key : k_roleKeys)
        IniSectionAddValue(section, key.key, key.write(a_properties));
    return section;
}

struct DocStyle::Pimpl {
    std::string m_name;
    std::map<std::string, uint32_t> m_palettes;
    std::string m_selectedPalette;
    // Stays as constructed: empty family, size 0, RGBA all zero. This is not the Arial 12 that
    // textProperties falls back on.
    TextRoleProperties m_defaultProperties;
    std::map<TextRole, TextRoleProperties> m_roles;

    // Returns a reference into the map, which spares the getters for font and colours a copy of
    // the strings; they take their values from it at once.
    const TextRoleProperties& entryOrFallback(TextRole a_role) const
    {
        const auto found = m_roles.find(a_role);
        return found == m_roles.end() ? m_defaultProperties : found->second;
    }
};

DocStyle::DocStyle() : m_pimpl(new Pimpl) {}

DocStyle::~DocStyle() = default;

// Replaces the name, the selection and the properties of the 24 roles, but adds to the palettes
// already held.
void DocStyle::readStyleFile(const std::string& a_path)
{
    const IniFileMap file = IniFileAsMap(IniFileReader(a_path));
    // Null means the section is absent, which for a role differs from an empty section. The
    // pointer leads into the local map, so it must not outlive this call.
    const auto section = [&file](const char* a_name) {
        const auto found = file.find(a_name);
        return found == file.end() ? nullptr : &found->second;
    };

    const IniSection* style = section("Style");
    const IniSectionMap styleValues = style ? IniSectionAsMap(*style) : IniSectionMap();
    m_pimpl->m_name = valueFromMap(styleValues, "Name", "Untitled");
    m_pimpl->m_selectedPalette = valueFromMap(styleValues, "Palette", "");

    // A refused name is reported and skipped, and the lines after it are still read. As addPalette
    // does not overwrite, the first of two equal names keeps its word.
    if (const IniSection* palettes = section("Palettes"))
        for (const IniValue& value : palettes->values)
            addPalette(value.key, uint32_t(stringToInt(value.value)));

    TextRoleProperties base = DefaultTextRoleProperties();
    for (int role = 0; role < TextRoleCount; ++role) {
        const IniSection* roleSection = section(k_roleSections[role]);
        TextRoleProperties properties = roleSection ? TextRolePropertiesFromIniSection(*roleSection) : base;
        // Normal is role 0 and so comes first in the loop; its section then stands in for later
        // roles without one. With FontSize 14 in Normal, an absent Quote section gives 14, while a
        // Quote section lacking FontSize gives 12.
        if (role == int(TextRole::Normal) && roleSection)
            base = properties;
        properties.name = stringFromTextRole(TextRole(role));
        m_pimpl->m_roles[TextRole(role)] = properties;
    }
}

bool DocStyle::writeStyleFile(const std::string& a_path) const
{
    IniFileMap sections;
    IniSection& style = sections["Style"];
    IniSectionAddValue(style, "Name", m_pimpl->m_name);
    IniSectionAddValue(style, "Palette", m_pimpl->m_selectedPalette);
    IniSection& palettes = sections["Palettes"];
    // Words are written as signed decimals: 0xFFFFFFFF becomes "-1", which stringToInt and the
    // cast in readStyleFile turn back into 0xFFFFFFFF.
    for (const auto& palette : m_pimpl->m_palettes)
        IniSectionAddValue(palettes, palette.first, stringFromInt(int32_t(palette.second)));
    // Every role gets a full section, so a role that took its look from Normal on reading has its
    // own values in the new file and no longer follows Normal.
    for (int role = 0; role < TextRoleCount; ++role) {
        const auto found = m_pimpl->m_roles.find(TextRole(role));
        const TextRoleProperties properties =
            found == m_pimpl->m_roles.end() ? DefaultTextRoleProperties() : found->second;
        sections[k_roleSections[role]] = TextRolePropertiesToIniSection(properties);
    }
    if (!IniFileWriter(a_path, IniFileFromMap(sections))) {
        printf("error while trying to save style to %s\n", a_path.c_str());
        return false;
    }
    return true;
}

std::string DocStyle::name() const
{
    return m_pimpl->m_name;
}

void DocStyle::setName(const std::string& a_name)
{
    m_pimpl->m_name = a_name;
}

// The map is ordered by name, so the list comes out sorted by character value, not in the order of
// adding.
std::vector<std::string> DocStyle::paletteList() const
{
    std::vector<std::string> names;
    for (const auto& palette : m_pimpl->m_palettes)
        names.push_back(palette.first);
    return names;
}

std::string DocStyle::selectedPalette() const
{
    return m_pimpl->m_selectedPalette;
}

// The name is not looked up in the palettes, so a selection may be made before its palette is
// added.
void DocStyle::selectPalette(const std::string& a_name)
{
    m_pimpl->m_selectedPalette = a_name;
}

// Not const, because operator[] adds a missing name. The check must come first, or asking for a
// bad name would put it in the map.
uint32_t DocStyle::palette(const std::string& a_name)
{
    if (!paletteNameProblem(a_name).empty())
        return 0;
    return m_pimpl->m_palettes[a_name];
}

// The order of the tests matters: the empty name goes first because the later ones look at the
// first and last characters.
std::string DocStyle::paletteNameProblem(const std::string& a_name)
{
    // Each of these would break the "name=word" line of the file or change
    // the name when it is read back.
    if (a_name.empty())
        return "the name is empty";
    if (a_name.find('=') != std::string::npos)
        return "the name contains \"=\"";
    // The length 3 is needed to include the zero byte, at which a plain literal would end.
    if (a_name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return "the name contains a line break or a zero byte";
    // Only the first character counts: "a[b" is accepted.
    if (a_name[0] == '[')
        return "the name begins with \"[\"";
    // strchr also matches the terminating zero of k_blanks, but names with a zero byte have
    // already returned above. Blanks inside a name are allowed, as in "my palette".
    if (std::strchr(k_blanks, a_name.front()) || std::strchr(k_blanks, a_name.back()))
        return "the name begins or ends with a blank";
    return std::string();
}

namespace {
bool acceptPaletteName(const std::string& a_name)
{
    const std::string problem = DocStyle::paletteNameProblem(a_name);
    if (problem.empty())
        return true;
    printf("Palette name \"%s\" refused: %s\n", a_name.c_str(), problem.c_str());
    return false;
}
} // namespace

// insert leaves an existing entry alone: adding "Blue" a second time with another word keeps the
// first one and still returns true. Use editPalette to replace a word.
bool DocStyle::addPalette(const std::string& a_name, uint32_t a_word)
{
    if (!acceptPaletteName(a_name))
        return false;
    m_pimpl->m_palettes.insert({a_name, a_word});
    return true;
}

// Assigns through operator[], so a name not yet present is added.
bool DocStyle::editPalette(const std::string& a_name, uint32_t a_word)
{
    if (!acceptPaletteName(a_name))
        return false;
    m_pimpl->m_palettes[a_name] = a_word;
    return true;
}

// Removing an unknown name leaves the palettes as they are.
void DocStyle::removePalette(const std::string& a_name)
{
    m_pimpl->m_palettes.erase(a_name);
    // The selection moves to the first remaining name in sorted order, or to the empty name when
    // no palette is left, so it does not keep the removed name.
    if (m_pimpl->m_selectedPalette == a_name)
        m_pimpl->m_selectedPalette = m_pimpl->m_palettes.empty() ? std::string() : m_pimpl->m_palettes.begin()->first;
}

TextRoleProperties DocStyle::textProperties(TextRole a_role) const
{
    const auto found = m_pimpl->m_roles.find(a_role);
    TextRoleProperties properties = found == m_pimpl->m_roles.end() ? DefaultTextRoleProperties() : found->second;
    // Set on the copy, so the display name fits the role whatever name was passed to
    // setTextProperties.
    properties.name = stringFromTextRole(a_role);
    return properties;
}

// Stores the properties unchanged, RGBA arrays included; this is the way RGBA values other than
// zero get into a style.
void DocStyle::setTextProperties(TextRole a_role, const TextRoleProperties& a_properties)
{
    m_pimpl->m_roles[a_role] = a_properties;
}

// A role neither read nor set gives an empty family and size 0, from entryOrFallback.
void DocStyle::font(TextRole a_role, std::string& a_family, float& a_size) const
{
    const TextRoleProperties& properties = m_pimpl->entryOrFallback(a_role);
    a_family = properties.fontFamily;
    a_size = properties.fontSize;
}

// Gives the stored RGBA values, not the palette index in the foregroundColor field; they are zero
// for a role that was just read from a file.
void DocStyle::foregroundColor(TextRole a_role, float& a_red, float& a_green, float& a_blue, float& a_alpha) const
{
    const float* rgba = m_pimpl->entryOrFallback(a_role).foregroundRgba;
    a_red = rgba[0];
    a_green = rgba[1];
    a_blue = rgba[2];
    a_alpha = rgba[3];
}

void DocStyle::backgroundColor(TextRole a_role, float& a_red, float& a_green, float& a_blue, float& a_alpha) const
{
    const float* rgba = m_pimpl->entryOrFallback(a_role).backgroundRgba;
    a_red = rgba[0];
    a_green = rgba[1];
    a_blue = rgba[2];
    a_alpha = rgba[3];
}
