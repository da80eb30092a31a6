// Reading and writing ".template" files.

#include "DocTemplate.h"
#include "DocTemplateSyntax.h"
#include "FileSave.h"
#include "IniFileReader.h"

#include <cstring>
#include <memory>

using namespace TemplateSyntax;

namespace {
const int k_messageLevel = 1;
// Lines are read in pieces of at most 1023 bytes.
const int k_lineBufferSize = 1024;

// The text holds the brackets as well, because a section line is compared whole with it.
struct Header {
    const char* text;
    DocItemType type;
};

// "[Label]" and "[Text]" both give a Label item, so which of the two a file used is not remembered
// once it is read.
const Header k_headers[] = {
    {"[Defaults]", DocItemType::Defaults}, {"[Page]", DocItemType::Page},
    {"[Background]", DocItemType::Background}, {"[Label]", DocItemType::Label},
    {"[Text]", DocItemType::Label},         {"[Image]", DocItemType::Image},
    {"[Line]", DocItemType::Line},          {"[Box]", DocItemType::Box},
    {"[Circle]", DocItemType::Circle},      {"[Ellipse]", DocItemType::Ellipse},
    {"[Polygon]", DocItemType::Polygon},    {"[Spline]", DocItemType::Spline},
    {"[Shape]", DocItemType::Shape},
};

DocItemType headerType(const std::string& a_header)
{
    for (const Header& header : k_headers)
        if (sameWord(a_header, header.text))
            return header.type;
    // An unlisted header is no error: flushItem still puts the section into the item list, with
    // the type Unknown.
    return DocItemType::Unknown;
}

typedef DocTemplateItem Item;

// The field is a template argument, so each use becomes a plain function without state, which is
// what the function pointers of ItemKey can hold. The read and write helpers below are built the
// same way.
template <typename T, T Item::*M>
bool differs(const Item& a_item, const Item& a_reference)
{
    // Negated equality, so that a NaN always differs.
    return !(a_item.*M == a_reference.*M);
}

template <float Item::*M>
void readNumber(Item& a_item, const std::string& a_value)
{
    a_item.*M = str2float(a_value);
}

template <float Item::*M>
std::string writeNumber(const Item& a_item)
{
    return stringFromFloat(a_item.*M);
}

template <uint32_t Item::*M>
void readColor(Item& a_item, const std::string& a_value)
{
    a_item.*M = str2col(a_value);
}

template <uint32_t Item::*M>
std::string writeColor(const Item& a_item)
{
    return stringFromColor(a_item.*M);
}

template <Point Item::*M>
void readPosition(Item& a_item, const std::string& a_value)
{
    a_item.*M = str2pos(a_value);
}

template <Point Item::*M>
std::string writePosition(const Item& a_item)
{
    return stringFromPoint(a_item.*M);
}

// The value arrives already trimmed by readLine, so blanks at its ends are gone, while those
// inside it stay.
template <std::string Item::*M>
void readText(Item& a_item, const std::string& a_value)
{
    a_item.*M = a_value;
}

template <std::string Item::*M>
std::string writeText(const Item& a_item)
{
    return a_item.*M;
}

template <Align Item::*M>
void readAlign(Item& a_item, const std::string& a_value)
{
    a_item.*M = str2align(a_value);
}

template <Align Item::*M>
std::string writeAlign(const Item& a_item)
{
    return stringFromAlignment(a_item.*M);
}

// The item keys in the order they are written; "penSize" is only read.
struct ItemKey {
    const char* key;
    void (*read)(Item&, const std::string&);
    // Tells whether the key needs a line at all; null together with write for a key that is only
    // read.
    bool (*differs)(const Item&, const Item&);
    // A null pointer here makes WriteItemToFile pass over the key.
    std::string (*write)(const Item&);
};

// Adding a field to the files takes one entry here, since reader and writer both walk this table.
// "penSize" fills the same field as "penWidth": if a section has both, the later line wins, and
// the value is written back as "penWidth".
const ItemKey k_itemKeys[] = {
    {"role", [](Item& a_item, const std::string& a_value) { a_item.role = stringToTemplateRole(a_value); },
     differs<TemplateRole, &Item::role>, [](const Item& a_item) { return stringFromTemplateRole(a_item.role); }},
    {"alpha", readNumber<&Item::alpha>, differs<float, &Item::alpha>, writeNumber<&Item::alpha>},
    {"bgColor", readColor<&Item::bgColor>, differs<uint32_t, &Item::bgColor>, writeColor<&Item::bgColor>},
    {"pos", readPosition<&Item::pos>, differs<Point, &Item::pos>, writePosition<&Item::pos>},
    {"size", readPosition<&Item::size>, differs<Point, &Item::size>, writePosition<&Item::size>},
    {"font", readText<&Item::font>, differs<std::string, &Item::font>, writeText<&Item::font>},
    {"fontSize", readNumber<&Item::fontSize>, differs<float, &Item::fontSize>, writeNumber<&Item::fontSize>},
    {"fontColor", readColor<&Item::fontColor>, differs<uint32_t, &Item::fontColor>, writeColor<&Item::fontColor>},
    {"fillColor", readColor<&Item::fillColor>, differs<uint32_t, &Item::fillColor>, writeColor<&Item::fillColor>},
    {"penColor", readColor<&Item::penColor>, differs<uint32_t, &Item::penColor>, writeColor<&Item::penColor>},
    {"penWidth", readNumber<&Item::penWidth>, differs<float, &Item::penWidth>, writeNumber<&Item::penWidth>},
    {"penSize", readNumber<&Item::penWidth>, nullptr, nullptr},
    {"penStyle", [](Item& a_item, const std::string& a_value) { a_item.penStyle = str2style(a_value); },
     differs<PenStyle, &Item::penStyle>, [](const Item& a_item) { return stringFromPenStyle(a_item.penStyle); }},
    {"align", readAlign<&Item::align>, differs<Align, &Item::align>, writeAlign<&Item::align>},
    {"item-align", readAlign<&Item::itemAlign>, differs<Align, &Item::itemAlign>, writeAlign<&Item::itemAlign>},
    {"text", readText<&Item::text>, differs<std::string, &Item::text>, writeText<&Item::text>},
    {"points", [](Item& a_item, const std::string& a_value) { a_item.points = str2pointList(a_value); },
     differs<std::vector<Point>, &Item::points>,
     [](const Item& a_item) { return stringFromPolygon(a_item.points); }},
    {"file", readText<&Item::file>, differs<std::string, &Item::file>, writeText<&Item::file>},
};

// A section starts with the default values but not with their type. Were the type Defaults kept, a
// file without any header would replace the defaults when it is flushed, instead of ending as an
// Unknown item.
Item pendingItem(const Item& a_defaults)
{
    Item item = a_defaults;
    item.type = DocItemType::Unknown;
    return item;
}
} // namespace

