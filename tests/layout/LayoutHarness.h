#pragma once

#include <QString>
#include <functional>
#include <string>

#include "PdfProbe.h"

class DocTemplate;

// Lays an XHTML text out the way the conversion does (a second pass on a
// reset device when the first asks for the page count), saves the PDF under
// the test's name and checks it with qpdf (a failing check fails the test).
struct LayoutRun {
    QString pdfPath;
    QString qpdfProblems; // empty when "qpdf --check" passes
    int passes = 0;
    int saveStatus = -1;
};

LayoutRun layOut(const std::string& a_xhtml, const QString& a_name,
                 const std::function<void(DocTemplate&)>& a_setUp = nullptr);

// The text of a fixture in tests/data/layout.
std::string layoutFixture(const char* a_fileName);

// Where a baseline lies, read from a word's box: poppler's boxes reach from
// the ascent to the descent of the face, so the baseline is near the bottom.
bool baselineNear(const PdfProbe::Word& a_word, float a_baseline, float a_size);

// Every word of the file (but the closing line) lies between the column's
// edges of the default template, with its baseline above the bottom of the
// text area.
void expectInsideTheTextArea(const PdfProbe& a_probe);
