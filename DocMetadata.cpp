#include "DocMetadata.h"

#include "StringUtils.h"
#include "Utilities.h"

#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

const char kDefaultPasswordKey[] = "Kq7#vZ2m!R";
const size_t kPasswordKeyLength = 10;
const std::string kDottedLine = std::string(55, '.') + "\n";

struct StandardEntry {
    const char* key;
    const char* label;
    std::string MetadataFields::*field;
};

const StandardEntry kStandardEntries[] = {
    {"title", "Title:      ", &MetadataFields::title},
    {"subtitle", "Subtitle:   ", &MetadataFields::subtitle},
    {"version", "Version:    ", &MetadataFields::version},
    {"author", "Author:     ", &MetadataFields::author},
    {"company", "Company:    ", &MetadataFields::company},
    {"address", "Address:    ", &MetadataFields::address},
    {"copyright", "Copyright:  ", &MetadataFields::copyright},
    {"password", "Password:   ", &MetadataFields::password},
    {"comment", "Comment:    ", &MetadataFields::comment},
};

bool isAsciiAlnum(char a_c)
{
    return (a_c >= 'a' && a_c <= 'z') || (a_c >= 'A' && a_c <= 'Z') || (a_c >= '0' && a_c <= '9');
}

bool isKeyChar(char a_c) { return isAsciiAlnum(a_c) || a_c == '_' || a_c == '-'; }

