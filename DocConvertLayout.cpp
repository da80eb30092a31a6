#include "DocConvertLayout.h"

#include "DocOutput.h"
#include "DocStyle.h"
#include "DocTemplate.h"
#include "DocVisitor.h"
#include "Utilities.h"

#include <tinyxml.h>

namespace {

// White space stays as written so that code lines and blanks reach the
// layout unchanged; TinyXML's setting is process-wide.
bool parseXhtml(TiXmlDocument& a_document, const std::string& a_xhtml, std::string& a_error)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    a_document.Parse(a_xhtml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (!a_document.Error() || a_document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
        a_document.ClearError();
        return true;
    }
    a_error = std::string("The converted text could not be read whole (") + a_document.ErrorDesc();
    if (a_document.ErrorRow() > 0)
        a_error += " at row " + std::to_string(a_document.ErrorRow()) + ", column " +
                   std::to_string(a_document.ErrorCol());
    a_error += "); the PDF shows the part before it.";
    YQ_LOG_ERROR("error:   %s", a_error.c_str());
    return false;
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
    if (TiXmlDocument* document = a_node.ToDocument()) {
        if (a_visitor.VisitEnter(*document))
            visitChildrenFreeing(*document, a_visitor);
        return a_visitor.VisitExit(*document);
    }
    return a_node.Accept(&a_visitor);
}

// One layout pass over a freshly read tree; false when the text could not be
// read whole.
bool layOut(const std::string& a_xhtml, DocVisitor& a_visitor, std::string& a_error)
{
    TiXmlDocument document;
    const bool readable = parseXhtml(document, a_xhtml, a_error);
    acceptFreeing(document, a_visitor);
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
    DocVisitor firstPass(&a_device, &style, &pageTemplate, -1);
    const bool readable = layOut(a_xhtml, firstPass, a_error);
    if (firstPass.needsPageCount()) {
        // The first pass's pages go with the old document; only the count stays.
        a_device.reset();
        DocVisitor secondPass(&a_device, &style, &pageTemplate, firstPass.pageCount());
        layOut(a_xhtml, secondPass, a_error);
    }
    return readable;
}
