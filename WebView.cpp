/*
 * Shows a local PDF, a local text or HTML file, or a fetched web page in one widget. setUrl stores
 * the address and queues load, which picks a loader; the loader fills the PDF view or the text
 * browser, brings it to the front and emits loadFinished. m_generation numbers the requests so
 * that outdated ones have no effect. PdfPagesView stacks its pages in one column: relayout
 * computes page tops and scroll ranges, pageRect converts them to viewport coordinates, and
 * pageImage renders on demand into a cache that paintEvent trims.
 */
#include "WebView.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <poppler-qt5.h>

namespace {
const int kPageGap = 8;     // pixels between pages and around them
const double kMinZoom = 0.25;
const double kMaxZoom = 6.0;
const double kZoomStep = 1.2;

bool isPdfFile(const QString& a_path)
{
    // The suffix decides without opening the file, so a missing .pdf still takes the PDF route.
    // Other names are judged by their first five bytes.
    if (a_path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return true;
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}
} // namespace

PdfPagesView::PdfPagesView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
}

PdfPagesView::~PdfPagesView() = default;

int PdfPagesView::pageCount() const { return m_pageSizes.size(); }

void PdfPagesView::setDocument(std::unique_ptr<Poppler::Document> a_document, bool a_keepPosition)
{
    // Read before the sizes and tops are replaced, since position() depends on both.
    const QPair<int, double> old = position();
    if (a_document) {
        a_document->setRenderHint(Poppler::Document::Antialiasing);
        a_document->setRenderHint(Poppler::Document::TextAntialiasing);
    }
    QVector<QSizeF> sizes;
    for (int i = 0; a_document && i < a_document->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(a_document->page(i));
        // A page that cannot be opened still gets an entry, so indices here keep matching the
        // document's page numbers.
        sizes.push_back(page ? page->pageSizeF() : QSizeF(595, 842));
    }
    // The new document is complete before the old one goes.
    m_document = std::move(a_document);
    m_pageSizes = sizes;
    // relayout drops images only when the scale changes; at an unchanged scale the old document's
    // pages would stay on show.
    m_images.clear();
    relayout();
    if (a_keepPosition)
        scrollToPosition(old.first, old.second);
    else
        verticalScrollBar()->setValue(0);
    viewport()->update();
}

void PdfPagesView::setZoom(double a_zoom)
{
    // A page and a fraction of its height stay meaningful when the scale changes, unlike a pixel
    // offset.
    const QPair<int, double> old = position();
    m_zoom = std::clamp(a_zoom, kMinZoom, kMaxZoom);
    relayout();
    scrollToPosition(old.first, old.second);
    viewport()->update();
}

// The page at the view's top edge and how far down it that edge lies. With tops at 8 and 816 and
// pages 800 high, a scroll value of 1216 gives page 1 and 0.5. Above the first page the result is
// page 0 and 0.0.
QPair<int, double> PdfPagesView::position() const
{
    const int top = verticalScrollBar()->value();
    for (int i = m_pageTops.size() - 1; i >= 0; --i) {
        if (m_pageTops[i] <= top) {
            const int height = std::max(1, pageRect(i).height());
            return qMakePair(i, double(top - m_pageTops[i]) / height);
        }
    }
    return qMakePair(0, 0.0);
}

void PdfPagesView::scrollToPosition(int a_page, double a_fraction)
{
    // With no pages the clamp below would have an upper bound of -1, under its lower bound.
    if (m_pageTops.isEmpty())
        return;
    a_page = std::clamp(a_page, 0, m_pageTops.size() - 1);
    verticalScrollBar()->setValue(m_pageTops[a_page] + int(a_fraction * pageRect(a_page).height()));
}

double PdfPagesView::scale() const
{
    double widest = 0;
    for (const QSizeF& size : m_pageSizes)
        widest = std::max(widest, size.width());
    if (widest <= 0)
        return 1.0;
    const double fit = double(viewport()->width() - 2 * kPageGap) / widest;
    return std::max(0.05, fit) * m_zoom;
}

