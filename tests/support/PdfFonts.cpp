/*
 * Learns about a PDF's fonts by running pdffonts and qpdf and reading what they produce. The font
 * list comes from the columns pdffonts prints, and the subset check filters that list. Font
 * programs are cut out of a copy that qpdf expands, and a glyph count is then read from such
 * bytes.
 */
#include "PdfFonts.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
QByteArray toolOutput(const QString& a_program, const QStringList& a_arguments)
{
    QProcess process;
    process.start(a_program, a_arguments);
    // Waits without a time limit. A program that can't start leaves the output empty, which
    // pdfFonts turns into an empty list.
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

// The caller makes sure the bytes exist. Bytes 01 02 give 0x0102 = 258; the quint8 cast keeps
// bytes from 0x80 up from turning negative.
quint32 bigEndian(const QByteArray& a_bytes, int a_at, int a_size)
{
    quint32 value = 0;
    for (int i = 0; i < a_size; i++)
        value = (value << 8) | quint8(a_bytes[a_at + i]);
    return value;
}

const char* const kStandardFamilies[] = {"Courier", "Helvetica", "Times", "Symbol", "ZapfDingbats"};

bool isStandardFont(const PdfFont& a_font)
{
    // Matching by prefix lets styled names such as "Helvetica-Bold" through.
    for (const char* family : kStandardFamilies)
        if (!a_font.embedded && a_font.type == "Type 1" && a_font.name.startsWith(family))
            return true;
    return false;
}
} // namespace

std::vector<PdfFont> pdfFonts(const QString& a_path, const QString& a_userPassword)
{
    QStringList arguments;
    if (!a_userPassword.isEmpty())
        arguments << "-upw" << a_userPassword;
    const QStringList lines = QString::fromUtf8(toolOutput("pdffonts", arguments << a_path)).split('\n');
    std::vector<PdfFont> fonts;
    // name, type (may hold spaces), encoding, emb, sub, uni, object number, generation
    for (int i = 2; i < lines.size(); i++) {
        // Two heading lines come first, hence the start at 2.
        const QStringList t = lines[i].split(' ', Qt::SkipEmptyParts);
        if (t.size() < 8)
            continue;
        // Columns are counted from the right, since spaces in the type shift the ones after it.
        // "ABCDEF+Sans CID TrueType Identity-H yes yes yes 12 0" has n = 9: the type is the 2
        // words from t[1], and embedded is t[4].
        const int n = t.size();
        fonts.push_back({t[0], t.mid(1, n - 7).join(' '), t[n - 5] == "yes", t[n - 4] == "yes", t[n - 3] == "yes"});
    }
    return fonts;
}

std::vector<QString> fontsNotEmbeddedAsSubsets(const QString& a_path, const QString& a_userPassword)
{
    static const QRegularExpression tag("^[A-Z]{6}\\+");
    std::vector<QString> faults;
    for (const PdfFont& font : pdfFonts(a_path, a_userPassword)) {
        if (isStandardFont(font))
            continue;
        if (!font.embedded || !font.subset || !tag.match(font.name).hasMatch())
            faults.push_back(font.name + " " + font.type + (font.embedded ? " embedded" : " not embedded") +
                             (font.subset ? " subset" : " whole"));
    }
    return faults;
}

std::vector<QByteArray> embeddedTrueTypeFonts(const QString& a_path)
{
    // qpdf writes every stream uncompressed; a font program's length is its Length1.
    QTemporaryDir folder;
    const QString out = folder.filePath("fonts.qdf");
    toolOutput("qpdf", {"--qdf", "--object-streams=disable", a_path, out});
    QFile file(out);
    std::vector<QByteArray> fonts;
    if (!file.open(QIODevice::ReadOnly))
        return fonts;
    // Binary, so searched as bytes: a string of it would end at its first zero.
    const QByteArray qdf = file.readAll();
    const QByteArray key = "/Length1 ";
    for (int at = qdf.indexOf(key); at >= 0; at = qdf.indexOf(key, at + 1)) {
        const int digits = at + key.size();
        const int length = qdf.mid(digits, qdf.indexOf('\n', digits) - digits).trimmed().toInt();
        // A failed search gives -1 + 7 = 6, which the start >= 7 test below turns away.
        const int start = qdf.indexOf("stream\n", digits) + 7;
        if (length > 0 && start >= 7 && start + length <= qdf.size())
            fonts.push_back(qdf.mid(start, length));
    }
    return fonts;
}

int trueTypeGlyphCount(const QByteArray& a_font)
{
    if (a_font.size() < 12)
        return -1;
    const int tables = int(bigEndian(a_font, 4, 2));
    // The table directory follows a 12-byte header with 16 bytes per entry, so entry i must end by
    // 12 + 16 * (i + 1).
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= a_font.size(); i++) {
        const int entry = 12 + 16 * i;
        const int offset = int(bigEndian(a_font, entry + 8, 4));
        // In "maxp" the two-byte glyph count follows a four-byte version, so six bytes must be
        // present.
        if (a_font.mid(entry, 4) == "maxp" && offset + 6 <= a_font.size())
            return int(bigEndian(a_font, offset + 4, 2));
    }
    return -1;
}
