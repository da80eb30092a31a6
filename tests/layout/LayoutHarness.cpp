/*
 * Turns an XHTML text into a PDF on disk for the layout tests and offers the geometric checks they
 * share. A run parses the text and sends a visitor over it, which draws on the device; if the
 * visitor reports that it needs the page count, the device is reset and the text is laid out again
 * with the count from the first pass. Saving comes next and the qpdf check last, as it reads the
 * saved file.
 */
#include "LayoutHarness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <tinyxml.h>

#include "DocOutput.h"
#include "DocStyle.h"
#include "DocTemplate.h"
#include "DocVisitor.h"

namespace {

int acceptWith(DocOutputDevice& a_device, DocStyle& a_style, DocTemplate& a_template, const std::string& a_xhtml,
               int a_knownCount, bool& a_needsCount)
{
    // A static setting of the parser, so it must be set before Parse to keep runs of blanks as
    // written.
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument xml;
    xml.Parse(a_xhtml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    DocVisitor visitor(&a_device, &a_style, &a_template, a_knownCount);
    xml.Accept(&visitor);
    a_needsCount = visitor.needsPageCount();
    return visitor.pageCount();
}

} // namespace

LayoutRun layOut(const std::string& a_xhtml, const QString& a_name,
                 const std::function<void(DocTemplate&)>& a_setUp)
{
    LayoutRun run;
    DocOutputDevice device;
    DocStyle style;
    DocTemplate tmpl;
    // Runs before the first pass, and the same template then serves both passes.
    if (a_setUp)
        a_setUp(tmpl);
    bool needsCount = false;
    // -1 stands for a page count that is not known yet.
    const int pages = acceptWith(device, style, tmpl, a_xhtml, -1, needsCount);
    run.passes = 1;
    if (needsCount) {
        device.reset();
        acceptWith(device, style, tmpl, a_xhtml, pages, needsCount);
        run.passes = 2;
    }
    QDir().mkpath("layout-output");
    // The name becomes the file name, so two runs with the same name write to the same file.
    run.pdfPath = QDir::current().absoluteFilePath("layout-output/" + a_name + ".pdf");
    run.saveStatus = static_cast<int>(device.finalize(QFile::encodeName(run.pdfPath).constData()));
    run.qpdfProblems = PdfProbe::qpdfCheck(run.pdfPath);
    // Every PDF the layout makes must be sound, whatever a test looks at.
    if (!run.qpdfProblems.isEmpty())
        ADD_FAILURE() << "qpdf --check " << run.pdfPath.toStdString() << ":\n" << run.qpdfProblems.toStdString();
    return run;
}

std::string layoutFixture(const char* a_fileName)
{
    QFile file(QString(TEST_DATA_DIR "/layout/") + a_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// For size 12 and baseline 120 the box must start above 115.2 and end between 120 and 124.8.
bool baselineNear(const PdfProbe::Word& a_word, float a_baseline, float a_size)
{
    return a_word.box.top() < a_baseline - 0.4f * a_size && a_word.box.bottom() > a_baseline &&
           a_word.box.bottom() < a_baseline + 0.4f * a_size;
}

// The text area of the default template on the real page.
const double kAreaLeft = 60, kAreaRight = 535, kAreaBottom = 781;

// With the tolerances a word may reach from 59.5 to 535.5 across, and its box may end at 784.6 at
// most: 3.6 points for the descent below a baseline at 781.
void expectInsideTheTextArea(const PdfProbe& a_probe)
{
    for (const PdfProbe::Word& word : a_probe.words()) {
        if (word.box.top() > 790) // the closing line at the foot of the page
            continue;
        EXPECT_GE(word.box.left(), kAreaLeft - 0.5) << word.text.toStdString() << " on page " << word.page;
        EXPECT_LE(word.box.right(), kAreaRight + 0.5) << word.text.toStdString() << " on page " << word.page;
        EXPECT_LE(word.box.bottom(), kAreaBottom + 0.3 * 12) << word.text.toStdString() << " on page " << word.page;
    }
}
