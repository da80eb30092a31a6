// convert-tool INPUT.md OUTPUT.pdf [TEMPLATE [XHTML_OUT]]
// Converts a markdown file as the export does, metadata block and password
// included, so that tests and benchmarks can drive the whole engine.
#include "DocConvert.h"
#include "FileSave.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool readFile(const char* a_path, std::string& a_text)
{
    std::ifstream in(a_path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    a_text = text.str();
    return !in.bad();
}

int fail(const std::string& a_message)
{
    std::fprintf(stderr, "convert-tool: %s\n", a_message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: convert-tool INPUT.md OUTPUT.pdf [TEMPLATE [XHTML_OUT]]\n");
        return 2;
    }
    keepRunningAtFileSizeLimit(); // a PDF beyond the limit is refused, not the tool killed
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Klevonaris");
    QCoreApplication::setApplicationName("Tarnivelle");

    std::string markdown;
    if (!readFile(argv[1], markdown))
        return fail(std::string("cannot read ") + argv[1]);
    DocConvert convert(nullptr);
    convert.SetSourceData(markdown.data(), markdown.size());
    std::string().swap(markdown); // the converter keeps its own copy
    convert.Convert();
    if (convert.OutputPDF(argc > 3 ? argv[3] : "", argv[2], false) != 0)
        return fail(convert.GetErrorMessage());
    if (argc > 4 && convert.OutputHTML(argv[4]) != 0)
        return fail(convert.GetErrorMessage());
    return 0;
}