QRect PdfPagesView::pageRect(int a_page) const
{
    const double s = scale();
    const QSize size(int(m_pageSizes[a_page].width() * s), int(m_pageSizes[a_page].height() * s));
    // Centres a page that fits and otherwise starts it at the gap, then shifts it by the scroll
    // value.
    const int left = std::max(kPageGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    return QRect(QPoint(left, m_pageTops[a_page] - verticalScrollBar()->value()), size);
}

void PdfPagesView::relayout()
{
    const double s = scale();
    // The same inputs give exactly the same double, so a resize that changes only the height keeps
    // the rendered images.
    if (s != m_cachedScale) {
        m_images.clear();
        m_cachedScale = s;
    }
    m_pageTops.clear();
    int y = kPageGap;
    int widest = 0;
    for (const QSizeF& size : m_pageSizes) {
        m_pageTops.push_back(y);
        // Truncates as pageRect does, so tops and drawn heights agree.
        y += int(size.height() * s) + kPageGap;
        widest = std::max(widest, int(size.width() * s));
    }
    verticalScrollBar()->setPageStep(viewport()->height());
    // setRange may clamp the current value and so move the view, which is why callers save the
    // position before relayout and restore it afterwards.
    verticalScrollBar()->setRange(0, std::max(0, y - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, widest + 2 * kPageGap - viewport()->width()));
}

// Returns a reference into m_images, so it must be used before the cache changes.
const QImage& PdfPagesView::pageImage(int a_page)
{
    auto found = m_images.find(a_page);
    if (found != m_images.end())
        return *found;
    QImage image;
    std::unique_ptr<Poppler::Page> page(m_document ? m_document->page(a_page) : nullptr);
    if (page) {
        // Page sizes are in points, 72 to the inch. A scale of 1.5 on a display with ratio 2
        // renders at 216 dpi; tagging the image with the ratio makes it draw at its logical size.
        const double dpi = 72.0 * scale() * devicePixelRatioF();
        image = page->renderToImage(dpi, dpi);
        image.setDevicePixelRatio(devicePixelRatioF());
    }
    // A failed render is stored too, as a null image, so it is not tried again at each paint while
    // it stays cached.
    return *m_images.insert(a_page, image);
}

void PdfPagesView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect visible = viewport()->rect();
    for (int i = 0; i < m_pageSizes.size(); ++i) {
        const QRect rect = pageRect(i);
        if (!rect.intersects(visible))
            continue;
        // Gives the page its white ground, which is also what remains when there is no image.
        painter.fillRect(rect, Qt::white);
        const QImage& image = pageImage(i);
        if (!image.isNull())
            painter.drawImage(rect.topLeft(), image);
    }
    // Keep the cache to the pages near the view.
    for (auto it = m_images.begin(); it != m_images.end();) {
        // Pages within one viewport height above or below stay cached. erase returns the next
        // iterator, so the loop can go on.
        if (pageRect(it.key()).intersects(visible.adjusted(0, -visible.height(), 0, visible.height())))
            ++it;
        else
            it = m_images.erase(it);
    }
}

void PdfPagesView::resizeEvent(QResizeEvent* event)
{
    const QPair<int, double> old = position();
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    scrollToPosition(old.first, old.second);
}

void PdfPagesView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(event->angleDelta().y() > 0 ? m_zoom * kZoomStep : m_zoom / kZoomStep);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PdfPagesView::keyPressEvent(QKeyEvent* event)
{
    // The extra key test accepts a plain plus without the platform's zoom modifier; minus works
    // the same way below.
    if (event->matches(QKeySequence::ZoomIn) || event->key() == Qt::Key_Plus) {
        setZoom(m_zoom * kZoomStep);
    } else if (event->matches(QKeySequence::ZoomOut) || event->key() == Qt::Key_Minus) {
        setZoom(m_zoom / kZoomStep);
    } else if (event->key() == Qt::Key_Home) {
        verticalScrollBar()->setValue(0);
    } else if (event->key() == Qt::Key_End) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else if (event->key() == Qt::Key_Space) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        // Leaves before accept(), so the base class decides the fate of keys not handled here.
        return;
    }
    event->accept();
}

// pageRect reads the scroll bars at paint time, so a full repaint is enough to show the new
// position.
void PdfPagesView::scrollContentsBy(int, int) { viewport()->update(); }

