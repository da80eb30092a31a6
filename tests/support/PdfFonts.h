#pragma once

// The fonts of a PDF file as a reader sees them: the "pdffonts" list and
// the TrueType programs embedded in it.

#include <QByteArray>
#include <QString>
#include <vector>

struct PdfFont {
    QString name;
    QString type;
    bool embedded;
    bool subset;
    bool toUnicode;
};

// The fonts "pdffonts" lists, in its order; none when it cannot read the file.
std::vector<PdfFont> pdfFonts(const QString& a_path, const QString& a_userPassword = QString());

// The "pdffonts" lines of the fonts that are not embedded subsets with a
// subset tag ("ABCDEF+"), the standard fonts (never embedded) left out.
std::vector<QString> fontsNotEmbeddedAsSubsets(const QString& a_path, const QString& a_userPassword = QString());

// The embedded TrueType font programs, uncompressed.
std::vector<QByteArray> embeddedTrueTypeFonts(const QString& a_path);

// The glyph count of a TrueType font program, -1 when it has none.
int trueTypeGlyphCount(const QByteArray& a_font);
