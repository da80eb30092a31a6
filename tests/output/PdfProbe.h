#pragma once

// Reading a PDF back with poppler and qpdf, for the output tests.

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

class DocOutputDevice;

// A unique file path in a temporary folder that lives as long as the test run.
QString tempPdfPath(const QString& a_name);

// Runs a tool; its standard output, and its exit code in a_exitCode.
QString runTool(const QString& a_program, const QStringList& a_arguments, int* a_exitCode = nullptr);

// Runs "qpdf --check" on the file: empty when it passes, else what qpdf said.
QString qpdfCheck(const QString& a_path);

// The "Key: value" lines of pdfinfo, value of one key ("" when missing).
QString pdfInfoValue(const QString& a_pdfInfo, const QString& a_key);

// The content streams and objects of the file, uncompressed and readable.
QString qdfText(const QString& a_path, const QString& a_password = QString());

// The page rendered at 72 dpi, so one pixel is one point from the top left.
QImage renderPage(const QString& a_path, int a_page = 0);

// Words with their boxes (top-left coordinates) from pdftotext -bbox.
struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};
std::vector<PdfWord> pdfWords(const QString& a_path, int a_page = 1);

// Counts the error callbacks of devices made with it.
struct ErrorCounter {
    static int count;
    static unsigned long last;
    static void handler(unsigned long a_error, unsigned long, void*, int, const char*);
    ErrorCounter() { count = 0; last = 0; }
};

// True when the colour is within a few steps of the expected one.
bool nearColor(QRgb a_pixel, QRgb a_expected, int a_tolerance = 8);

// Dark pixels inside a rectangle of a rendered page.
int darkPixels(const QImage& a_image, const QRect& a_area);
