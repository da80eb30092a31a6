#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace Poppler {
class Document;
}

class QNetworkAccessManager;
class QStackedWidget;
class QTextBrowser;

// A scrolling column of PDF pages, drawn when they are painted.
class PdfPagesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PdfPagesView(QWidget* parent = nullptr);
    ~PdfPagesView() override;

    // Shows the document; when a_keepPosition is set the page and the
    // fraction of it at the top of the view stay where they were.
    void setDocument(std::unique_ptr<Poppler::Document> a_document, bool a_keepPosition);
    int pageCount() const;
    double zoom() const { return m_zoom; }
    void setZoom(double a_zoom);
    // The page at the top of the view and how far down it the view starts.
    QPair<int, double> position() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double scale() const;
    QRect pageRect(int a_page) const;
    void relayout();
    void scrollToPosition(int a_page, double a_fraction);
    const QImage& pageImage(int a_page);

    std::unique_ptr<Poppler::Document> m_document;
    QVector<QSizeF> m_pageSizes; // in points
    QVector<int> m_pageTops;     // in pixels at the current scale
    QHash<int, QImage> m_images;
    double m_zoom = 1.0;
    double m_cachedScale = 0.0;
};

// The embedded web view of the preview dock and the help dialog. A local PDF
// is drawn page by page; any other address is shown as a web page.
//
// Loads are asynchronous and the later call wins. Like the native view it
// stands in for, it keeps scrolling and zooming when the form disables it.
class MacWebView : public QWidget {
    Q_OBJECT
public:
    explicit MacWebView(QWidget* parent = nullptr);
    ~MacWebView() override;

    void setUrl(const QUrl& url);
    void setFile(const QString& file);
    void runJavaScript(const QString& script);

    QUrl url() const { return m_url; }
    bool showsPdf() const;
    int pageCount() const;
    PdfPagesView* pdfView() const { return m_pdf; }
    QTextBrowser* pageView() const { return m_page; }

signals:
    // Emitted when a load ends; a load replaced by a later one emits nothing.
    void loadFinished(bool ok);

protected:
    void changeEvent(QEvent* event) override;

private:
    void load(quint64 generation);
    void loadPdf(const QString& path);
    void loadLocalPage(const QString& path);
    void loadRemotePage(quint64 generation);

    QUrl m_url;
    quint64 m_generation = 0;
    bool m_inputDisabled = false;
    bool m_reenabling = false;
    QStackedWidget* m_stack = nullptr;
    PdfPagesView* m_pdf = nullptr;
    QTextBrowser* m_page = nullptr;
    QNetworkAccessManager* m_network = nullptr;
};
