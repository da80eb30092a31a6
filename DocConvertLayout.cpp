#include "DocConvertLayout.h"

#include "DocOutput.h"
#include "DocStyle.h"
#include "DocTemplate.h"
#include "DocVisitor.h"
#include "Utilities.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// A piece's tree is some eight times its text.
const size_t kPieceBytes = 1 << 18;

// The end of the markup at a_at ('<'): after its '>', quoted values skipped.
size_t markupEnd(std::string_view a_xhtml, size_t a_at, bool& a_opens)
{
    a_opens = false;
    for (const char* special : {"<!--", "<?", "<![CDATA["}) {
        if (a_xhtml.compare(a_at, std::strlen(special), special) == 0) {
            const char* close = special[1] == '?' ? "?>" : special[2] == '-' ? "-->" : "]]>";
            const size_t end = a_xhtml.find(close, a_at);
            return end == std::string_view::npos ? a_xhtml.size() : end + std::strlen(close);
        }
    }
    char quote = 0;
    for (size_t i = a_at + 1; i < a_xhtml.size(); ++i) {
        const char c = a_xhtml[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>') {
            a_opens = a_xhtml[a_at + 1] != '/' && a_xhtml[i - 1] != '/';
            return i + 1;
        }
    }
    return a_xhtml.size();
}

bool isXmlBlank(char a_c)
{
    return a_c == ' ' || a_c == '\t' || a_c == '\n' || a_c == '\r';
}

// The name of the tag at a_at ('<'), without the '/' of a closing tag.
std::string_view tagName(std::string_view a_xhtml, size_t a_at)
{
    size_t begin = a_at + 1;
    if (begin < a_xhtml.size() && a_xhtml[begin] == '/')
        ++begin;
    size_t end = begin;
    while (end < a_xhtml.size() && !isXmlBlank(a_xhtml[end]) && a_xhtml[end] != '>' && a_xhtml[end] != '/')
        ++end;
    return a_xhtml.substr(begin, end - begin);
}

bool isCell(std::string_view a_name)
{
    return a_name == "td" || a_name == "th";
}

// TinyXML drops white space that stands alone between two tags. A cell's
// texts are joined as they come, so there it would join two words
// ("<code>a</code> <em>b</em>"): such a blank is kept as a text of its own.
// Lines stay where they are, for the rows of a message.
std::string keepCellBlanks(std::string_view a_xhtml)
{
    std::string kept;
    kept.reserve(a_xhtml.size() + a_xhtml.size() / 16);
    size_t copied = 0;
    int cells = 0;
    for (size_t at = a_xhtml.find('<'); at < a_xhtml.size(); at = a_xhtml.find('<', at)) {
        bool opens = false;
        const bool closes = a_xhtml.compare(at, 2, "</") == 0;
        const bool cell = isCell(tagName(a_xhtml, at));
        at = markupEnd(a_xhtml, at, opens);
        if (cell)
            cells = std::max(0, cells + (opens ? 1 : closes ? -1 : 0));
        if (cells == 0 || (cell && opens))
            continue;
        size_t next = at;
        while (next < a_xhtml.size() && isXmlBlank(a_xhtml[next]))
            ++next;
        if (next == at || next == a_xhtml.size() || a_xhtml[next] != '<' ||
            (a_xhtml.compare(next, 2, "</") == 0 && isCell(tagName(a_xhtml, next))))
            continue;
        kept.append(a_xhtml.substr(copied, at - copied));
        kept += "<![CDATA[ ]]>";
        copied = at;
    }
    kept.append(a_xhtml.substr(copied));
    return kept;
}

// White space stays as written so that code lines and blanks reach the
// layout unchanged; TinyXML's setting is process-wide. a_row is the row of
// the piece's first line in the whole text.
bool parseXhtml(TiXmlDocument& a_document, const char* a_xhtml, int a_row, std::string& a_error)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    if (std::strstr(a_xhtml, "<td") || std::strstr(a_xhtml, "<th"))
        a_document.Parse(keepCellBlanks(a_xhtml).c_str(), nullptr, TIXML_ENCODING_UTF8);
    else
        a_document.Parse(a_xhtml, nullptr, TIXML_ENCODING_UTF8);
    if (!a_document.Error() || a_document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
        a_document.ClearError();
        return true;
    }
    a_error = std::string("The converted text could not be read whole (") + a_document.ErrorDesc();
    if (a_document.ErrorRow() > 0)
        a_error += " at row " + std::to_string(a_document.ErrorRow() + a_row) + ", column " +
                   std::to_string(a_document.ErrorCol());
    a_error += "); the PDF shows the part before it.";
    YQ_LOG_ERROR("error:   %s", a_error.c_str());
    return false;
}