std::string asciiLower(std::string a_text)
{
    for (char& c : a_text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return a_text;
}

// Runs of blanks shrink to one, blanks opening a continuation line go.
std::string cleanValue(const char* a_raw, size_t a_size)
{
    std::string value;
    value.reserve(a_size);
    for (size_t i = 0; i < a_size; ++i) {
        if (a_raw[i] == ' ' && !value.empty() && (value.back() == ' ' || value.back() == '\n'))
            continue;
        value += a_raw[i];
    }
    return trim(value);
}

struct Entry {
    std::string key;
    std::string prefix;
    std::string value;
};

class BlockReader {
public:
    BlockReader(const char* a_text, size_t a_size) : m_text(a_text), m_size(a_size) {}

    // The body offset; every key line read is added to a_entries.
    size_t read(std::vector<Entry>& a_entries);

private:
    bool at(size_t a_pos, char a_c) const { return a_pos < m_size && m_text[a_pos] == a_c; }
    bool atLineStart(size_t a_pos) const { return a_pos == m_start || a_pos == 0 || m_text[a_pos - 1] == '\n'; }
    bool endsKey(size_t a_colon) const;
    bool underlinesAHeading(size_t a_pos) const;
    size_t lineStart(size_t a_pos) const;
    size_t valueEnd(size_t a_pos) const;

    const char* m_text;
    size_t m_size;
    size_t m_start = 0;  // where the scan began, past a byte order mark and "---"
};

// A colon ends a key unless "//" follows it: "https://..." is an address
// that starts the body, while "author:Ann" is a key.
bool BlockReader::endsKey(size_t a_colon) const
{
    return at(a_colon, ':') && !(at(a_colon + 1, '/') && at(a_colon + 2, '/'));
}

// A line of "=" alone (and blanks, at most three before them) makes the
// line above it a heading.
bool BlockReader::underlinesAHeading(size_t a_pos) const
{
    const size_t start = a_pos;
    while (at(a_pos, ' '))
        ++a_pos;
    if (a_pos - start > 3)
        return false;
    bool underline = false;
    for (; a_pos < m_size && m_text[a_pos] != '\n'; ++a_pos) {
        if (m_text[a_pos] == '=')
            underline = true;
        else if (m_text[a_pos] != ' ' && m_text[a_pos] != '\t' && m_text[a_pos] != '\r')
            return false;
    }
    return underline;
}

size_t BlockReader::lineStart(size_t a_pos) const
{
    while (a_pos > 0 && m_text[a_pos - 1] != '\n')
        --a_pos;
    return a_pos;
}

// The line feed that no blank follows, or the end of the text. An indented
// underline is no continuation line: it ends the value.
size_t BlockReader::valueEnd(size_t a_pos) const
{
    while (a_pos < m_size && !(m_text[a_pos] == '\n' && (!at(a_pos + 1, ' ') || underlinesAHeading(a_pos + 1))))
        ++a_pos;
    return a_pos;
}

// Lines of punctuation alone (dashes, dots) belong to the block; a word
// anywhere but at the start of a line begins the body, so that a first line
// such as "# Summary: results" or "**Note:** read" is never taken for a key.
// A byte of a multi-byte character never starts a key: its line ("# 概要")
// is text.
size_t BlockReader::read(std::vector<Entry>& a_entries)
{
    // A file saved with a byte order mark keeps it in front of the block.
    size_t i = (m_size >= 3 && std::memcmp(m_text, "\xEF\xBB\xBF", 3) == 0) ? 3 : 0;
    if (m_size > i + 4 && std::memcmp(m_text + i, "---\n", 4) == 0)
        i += 4;
    m_start = i;
    for (; i < m_size; ++i) {
        if ((unsigned char)m_text[i] >= 0x80)
            return lineStart(i);
        if (isAsciiAlnum(m_text[i])) {
            if (!atLineStart(i))
                return lineStart(i);
            size_t keyEnd = i;
            while (keyEnd < m_size && isKeyChar(m_text[keyEnd]))
                ++keyEnd;
            if (!endsKey(keyEnd))
                return i;
            size_t valueStart = keyEnd + 1;
            while (at(valueStart, ' '))
                ++valueStart;
            const size_t end = valueEnd(valueStart);
            // "Title: text" over a line of "=" is the body's first heading.
            if (at(end, '\n') && underlinesAHeading(end + 1))
                return i;
            a_entries.push_back({asciiLower(std::string(m_text + i, keyEnd - i)), std::string(m_text + i, valueStart - i),
                                 cleanValue(m_text + valueStart, end - valueStart)});
            i = end;
        }
        if (at(i, '\n') && at(i + 1, '\n'))
            return i + 1;
    }
    return m_size;
}

// The same as adding the entries one by one, without searching the key list
// once per repeated key: keys the block names move to the end, in the order
// of their last line, which gives the value and the prefix.
void addEntries(DocConvert::MetaData& a_store, std::vector<Entry>& a_entries)
{
    std::unordered_map<std::string, size_t> lastLine;
    for (size_t i = 0; i < a_entries.size(); ++i)
        lastLine[a_entries[i].key] = i;
    std::vector<std::string> keys;
    keys.reserve(a_store.keys.size() + lastLine.size());
    for (std::string& key : a_store.keys)
        if (lastLine.count(key) == 0)
            keys.push_back(std::move(key));
    for (size_t i = 0; i < a_entries.size(); ++i) {
        Entry& entry = a_entries[i];
        if (lastLine[entry.key] != i)
            continue;
        a_store.values[entry.key] = DocConvert::MetaValue{std::move(entry.prefix), std::move(entry.value)};
        keys.push_back(std::move(entry.key));
    }
    a_store.keys.swap(keys);
}

bool isValidPasswordKey(const QByteArray& a_key)
{
    return size_t(a_key.size()) == kPasswordKeyLength &&
           std::all_of(a_key.begin(), a_key.end(), [](char a_c) { return (unsigned char)a_c < 0x80; });
}

std::string joinValueLines(const std::string& a_value, size_t a_indent)
{
    std::string joined;
    const std::vector<std::string> lines = split(a_value, '\n');
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += "\n" + std::string(a_indent, ' ');
        joined += lines[i];
    }
    return trim(joined);
}

// A prefix is written as it was read ("author:Ann" stays). Only a value
// that begins with "//" gets a blank after a bare colon: "key://..." would
// read back as an address that starts the body.
std::string writtenPrefix(const std::string& a_prefix, const std::string& a_value)
{
    const bool bareColon = !a_prefix.empty() && a_prefix.back() == ':';
    const size_t first = a_value.find_first_not_of(" \t\r\n");
    const bool slashes = first != std::string::npos && a_value.compare(first, 2, "//") == 0;
    return bareColon && slashes ? a_prefix + ' ' : a_prefix;
}

