/*
 * Judges whether XHTML is well-formed and extracts its text, both through the same TinyXML parse.
 * xhtmlParseError looks at the characters first and parses only when they pass; xhtmlText goes
 * straight to the parse and gathers the text nodes of the resulting tree.
 */
#include "XhtmlCheck.h"

#include <QString>
#include <tinyxml.h>

namespace {
class TextCollector : public TiXmlVisitor {
public:
    std::string text;
    bool Visit(const TiXmlText& a_text) override
    {
        text += a_text.Value();
        return true;
    }
};

// Qt's decoder is the judge of UTF-8: what it cannot read comes back changed.
std::string characterError(const std::string& a_xhtml)
{
    const QString text = QString::fromUtf8(a_xhtml.data(), int(a_xhtml.size()));
    // A broken byte decodes to U+FFFD, which encodes back as EF BF BD, so the round trip no longer
    // equals the input.
    if (text.toUtf8() != QByteArray::fromRawData(a_xhtml.data(), int(a_xhtml.size())))
        return "not UTF-8";
    for (const QChar c : text) {
        // These are UTF-16 units: a character above U+FFFF comes as two surrogates, and both pass.
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            return "character U+" + QString::number(u, 16).toUpper().rightJustified(4, '0').toStdString() +
                   " that XML does not allow";
    }
    return std::string();
}

void parse(TiXmlDocument& a_document, const std::string& a_xhtml)
{
    // The setting is static in TinyXML: it must come before Parse and stays in force for later
    // documents.
    TiXmlBase::SetCondenseWhiteSpace(false);
    a_document.Parse(a_xhtml.c_str(), nullptr, TIXML_ENCODING_UTF8);
}
} // namespace

std::string xhtmlParseError(const std::string& a_xhtml)
{
    // Empty markdown gives empty XHTML, which the driver lays out as no content.
    if (a_xhtml.empty())
        return std::string();
    const std::string characters = characterError(a_xhtml);
    if (!characters.empty())
        return characters;
    TiXmlDocument document;
    parse(document, a_xhtml);
    if (!document.Error())
        return std::string();
    return std::string(document.ErrorDesc()) + " at row " + std::to_string(document.ErrorRow()) + " column " +
           std::to_string(document.ErrorCol());
}

std::string xhtmlText(const std::string& a_xhtml)
{
    TiXmlDocument document;
    parse(document, a_xhtml);
    TextCollector collector;
    document.Accept(&collector);
    return collector.text;
}
