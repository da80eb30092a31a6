#pragma once

// Page templates: the text area, the columns and the items drawn on every
// page, with their ".template" files. Geometry is in PDF points, origin at the
// top left, y downwards; colours are 0xRRGGBB.

#include "DocStyleTypes.h"
#include "Utilities.h"

#include <cstdint>
#include <string>
#include <vector>

class DocOutputPage;

struct Point {
    float x = 0;
    float y = 0;

    Point() = default;
    Point(float a_x, float a_y) : x(a_x), y(a_y) {}
    // Float comparison: a NaN coordinate is never equal.
    bool operator==(const Point& a_other) const { return x == a_other.x && y == a_other.y; }
    bool operator!=(const Point& a_other) const { return !(*this == a_other); }
};

// Anchor bits; one horizontal and one vertical bit make a well-formed value.
struct Align {
    enum : int32_t {
        Left = 1,
        HCenter = 2,
        Right = 4,
        Top = 8,
        VCenter = 16,
        Bottom = 32,
        HorizontalMask = 7,
        VerticalMask = 56,
    };

    constexpr Align(int32_t a_bits = Left | Top) : bits(a_bits) {}
    constexpr operator int32_t() const { return bits; }

    int32_t bits;
};

enum class DocItemType : int32_t {
    Defaults = 0,
    Page,
    Background,
    Label,
    Image,
    Line,
    Box,
    Circle,
    Ellipse,
    Polygon,
    Spline,
    Shape,
    Unknown,
};
constexpr int DocItemTypeCount = 13;

enum class TemplateRole : int32_t { CoverPage = 0, Document, Both };
constexpr int TemplateRoleCount = 3;

enum class PenStyle : int32_t { Solid = 0, Dashed };
constexpr int PenStyleCount = 2;

extern const char* const DocItemTypeStrings[DocItemTypeCount];
extern const char* const TemplateRoleStrings[TemplateRoleCount];
extern const char* const PenStyleStrings[PenStyleCount];

// Exact, case-sensitive; no match gives Unknown, Both and Solid.
DocItemType stringToDocItemType(const std::string& a_name);
std::string stringFromDocItemType(DocItemType a_type);
TemplateRole stringToTemplateRole(const std::string& a_name);
std::string stringFromTemplateRole(TemplateRole a_role);
PenStyle stringToPenStyle(const std::string& a_name);
std::string stringFromPenStyle(PenStyle a_style);

// The value syntaxes of template files, also used for the panel's cells.
Point stringToPoint(const std::string& a_text);
std::string stringFromPoint(const Point& a_point);
std::vector<Point> stringToPolygon(const std::string& a_text);
std::string stringFromPolygon(const std::vector<Point>& a_points);
Align stringToAlignment(const std::string& a_text);
std::string stringFromAlignment(Align a_align);
std::string stringFromColor(uint32_t a_color);

// One page item. Every item starts as a copy of a template's default item.
struct DocTemplateItem {
    DocItemType type = DocItemType::Defaults;
    TemplateRole role = TemplateRole::Both;
    float alpha = 0;
    uint32_t bgColor = 0;
    Point pos;
    Point size;
    std::string font;
    float fontSize = 0;
    uint32_t fontColor = 0;
    uint32_t fillColor = 0;
    uint32_t penColor = 0;
    float penWidth = 0;
    PenStyle penStyle = PenStyle::Solid;
    Align align;
    Align itemAlign;
    std::string text;
    std::vector<Point> points; // polygon corners in page coordinates
    std::string file;          // relative to the template file's folder
};

class DocTemplate {
public:
    DocTemplate();

    void PageBounds(Point& a_topLeft, Point& a_bottomRight) const;
    void Columns(int& a_count, float& a_spacing) const;
    const std::vector<DocTemplateItem>& Items() const;

    void SetPageBounds(const Point& a_topLeft, const Point& a_bottomRight);
    void SetColumns(int a_count, float a_spacing);
    void UpdateItem(int a_index, const DocTemplateItem& a_item);
    void DeleteItem(int a_index);
    void AddItem(DocItemType a_type);
    // Both give the item's new index, -1 for an index outside the list; item 0
    // (the default item after a read) never moves.
    int MoveItemUp(int a_index);
    int MoveItemDown(int a_index);

    // False when the file could not be read; the template then has no items
    // and refuses to Save until a read succeeds.
    bool ReadTemplateFile(const char* a_path);
    // False, with a message, when the file could not be written completely;
    // the old file then stays as it was.
    bool WriteTemplateFile(const char* a_path) const;
    // Writes to the template file read last by any template.
    bool Save() const;

    // Draws the items on a page; defined with the page drawing.
    void Apply(DocOutputPage* a_page);

    // Printed unchanged on standard error.
    static void LogMessage(yqLogLevel a_level, const char* a_format, ...) __attribute__((format(printf, 2, 3)));

    // The template file read last by any template object.
    static std::string m_currentFile;

private:
    void readLine(const std::string& a_line, DocTemplateItem& a_pending, bool& a_sawHeader);
    void flushItem(DocTemplateItem& a_pending);
    void readKeyLine(DocTemplateItem& a_pending, const std::string& a_key, const std::string& a_value);
    std::string fileText() const;

    DocTemplateItem m_builtInDefaults;
    DocTemplateItem m_defaults;
    std::vector<DocTemplateItem> m_items;
    Point m_pageTopLeft;
    Point m_pageBottomRight;
    int32_t m_columns;
    float m_columnSpacing;
    bool m_readFailed = false;
};