// Leaving out equal values works only because the reader starts each section from defaults too.
// With a reference fontSize of 12, an item of size 12 gets no fontSize line and one of size 14
// does.
void TemplateSyntax::WriteItemToFile(std::string& a_out, const DocTemplateItem& a_item, const DocTemplateItem& a_reference)
{
    a_out += "[" + stringFromDocItemType(a_item.type) + "]\n";
    // The test of key.write has to come first: where it is null, key.differs is null too and must
    // not be called.
    for (const ItemKey& key : k_itemKeys)
        if (key.write && key.differs(a_item, a_reference))
            a_out += std::string(key.key) + "=" + key.write(a_item) + "\n";
}

// The two column keys go straight into the template, whatever section they stand in; the other
// keys change only the pending item, which takes effect when flushItem stores it.
void DocTemplate::readKeyLine(DocTemplateItem& a_pending, const std::string& a_key, const std::string& a_value)
{
    if (sameWord(a_key, "columns")) {
        m_columns = stringToInt(a_value);
        return;
    }
    if (sameWord(a_key, "cspacing")) {
        m_columnSpacing = str2float(a_value);
        return;
    }
    for (const ItemKey& key : k_itemKeys) {
        if (sameWord(a_key, key.key)) {
            key.read(a_pending, a_value);
            return;
        }
    }
    // Ignored rather than turning the whole section into an unknown item,
    // which would drop a Page or Defaults section.
    LogMessage(k_messageLevel, "Unknown key \"%s\" ignored\n", a_key.c_str());
}

// Key lines before the first header belong to the first section.
void DocTemplate::readLine(const std::string& a_line, DocTemplateItem& a_pending, bool& a_sawHeader)
{
    // The bracket must be the very first byte; an indented header is handled as a key line.
    if (!a_line.empty() && a_line[0] == '[') {
        // Nothing is flushed at the first header, so values read before it stay in the pending
        // item and only its type is set.
        if (a_sawHeader) {
            // Flushing comes before the new pending item is made: if the finished section was
            // Defaults, it has just replaced m_defaults, and the next section must start from the
            // new values.
            flushItem(a_pending);
            a_pending = pendingItem(m_defaults);
        }
        a_sawHeader = true;
        a_pending.type = headerType(trim(a_line));
        return;
    }
    // Split at the first "=" only: keys hold none, values may ("Total = 5").
    const size_t equals = a_line.find('=');
    // The line end still counts here, so "text=" followed by a newline passes and sets an empty
    // text. That is how an item can clear a text its defaults give it.
    if (equals != std::string::npos && equals + 1 < a_line.size()) {
        // "text = Total = 5" gives the key "text" and the value "Total = 5".
        const std::string key = trim(a_line.substr(0, equals));
        if (!key.empty())
            readKeyLine(a_pending, key, trim(a_line.substr(equals + 1)));
    } else if (!trim(a_line.substr(0, equals)).empty()) {
        LogMessage(k_messageLevel, "Error parsing line, no '=' or line is whitespace.\n");
    }
}

