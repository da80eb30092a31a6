#include "DocMetadata.h"

#include <algorithm>
#include <cstring>

namespace {

// Heading levels past this add nothing a contents list can show, and would
// make the filler lines grow with the square of the level.
const int kMaxContentsLevel = 16;
const int kMaxSmallestLevel = 6;
const char kContentsName[] = "toc";
const size_t kContentsMarkerLength = 5;  // "%toc]" after the dropped "["

struct Heading {
    int level;
    std::string text;
};

std::string asciiLower(const char* a_text, size_t a_size)
{
    std::string lower(a_text, a_size);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// The heading whose "#" marks start at a_pos.
Heading readHeading(const char* a_body, size_t a_size, size_t a_pos)
{
    size_t textStart = a_pos;
    while (textStart < a_size && a_body[textStart] == '#')
        ++textStart;
    size_t textEnd = textStart;
    while (textEnd < a_size && a_body[textEnd] != '#' && a_body[textEnd] != '\n')
        ++textEnd;
    const int level = int(std::min<size_t>(textStart - a_pos, kMaxContentsLevel));
    return {level, std::string(a_body + textStart, textEnd - textStart)};
}

std::string contentsTable(const std::vector<Heading>& a_headings)
{
    int smallest = kMaxSmallestLevel;
    for (const Heading& heading : a_headings)
        smallest = std::min(smallest, heading.level);
    const int first = a_headings.empty() ? 0 : a_headings.front().level;
    std::string table = "### Table of Contents\n";
    for (int k = 1; k < first - smallest; ++k)
        table += std::string(size_t(3 * (k - 1)), ' ') + "- \n";
    for (const Heading& heading : a_headings)
        table += std::string(size_t(3 * (heading.level - smallest)), ' ') + "- " + heading.text + "\n";
    return table;
}

class MarkerFiller {
public:
    MarkerFiller(const char* a_body, size_t a_size, const DocConvert::MetaData& a_metaData);
    std::string fill();

private:
    size_t closingBracket(size_t a_from);
    bool replaceMarker(size_t& a_pos, std::string& a_out);

    const char* m_body;
    size_t m_size;
    const DocConvert::MetaData& m_metaData;
    size_t m_longestName;
    bool m_searched = false;
    size_t m_close = std::string::npos;
    size_t m_contentsPos = std::string::npos;
};

MarkerFiller::MarkerFiller(const char* a_body, size_t a_size, const DocConvert::MetaData& a_metaData)
    : m_body(a_body), m_size(a_size), m_metaData(a_metaData), m_longestName(sizeof(kContentsName) - 1)
{
    for (const auto& entry : m_metaData.values)
        m_longestName = std::max(m_longestName, entry.first.size());
}

// The next "]" at or after a_from, remembered so that many markers without
// their own bracket do not search the rest of the body again and again.
size_t MarkerFiller::closingBracket(size_t a_from)
{
    // The walk only moves forward, so a search stays good until passed.
    if (!m_searched || (m_close != std::string::npos && m_close < a_from)) {
        const void* found = std::memchr(m_body + a_from, ']', m_size - a_from);
        m_close = found ? size_t(static_cast<const char*>(found) - m_body) : std::string::npos;
        m_searched = true;
    }
    return m_close;
}

// At a "[%" with its "]": writes the value of a known key and moves past the
// marker, else drops only the "[". False when no "]" closes it.
bool MarkerFiller::replaceMarker(size_t& a_pos, std::string& a_out)
{
    const size_t nameStart = a_pos + 2;
    const size_t close = closingBracket(nameStart);
    if (close == std::string::npos)
        return false;
    if (close - nameStart <= m_longestName) {
        const std::string name = asciiLower(m_body + nameStart, close - nameStart);
        const auto entry = m_metaData.values.find(name);
        if (entry != m_metaData.values.end()) {
            a_out += entry->second.value;
            a_pos = close + 1;
            return true;
        }
        if (name == kContentsName)
            m_contentsPos = a_out.size();
    }
    ++a_pos;
    return true;
}

std::string MarkerFiller::fill()
{
    std::string out;
    out.reserve(m_size + 1024);
    std::vector<Heading> headings;
    size_t pos = 0;
    while (pos < m_size) {
        if (m_body[pos] == '[' && pos + 1 < m_size && m_body[pos + 1] == '%' && replaceMarker(pos, out))
            continue;
        if (m_contentsPos != std::string::npos && m_body[pos] == '\n' && pos + 1 < m_size && m_body[pos + 1] == '#')
            headings.push_back(readHeading(m_body, m_size, pos + 1));
        out += m_body[pos];
        ++pos;
    }
    if (m_contentsPos == std::string::npos)
        return out;
    std::string result;
    const std::string table = contentsTable(headings);
    result.reserve(out.size() + table.size() + 1024);
    result.append(out, 0, m_contentsPos);
    result += table;
    result.append(out, std::min(m_contentsPos + kContentsMarkerLength, out.size()), std::string::npos);
    return result;
}

} // namespace

std::string fillMarkersAndContents(const char* a_body, size_t a_size, const DocConvert::MetaData& a_metaData)
{
    if (!a_body)
        return std::string();
    return MarkerFiller(a_body, a_size, a_metaData).fill();
}