// Where pieces of at least kPieceBytes begin: at a line start between two
// top-level elements.
std::vector<size_t> pieceStarts(const std::string& a_xhtml)
{
    std::vector<size_t> starts{0};
    if (a_xhtml.size() < kPieceBytes)
        return starts; // no scan for a text of one piece, as typed
    int depth = 0;
    for (size_t at = a_xhtml.find('<'); at < a_xhtml.size(); at = a_xhtml.find('<', at)) {
        bool opens = false;
        const bool closes = a_xhtml.compare(at, 2, "</") == 0;
        at = markupEnd(a_xhtml, at, opens);
        depth += opens ? 1 : closes ? -1 : 0;
        if (depth == 0 && closes && at < a_xhtml.size() && a_xhtml[at] == '\n' &&
            at + 1 - starts.back() >= kPieceBytes)
            starts.push_back(at + 1);
    }
    return starts;
}

// As TiXmlNode::Accept, but each child is freed once visited: the tree of a
// long text shrinks while its pages are made, and the two are never whole
// together. The visitor keeps no node.
bool acceptFreeing(TiXmlNode& a_node, TiXmlVisitor& a_visitor);

bool visitChildrenFreeing(TiXmlNode& a_parent, TiXmlVisitor& a_visitor)
{
    bool going = true;
    while (TiXmlNode* child = a_parent.FirstChild()) {
        going = going && acceptFreeing(*child, a_visitor);
        a_parent.RemoveChild(child);
    }
    return going;
}

bool acceptFreeing(TiXmlNode& a_node, TiXmlVisitor& a_visitor)
{
    if (TiXmlElement* element = a_node.ToElement()) {
        if (a_visitor.VisitEnter(*element, element->FirstAttribute()))
            visitChildrenFreeing(*element, a_visitor);
        return a_visitor.VisitExit(*element);
    }
    return a_node.Accept(&a_visitor);
}

// One layout pass, the text read a piece at a time: the tree of a long text
// is many times its size. False when the text could not be read whole.
bool layOut(const std::string& a_xhtml, const std::vector<size_t>& a_pieceStarts, DocVisitor& a_visitor,
            std::string& a_error)
{
    TiXmlDocument whole;
    bool readable = true;
    if (a_visitor.VisitEnter(whole)) {
        int row = 0;
        bool going = true;
        for (size_t i = 0; i < a_pieceStarts.size() && readable && going; ++i) {
            const bool last = i + 1 == a_pieceStarts.size();
            const size_t begin = a_pieceStarts[i];
            const size_t end = last ? a_xhtml.size() : a_pieceStarts[i + 1];
            // The last piece ends with the text and is read where it lies.
            const std::string copy = last ? std::string() : a_xhtml.substr(begin, end - begin);
            TiXmlDocument piece;
            readable = parseXhtml(piece, last ? a_xhtml.c_str() + begin : copy.c_str(), row, a_error);
            going = visitChildrenFreeing(piece, a_visitor);
            if (!last)
                row += int(std::count(a_xhtml.begin() + long(begin), a_xhtml.begin() + long(end), '\n'));
        }
    }
    a_visitor.VisitExit(whole);
    return readable;
}

} // namespace

bool ConvertHTMLToPDF(const char* a_templatePath, const std::string& a_xhtml, DocOutputDevice& a_device,
                      std::string& a_error)
{
    DocStyle style;
    DocTemplate pageTemplate;
    if (a_templatePath && *a_templatePath)
        pageTemplate.ReadTemplateFile(a_templatePath);
    const std::vector<size_t> starts = pieceStarts(a_xhtml);
    DocVisitor firstPass(&a_device, &style, &pageTemplate, -1);
    const bool readable = layOut(a_xhtml, starts, firstPass, a_error);
    if (firstPass.needsPageCount()) {
        // The first pass's pages go with the old document; only the count stays.
        a_device.reset();
        DocVisitor secondPass(&a_device, &style, &pageTemplate, firstPass.pageCount());
        layOut(a_xhtml, starts, secondPass, a_error);
    }
    return readable;
}
