#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace Poppler {
class Document;
}

// What a test needs to know of a PDF file, read with poppler: words with
// their boxes, link areas, widget annotations. Rectangles are in points with
// the origin at the top-left corner of the page, y downwards; pages count
// from 0.
class PdfProbe {
public:
    struct Word {
        int page;
        QString text;
        QRectF box;
    };
    struct Link {
        int page;
        QString url;
        QRectF area;
    };
    struct Widget {
        int page;
        QRectF area;
        std::optional<bool> checked; // a check box's value, when it has one
    };

    explicit PdfProbe(const QString& a_path);
    ~PdfProbe();

    bool isValid() const;
    int pageCount() const;
    QSizeF pageSize(int a_page) const;
    QString pageText(int a_page) const;

    std::vector<Word> words() const;
    std::vector<Word> words(int a_page) const;
    // The first word that reads exactly a_text, in page and reading order.
    std::optional<Word> find(const QString& a_text) const;
    std::vector<Word> findAll(const QString& a_text) const;

    std::vector<Link> links() const;
    std::vector<Widget> widgets() const;

    // Runs "qpdf --check" on the file; empty when it passes, else its output.
    static QString qpdfCheck(const QString& a_path);

private:
    QString m_path;
    std::unique_ptr<Poppler::Document> m_document;
};