bool isDefaultTemplate(const std::string& a_choice)
{
    return a_choice == "Default.template" || a_choice == "Default";
}

} // namespace

void DocConvert::MetaData::AddValue(std::string a_key, std::string a_prefix, std::string a_value)
{
    // Only a key already added can be in the list; a block of many new keys
    // then costs no search per key.
    if (values.count(a_key) != 0)
        keys.erase(std::remove(keys.begin(), keys.end(), a_key), keys.end());
    keys.push_back(a_key);
    values[a_key] = MetaValue{std::move(a_prefix), std::move(a_value)};
}

int DocConvert::ExtractMetadataValues(unsigned long a_size, const char* a_text, MetaData& a_store)
{
    if (!a_text)
        return 0;
    std::vector<Entry> entries;
    const size_t offset = BlockReader(a_text, a_size).read(entries);
    if (entries.empty())
        return 0;
    addEntries(a_store, entries);
    return int(offset);
}

const char* defaultMetadataPasswordKey() { return kDefaultPasswordKey; }

std::string metadataPasswordKey()
{
    static QByteArray s_reportedKey;
    const QByteArray key = QSettings("Klevonaris", "Tarnivelle").value("MetadataPasswordKey").toString().toUtf8();
    if (key.isEmpty() || isValidPasswordKey(key))
        return key.isEmpty() ? kDefaultPasswordKey : key.toStdString();
    if (key != s_reportedKey) {
        YQ_LOG_ERROR("error:   MetadataPasswordKey \"%s\" is not ten ASCII characters; using the built-in key",
                     key.constData());
        s_reportedKey = key;
    }
    return kDefaultPasswordKey;
}

std::string DocConvert::CryptPassword(const std::string& a_stored)
{
    const std::string key = metadataPasswordKey();
    std::string password;
    for (size_t j = 0; j < a_stored.size(); j += 2) {
        const std::string pair = a_stored.substr(j, 2);
        char* end = nullptr;
        const unsigned long number = std::strtoul(pair.c_str(), &end, 16);
        if (end == pair.c_str())
            continue;
        password += char((number ^ (unsigned char)key[(j / 2) % kPasswordKeyLength]) & 0xFF);
    }
    return password;
}

std::string scramblePassword(const std::string& a_password)
{
    const std::string key = metadataPasswordKey();
    std::string stored;
    for (size_t i = 0; i < a_password.size(); ++i)
        stored += int2hex<unsigned char>((unsigned char)(a_password[i] ^ key[i % kPasswordKeyLength]));
    return stored;
}

std::string composeMetadataBlock(const std::string& a_document, const MetadataFields& a_fields,
                                 const std::string& a_templateChoice)
{
    DocConvert::MetaData store;
    for (const StandardEntry& entry : kStandardEntries)
        store.AddValue(entry.key, entry.label, "");
    const int bodyOffset = DocConvert::ExtractMetadataValues(a_document.size(), a_document.data(), store);
    for (const StandardEntry& entry : kStandardEntries)
        store.values[entry.key].value = a_fields.*entry.field;
    store.values["password"].value = scramblePassword(a_fields.password);
    const auto templateEntry = store.values.find("template");
    if (templateEntry != store.values.end() && !isDefaultTemplate(a_templateChoice))
        templateEntry->second.value = a_templateChoice;

    std::string text = kDottedLine;
    for (const std::string& key : store.keys) {
        const DocConvert::MetaValue& entry = store.values[key];
        if (entry.value.empty())
            continue;
        const std::string prefix = writtenPrefix(entry.prefix, entry.value);
        text += prefix + joinValueLines(entry.value, prefix.size()) + "\n";
    }
    text += kDottedLine;
    text.append(a_document, size_t(bodyOffset), std::string::npos);
    return text;
}