// Puts a finished section where it belongs. Page and Defaults sections do not enter m_items here;
// ReadTemplateFile adds the defaults item itself at the end.
void DocTemplate::flushItem(DocTemplateItem& a_pending)
{
    switch (a_pending.type) {
    case DocItemType::Page:
        m_pageTopLeft = a_pending.pos;
        // The file gives a size, the template keeps corners: pos 50,60 with size 400,700 ends at
        // 450,760. fileText subtracts them again.
        m_pageBottomRight = Point(a_pending.pos.x + a_pending.size.x, a_pending.pos.y + a_pending.size.y);
        break;
    case DocItemType::Defaults:
        // Affects only the sections that follow; items already stored keep the values they were
        // copied with.
        m_defaults = a_pending;
        break;
    default:
        m_items.push_back(a_pending);
        break;
    }
}

bool DocTemplate::ReadTemplateFile(const char* a_path)
{
    // A null path becomes the empty one, since it is later printed with %s and assigned to a
    // std::string.
    const char* path = a_path ? a_path : "";
    m_items.clear();
    FILE* raw = nullptr;
    // Binary mode may leave a "\r" before the newline; trim removes it from headers and values.
    fopen_s(&raw, path, "rb");
    if (!raw) {
        LogMessage(k_messageLevel, "Problem opening file : %s\n", path);
        m_readFailed = true;
        return false;
    }
    // Closes the file on every return from here on.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(raw, fclose);

    DocTemplateItem pending = pendingItem(m_defaults);
    bool sawHeader = false;
    char buffer[k_lineBufferSize];
    while (fgets(buffer, int(sizeof buffer), file.get()))
        readLine(std::string(buffer, strlen(buffer)), pending, sawHeader);
    // No header follows the last section, so it has to be stored here. This also happens after a
    // read error, which is why that branch clears the items again.
    flushItem(pending);
    if (ferror(file.get())) {
        // A folder opens but cannot be read; neither may become the file
        // that a later Save writes to.
        LogMessage(k_messageLevel, "Problem reading file : %s\n", path);
        m_items.clear();
        m_readFailed = true;
        return false;
    }
    // Set only after a complete read, so a failed one leaves the path of the last good file in
    // place.
    m_currentFile = path;
    m_readFailed = false;

    // Taken once all sections are read, so that item 0 shows the final defaults. The type is set
    // explicitly because the file may have had no Defaults section.
    DocTemplateItem defaults = m_defaults;
    defaults.type = DocItemType::Defaults;
    m_items.insert(m_items.begin(), defaults);
    return true;
}

std::string DocTemplate::fileText() const
{
    std::string text;
    for (const DocTemplateItem& item : m_items) {
        // The defaults cannot be compared with themselves, or no value of theirs would be written;
        // they are set against the built-in ones. After a read they are item 0 and so come out
        // first, ahead of the sections that build on them.
        WriteItemToFile(text, item, item.type == DocItemType::Defaults ? m_builtInDefaults : m_defaults);
        text += "\n";
    }
    // Starting from the defaults leaves pos and size as the only values that can differ, so the
    // Page section holds no other item keys.
    DocTemplateItem page = m_defaults;
    page.type = DocItemType::Page;
    page.pos = m_pageTopLeft;
    page.size = Point(m_pageBottomRight.x - m_pageTopLeft.x, m_pageBottomRight.y - m_pageTopLeft.y);
    WriteItemToFile(text, page, m_defaults);
    // Written even when unchanged, as these two have no reference value to be compared with.
    text += "columns=" + stringFromInt(m_columns) + "\n";
    text += "cspacing=" + stringFromFloat(m_columnSpacing) + "\n\n";
    return text;
}

// Does not touch m_currentFile: after writing to another path, Save still goes to the file read
// last. The check for a failed read is made in Save only.
bool DocTemplate::WriteTemplateFile(const char* a_path) const
{
    const char* path = a_path ? a_path : "";
    // The one writer of the user's files: a failed save leaves the earlier
    // template whole, and a colleague's template keeps its owner and group.
    const std::string text = fileText();
    SaveFailure failure;
    if (!writeReplacing(path, text.data(), text.size(), failure)) {
        LogMessage(k_messageLevel, "Problem writing file : %s (%s)\n", path, failure.reason().c_str());
        return false;
    }
    return true;
}

bool DocTemplate::Save() const
{
    if (m_readFailed) {
        // Saving now would put an empty template into the file read last,
        // which belongs to another template.
        LogMessage(k_messageLevel, "Template not saved: its file could not be read\n");
        return false;
    }
    if (m_currentFile.empty()) {
        LogMessage(k_messageLevel, "Template not saved: no template file has been read\n");
        return false;
    }
    return WriteTemplateFile(m_currentFile.c_str());
}
