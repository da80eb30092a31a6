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

} // namespace

bool ConvertHTMLToPDF(const char* a_templatePath, const std::string& a_xhtml, DocOutputDevice& a_device,
                      std::string& a_error)
{
    DocStyle style;
    DocTemplate pageTemplate;
    if (a_templatePath && *a_templatePath)
        pageTemplate.ReadTemplateFile(a_templatePath);
    TiXmlDocument firstDocument;
    const bool readable = parseXhtml(firstDocument, a_xhtml, a_error);
    DocVisitor firstPass(&a_device, &style, &pageTemplate, -1);
    firstDocument.Accept(&firstPass);
    if (firstPass.needsPageCount()) {
        // The first pass's pages go with the old document; only the count stays.
        TiXmlDocument secondDocument;
        parseXhtml(secondDocument, a_xhtml, a_error);
        a_device.reset();
        DocVisitor secondPass(&a_device, &style, &pageTemplate, firstPass.pageCount());
        secondDocument.Accept(&secondPass);
    }
    return readable;
}