MacWebView::MacWebView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_pdf = new PdfPagesView(m_stack);
    m_page = new QTextBrowser(m_stack);
    m_page->setOpenExternalLinks(true);
    m_stack->addWidget(m_pdf);
    m_stack->addWidget(m_page);
    layout->addWidget(m_stack);
    m_network = new QNetworkAccessManager(this);
}

MacWebView::~MacWebView() = default;

bool MacWebView::showsPdf() const { return m_stack->currentWidget() == m_pdf; }

int MacWebView::pageCount() const { return m_pdf->pageCount(); }

void MacWebView::setUrl(const QUrl& url)
{
    m_url = url;
    // Raising the number makes any queued load or running download outdated.
    const quint64 generation = ++m_generation;
    // Loading waits for the event loop, so several calls in a row load only the last address, and
    // loadFinished is not emitted from within setUrl.
    QTimer::singleShot(0, this, [this, generation] { load(generation); });
}

void MacWebView::setFile(const QString&) {}

void MacWebView::runJavaScript(const QString&) {}

void MacWebView::changeEvent(QEvent* event)
{
    // The native view this stands in for ignores the widget's enabled state:
    // the preview stays scrollable even though the form disables it.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && !m_reenabling) {
        // setEnabled can deliver another EnabledChange before it returns; the flag keeps that
        // inner event from starting a second round.
        m_reenabling = true;
        setEnabled(true);
        m_reenabling = false;
    }
    QWidget::changeEvent(event);
}

void MacWebView::load(quint64 generation)
{
    if (generation != m_generation)
        return;
    if (!m_url.isLocalFile()) {
        loadRemotePage(generation);
        return;
    }
    const QString path = m_url.toLocalFile();
    if (isPdfFile(path))
        loadPdf(path);
    else
        loadLocalPage(path);
}

void MacWebView::loadPdf(const QString& path)
{
    // The preview rewrites its file in place, so read it afresh each time.
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // The document is parsed from bytes in memory, so pages rendered later do not depend on the
    // file's current content.
    std::unique_ptr<Poppler::Document> document(data.isEmpty() ? nullptr : Poppler::Document::loadFromData(data));
    const bool ok = document && !document->isLocked();
    // On failure, a locked document included, the view keeps its previous pages and path, and only
    // the signal reports it.
    if (ok) {
        // Reloading the same path keeps the reading position; another path starts at the top.
        const bool samePage = m_pdf->property("sourcePath").toString() == path;
        m_pdf->setProperty("sourcePath", path);
        m_pdf->setDocument(std::move(document), samePage);
    }
    m_stack->setCurrentWidget(m_pdf);
    emit loadFinished(ok);
}

void MacWebView::loadLocalPage(const QString& path)
{
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly);
    const QString text = ok ? QString::fromUtf8(file.readAll()) : tr("Cannot open %1").arg(path);
    // Set before the content, so relative links and images resolve against the file's own address.
    m_page->document()->setBaseUrl(m_url);
    if (QFileInfo(path).suffix().startsWith(QLatin1String("htm"), Qt::CaseInsensitive))
        m_page->setHtml(text);
    else
        m_page->setPlainText(text);
    m_stack->setCurrentWidget(m_page);
    emit loadFinished(ok);
}

void MacWebView::loadRemotePage(quint64 generation)
{
    QNetworkReply* reply = m_network->get(QNetworkRequest(m_url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        // Placed before the early return so that an outdated reply is freed too. Deletion waits
        // for the event loop, so the reply stays usable below.
        reply->deleteLater();
        if (generation != m_generation)
            return;
        const bool ok = reply->error() == QNetworkReply::NoError;
        // After a redirect this differs from m_url, and relative links must resolve against the
        // final address.
        m_page->document()->setBaseUrl(reply->url());
        if (ok)
            m_page->setHtml(QString::fromUtf8(reply->readAll()));
        else
            m_page->setPlainText(tr("Cannot load %1: %2").arg(m_url.toString(), reply->errorString()));
        m_stack->setCurrentWidget(m_page);
        emit loadFinished(ok);
    });
}
