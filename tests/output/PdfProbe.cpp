/*
 * Reads finished PDF files back for the output tests, partly by running command-line tools as
 * child processes and partly through poppler inside this one. runTool is the base of the helpers
 * that need a tool; they work on the text it returns. The error totals are static, so devices
 * share them until the next ErrorCounter is constructed.
 */
#include "PdfProbe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <poppler-qt5.h>
#include <cstdlib>

int ErrorCounter::count = 0;
unsigned long ErrorCounter::last = 0;

void ErrorCounter::handler(unsigned long a_error, unsigned long, void*, int, const char*)
{
    count++;
    last = a_error;
}

QString tempPdfPath(const QString& a_name)
{
    // The folder goes away when the process ends. The serial number keeps a repeated name apart:
    // two calls with "info" give 1-info.pdf and then 2-info.pdf.
    static QTemporaryDir dir;
    static int serial = 0;
    return dir.filePath(QString("%1-%2.pdf").arg(++serial).arg(a_name));
}

QString runTool(const QString& a_program, const QStringList& a_arguments, int* a_exitCode)
{
    QProcess process;
    process.start(a_program, a_arguments);
    process.waitForFinished(-1);
    // A tool that crashed is reported as -1, because its exit code has no meaning then.
    if (a_exitCode)
        *a_exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString qpdfCheck(const QString& a_path)
{
    int status = -1;
    const QString output = runTool("qpdf", {"--check", a_path}, &status);
    return status == 0 ? QString() : QStringLiteral("qpdf exit %1: %2").arg(status).arg(output);
}

QString pdfInfoValue(const QString& a_pdfInfo, const QString& a_key)
{
    // The key is escaped and tied to the start of a line, so the same word inside another entry's
    // value does not match.
    const QRegularExpression line("^" + QRegularExpression::escape(a_key) + ":\\s*(.*)$",
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(a_pdfInfo);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString qdfText(const QString& a_path, const QString& a_password)
{
    const QString out = a_path + ".qdf";
    QStringList arguments{"--qdf", "--object-streams=disable"};
    if (!a_password.isEmpty())
        arguments << "--password=" + a_password << "--decrypt";
    runTool("qpdf", arguments << a_path << out);
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    // Binary streams hold zeros, where a conversion of the bytes alone would end.
    const QByteArray bytes = file.readAll();
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QImage renderPage(const QString& a_path, int a_page)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(a_path));
    // A null image stands for a file that does not load or a page past the end. Pages count from 0
    // here, but from 1 in pdfWords, as pdftotext counts them.
    if (!document || a_page >= document->numPages())
        return QImage();
    std::unique_ptr<Poppler::Page> page(document->page(a_page));
    return page->renderToImage(72, 72).convertToFormat(QImage::Format_RGB32);
}

std::vector<PdfWord> pdfWords(const QString& a_path, int a_page)
{
    const QString html = runTool("pdftotext", {"-bbox", "-f", QString::number(a_page), "-l",
                                               QString::number(a_page), a_path, "-"});
    const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                  "yMax=\"([\\d.]+)\">([^<]*)</word>");
    std::vector<PdfWord> words;
    auto matches = word.globalMatch(html);
    while (matches.hasNext()) {
        const auto m = matches.next();
        // The text is the fifth capture but the first member of PdfWord.
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

bool nearColor(QRgb a_pixel, QRgb a_expected, int a_tolerance)
{
    return std::abs(qRed(a_pixel) - qRed(a_expected)) <= a_tolerance &&
           std::abs(qGreen(a_pixel) - qGreen(a_expected)) <= a_tolerance &&
           std::abs(qBlue(a_pixel) - qBlue(a_expected)) <= a_tolerance;
}

int darkPixels(const QImage& a_image, const QRect& a_area)
{
    int dark = 0;
    // QRect's bottom and right are the last row and column inside it, hence <=. QRect(50, 300, 20,
    // 20) covers x 50 to 69 and y 300 to 319.
    for (int y = a_area.top(); y <= a_area.bottom(); ++y)
        for (int x = a_area.left(); x <= a_area.right(); ++x)
            dark += qGray(a_image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}
