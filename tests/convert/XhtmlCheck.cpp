#include "XhtmlCheck.h"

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

void parse(TiXmlDocument& a_document, const std::string& a_xhtml)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    a_document.Parse(a_xhtml.c_str(), nullptr, TIXML_ENCODING_UTF8);
}
} // namespace

std::string xhtmlParseError(const std::string& a_xhtml)
{
    // Empty markdown gives empty XHTML, which the driver lays out as no content.
    if (a_xhtml.empty())
        return std::string();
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
