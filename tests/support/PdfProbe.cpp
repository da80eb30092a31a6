/*
 * Reads a PDF through poppler and returns plain values, so no poppler object outlives a call. The
 * document is loaded once in the constructor, while pages are opened anew per call and owned by
 * the caller. Methods that take a page number need a loaded document, so isValid() comes first;
 * those that walk the pages find none when loading failed. The check box values come from the
 * file's raw bytes instead.
 */
#include "PdfProbe.h"

#include <cmath>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <poppler-qt5.h>

namespace {

QRectF toPoints(const QRectF& a_normalized, const QSizeF& a_size)
{
    // Poppler gives these areas as fractions of the page, and normalized() turns a negative width
    // or height around. On a page 600 points wide, an x of 0.5 becomes 300.
    const QRectF r = a_normalized.normalized();
    return QRectF(r.x() * a_size.width(), r.y() * a_size.height(), r.width() * a_size.width(),
                  r.height() * a_size.height());
}

} // namespace

PdfProbe::PdfProbe(const QString& a_path) : m_path(a_path), m_document(Poppler::Document::load(a_path)) {}

PdfProbe::~PdfProbe() = default;

bool PdfProbe::isValid() const
{
    // A document still waiting for its password loads but counts as not valid.
    return m_document && !m_document->isLocked();
}

int PdfProbe::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

QSizeF PdfProbe::pageSize(int a_page) const
{
    std::unique_ptr<Poppler::Page> page(m_document->page(a_page));
    return page ? page->pageSizeF() : QSizeF();
}

QString PdfProbe::pageText(int a_page) const
{
    std::unique_ptr<Poppler::Page> page(m_document->page(a_page));
    // A null rectangle asks for the text of the whole page.
    return page ? page->text(QRectF()) : QString();
}

std::vector<PdfProbe::Word> PdfProbe::words(int a_page) const
{
    std::vector<Word> result;
    std::unique_ptr<Poppler::Page> page(m_document->page(a_page));
    if (!page)
        return result;
    const QList<Poppler::TextBox*> boxes = page->textList();
    for (Poppler::TextBox* box : boxes) {
        result.push_back({a_page, box->text(), box->boundingBox()});
        // The boxes of textList() belong to the caller.
        delete box;
    }
    return result;
}

std::vector<PdfProbe::Word> PdfProbe::words() const
{
    std::vector<Word> result;
    for (int i = 0; i < pageCount(); ++i) {
        const std::vector<Word> page = words(i);
        result.insert(result.end(), page.begin(), page.end());
    }
    return result;
}

std::optional<PdfProbe::Word> PdfProbe::find(const QString& a_text) const
{
    // The text is compared with one word box at a time, so a phrase spread over several boxes
    // isn't found.
    for (const Word& word : words())
        if (word.text == a_text)
            return word;
    return std::nullopt;
}

std::vector<PdfProbe::Word> PdfProbe::findAll(const QString& a_text) const
{
    std::vector<Word> result;
    for (const Word& word : words())
        if (word.text == a_text)
            result.push_back(word);
    return result;
}

std::vector<PdfProbe::Link> PdfProbe::links() const
{
    std::vector<Link> result;
    for (int i = 0; i < pageCount(); ++i) {
        std::unique_ptr<Poppler::Page> page(m_document->page(i));
        const QList<Poppler::Link*> links = page->links();
        for (Poppler::Link* link : links) {
            QString url;
            // Only a Browse link may be cast to LinkBrowse; other kinds are listed with an empty
            // url.
            if (link->linkType() == Poppler::Link::Browse)
                url = static_cast<Poppler::LinkBrowse*>(link)->url();
            result.push_back({i, url, toPoints(link->linkArea(), page->pageSizeF())});
            delete link;
        }
    }
    return result;
}

std::vector<PdfProbe::Widget> PdfProbe::widgets() const
{
    std::vector<Widget> result;
    for (int i = 0; i < pageCount(); ++i) {
        std::unique_ptr<Poppler::Page> page(m_document->page(i));
        const QSizeF size = page->pageSizeF();
        const QList<Poppler::Annotation*> annotations = page->annotations({Poppler::Annotation::AWidget});
        for (Poppler::Annotation* annotation : annotations) {
            // The value stays unset unless the search of the raw file below finds one.
            result.push_back({i, toPoints(annotation->boundary(), size), std::nullopt});
            delete annotation;
        }
    }
    // Widgets outside a form have no field for poppler: read their value
    // (/V /Yes or /No) from the uncompressed annotation dictionaries.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray raw = file.readAll();
    static const QRegularExpression rect(R"(/Rect \[ ([-\d.]+) ([-\d.]+) )");
    static const QRegularExpression value(R"(/V /(\w+))");
    for (int at = raw.indexOf("/Subtype /Widget"); at >= 0; at = raw.indexOf("/Subtype /Widget", at + 1)) {
        // The dictionary is taken as the text from the nearest "<<" before the match to the first
        // ">>" after it.
        const int begin = raw.lastIndexOf("<<", at), end = raw.indexOf(">>", at);
        if (begin < 0 || end < 0)
            continue;
        const QString dictionary = QString::fromLatin1(raw.mid(begin, end - begin));
        const QRegularExpressionMatch r = rect.match(dictionary), v = value.match(dictionary);
        if (!r.hasMatch() || !v.hasMatch())
            continue;
        // The first two numbers of /Rect are one corner, with y measured upwards from the bottom
        // of the page.
        const double x = r.captured(1).toDouble(), y = r.captured(2).toDouble();
        for (Widget& w : result) {
            // The page height turns y around. On a page 800 high, an area from 100 to 120 has its
            // edges at 700 and 680. Either may match, as /Rect may start from a lower or an upper
            // corner, and half a point is left for rounding.
            const double height = pageSize(w.page).height();
            if (std::abs(w.area.left() - x) < 0.5 &&
                (std::abs(height - w.area.top() - y) < 0.5 || std::abs(height - w.area.bottom() - y) < 0.5))
                w.checked = v.captured(1) == "Yes";
        }
    }
    return result;
}

QString PdfProbe::qpdfCheck(const QString& a_path)
{
    QProcess qpdf;
    qpdf.start("qpdf", {"--check", a_path});
    // False here means that qpdf could not be started, as the wait has no time limit.
    if (!qpdf.waitForFinished(-1))
        return "qpdf did not run";
    // The exit code means something only after a normal exit, so a crash counts as a failure.
    // Warnings also give a code other than 0, and their text is returned.
    if (qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
}
