#pragma once

#include "DocStyleTypes.h"
#include "IniFileReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DocOutputPage;

// The look of one text role. Colours are palette colour indexes.
struct TextRoleProperties {
    std::string name; // display name, filled in by the style; not stored
    std::string fontFamily;
    FontStyle fontStyle = FontStyle::Normal;
    float fontSize = 0;
    int32_t foregroundColor = 0;
    int32_t backgroundColor = 0;
    float textIndent = 0;
    TextAlignment textAlignment = TextAlignment::Left;
    float bulletIndent = 0;
    BulletType bulletType = BulletType::None;
    float lineSpacing = 0;
    float spacing = 0;
    float foregroundRgba[4] = {0, 0, 0, 0};
    float backgroundRgba[4] = {0, 0, 0, 0};
};

TextRoleProperties DefaultTextRoleProperties();
TextRoleProperties TextRolePropertiesFromIniSection(const IniSection& a_section);
IniSection TextRolePropertiesToIniSection(const TextRoleProperties& a_properties);

// A named style: 24 text roles, named palettes (stored palette words) and the
// selected palette's name. Read from and written to ".style" files.
class DocStyle {
public:
    DocStyle();
    virtual ~DocStyle();
    DocStyle(const DocStyle&) = delete;
    DocStyle& operator=(const DocStyle&) = delete;

    void readStyleFile(const std::string& a_path);
    // False (after a message on standard output) when the file could not be
    // written; the old file is then left as it was.
    bool writeStyleFile(const std::string& a_path) const;

    std::string name() const;
    void setName(const std::string& a_name);

    std::vector<std::string> paletteList() const;
    std::string selectedPalette() const;
    void selectPalette(const std::string& a_name);
    // A missing name is added with the word 0 (a name the file could not hold
    // is not added).
    uint32_t palette(const std::string& a_name);
    // Both refuse, with a message, a name the style file could not hold, and
    // then return false.
    bool addPalette(const std::string& a_name, uint32_t a_word);
    bool editPalette(const std::string& a_name, uint32_t a_word);
    void removePalette(const std::string& a_name);
    // Why a palette name cannot be stored, or "" when it can.
    static std::string paletteNameProblem(const std::string& a_name);

    TextRoleProperties textProperties(TextRole a_role) const;
    void setTextProperties(TextRole a_role, const TextRoleProperties& a_properties);
    void font(TextRole a_role, std::string& a_family, float& a_size) const;
    void foregroundColor(TextRole a_role, float& a_red, float& a_green, float& a_blue, float& a_alpha) const;
    void backgroundColor(TextRole a_role, float& a_red, float& a_green, float& a_blue, float& a_alpha) const;

    // Page decoration; drawn with the PDF page, defined beside it.
    void adornNewPage(DocOutputPage* a_page);
    void adornOldPage(DocOutputPage* a_page);

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> m_pimpl;
};
