/*
 * Keeps a page template in memory: the text area, the column settings and an ordered list of
 * items, addressed by index. New items start as copies of the template's defaults, which the
 * constructor takes from a built-in item. Editing calls check the index first and leave the list
 * alone when it is out of range. Moving keeps the first item in place, and name tables convert
 * item types, roles and pen styles to and from text.
 */
#include "DocTemplate.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

const char* const DocItemTypeStrings[DocItemTypeCount] = {
    "Defaults", "Page",    "Background", "Label",  "Image", "Line",    "Box",
    "Circle",   "Ellipse", "Polygon",    "Spline", "Shape", "Unknown",
};

// The position of a name is the enumeration value it converts to, so a new name must go where its
// value stands.
const char* const TemplateRoleStrings[TemplateRoleCount] = {"CoverPage", "Document", "Both"};

const char* const PenStyleStrings[PenStyleCount] = {"Solid", "Dashed"};

// Static, so one value is shared by all templates of the program.
std::string DocTemplate::m_currentFile;

namespace {
// The fallback is a parameter because the value for an unknown name is not the first one in every
// table: "Unknown" and "Both" stand last in theirs.
int indexOfName(const char* const* a_table, int a_count, const std::string& a_name, int a_fallback)
{
    for (int i = 0; i < a_count; ++i)
        if (a_name == a_table[i])
            return i;
    return a_fallback;
}

std::string nameOfIndex(const char* const* a_table, int a_count, int32_t a_value)
{
    return a_value < 0 || a_value >= a_count ? std::string() : std::string(a_table[a_value]);
}

// The constructor copies this into m_builtInDefaults and that into m_defaults. Members are
// initialised in the order of their declaration, so m_builtInDefaults has to be declared before
// m_defaults.
DocTemplateItem builtInDefaultItem()
{
    DocTemplateItem item;
    item.type = DocItemType::Defaults;
    item.role = TemplateRole::Both;
    item.alpha = 1;
    item.bgColor = 0xFFFFFF;
    item.pos = Point(10, 10);
    item.size = Point(100, 100);
    item.font = "Helvetica";
    item.fontSize = 12;
    item.fontColor = 0;
    item.fillColor = 0;
    item.penColor = 0;
    item.penWidth = 1;
    item.penStyle = PenStyle::Solid;
    item.align = Align::Left | Align::Top;
    item.itemAlign = Align::Left | Align::Top;
    item.text = "undefined";
    item.file = "undefined";
    return item;
}
} // namespace

DocItemType stringToDocItemType(const std::string& a_name)
{
    return DocItemType(indexOfName(DocItemTypeStrings, DocItemTypeCount, a_name, int(DocItemType::Unknown)));
}

std::string stringFromDocItemType(DocItemType a_type)
{
    return nameOfIndex(DocItemTypeStrings, DocItemTypeCount, int32_t(a_type));
}

TemplateRole stringToTemplateRole(const std::string& a_name)
{
    return TemplateRole(indexOfName(TemplateRoleStrings, TemplateRoleCount, a_name, int(TemplateRole::Both)));
}

std::string stringFromTemplateRole(TemplateRole a_role)
{
    return nameOfIndex(TemplateRoleStrings, TemplateRoleCount, int32_t(a_role));
}

PenStyle stringToPenStyle(const std::string& a_name)
{
    return PenStyle(indexOfName(PenStyleStrings, PenStyleCount, a_name, int(PenStyle::Solid)));
}

std::string stringFromPenStyle(PenStyle a_style)
{
    return nameOfIndex(PenStyleStrings, PenStyleCount, int32_t(a_style));
}

// The text area of an A4 page (595.276 by 841.89) with margins of 60 and a
// top margin of 120.
DocTemplate::DocTemplate()
    : m_builtInDefaults(builtInDefaultItem()), m_defaults(m_builtInDefaults), m_pageTopLeft(60, 120),
      m_pageBottomRight(535.276f, 781.89f), m_columns(1), m_columnSpacing(20)
{
}

// Gives two opposite corners, not a corner and a size: a new template has (60, 120) and (535.276,
// 781.89), an area 475.276 wide and 661.89 high.
void DocTemplate::PageBounds(Point& a_topLeft, Point& a_bottomRight) const
{
    a_topLeft = m_pageTopLeft;
    a_bottomRight = m_pageBottomRight;
}

void DocTemplate::Columns(int& a_count, float& a_spacing) const
{
    a_count = m_columns;
    a_spacing = m_columnSpacing;
}

// A reference to the live list: adding or deleting an item can invalidate iterators and element
// references taken from it.
const std::vector<DocTemplateItem>& DocTemplate::Items() const
{
    return m_items;
}

// Items keep their own positions; they are not moved or scaled to the new area.
void DocTemplate::SetPageBounds(const Point& a_topLeft, const Point& a_bottomRight)
{
    m_pageTopLeft = a_topLeft;
    m_pageBottomRight = a_bottomRight;
}

void DocTemplate::SetColumns(int a_count, float a_spacing)
{
    m_columns = a_count;
    m_columnSpacing = a_spacing;
}

void DocTemplate::UpdateItem(int a_index, const DocTemplateItem& a_item)
{
    if (a_index >= 0 && size_t(a_index) < m_items.size())
        m_items[a_index] = a_item;
}

// Later items move down by one, so an index held for one of them must be lowered too.
void DocTemplate::DeleteItem(int a_index)
{
    if (a_index >= 0 && size_t(a_index) < m_items.size())
        m_items.erase(m_items.begin() + a_index);
}

// The copy carries the type of the defaults item, so the type is set afterwards. The new item is
// last in the list.
void DocTemplate::AddItem(DocItemType a_type)
{
    m_items.push_back(m_defaults);
    m_items.back().type = a_type;
}

// Returns the item's index after the call, or -1 for a bad index, so a caller can follow the item:
// 2 gives 1.
int DocTemplate::MoveItemUp(int a_index)
{
    if (a_index < 0 || size_t(a_index) >= m_items.size())
        return -1;
    // Item 0 has nowhere to go, and moving item 1 would push item 0 out of first place.
    if (a_index <= 1)
        return a_index;
    std::swap(m_items[a_index - 1], m_items[a_index]);
    return a_index - 1;
}

int DocTemplate::MoveItemDown(int a_index)
{
    if (a_index < 0 || size_t(a_index) >= m_items.size())
        return -1;
    // Item 0 is held in place here as well. The list cannot be empty at this point, so size() - 1
    // does not wrap: of three items, index 1 moves to 2 and index 2 stays.
    if (a_index == 0 || size_t(a_index) == m_items.size() - 1)
        return a_index;
    std::swap(m_items[a_index], m_items[a_index + 1]);
    return a_index + 1;
}

// The level is ignored and no line break is added. The arguments must match a_format as for
// printf, and a literal percent sign must be doubled.
void DocTemplate::LogMessage(yqLogLevel, const char* a_format, ...)
{
    va_list arguments;
    va_start(arguments, a_format);
    vfprintf(stderr, a_format, arguments);
    va_end(arguments);
}
