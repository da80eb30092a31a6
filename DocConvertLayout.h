#pragma once

#include <string>

class DocOutputDevice;

// Lays the XHTML out into the device's pages through the page template (its
// defaults when the file cannot be read), twice when the text needs the page
// count. False, with a_error set, when the XHTML could not be read whole.
bool ConvertHTMLToPDF(const char* a_templatePath, const std::string& a_xhtml, DocOutputDevice& a_device,
                      std::string& a_error);
