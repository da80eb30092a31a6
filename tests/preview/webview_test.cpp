/*
 * Checks MacWebView, which shows a local PDF in a page view and a web page as text, loading either
 * from a URL. The PDFs are written on the spot with libharu, and the web page comes from a small
 * server inside the test. Loads finish later, through the event loop, and report through
 * loadFinished, so the tests watch that signal before they look at the view.
 */
#include "WebView.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <hpdf.h>

namespace {
// Writes blank pages. The ASSERTs leave only this function, so a caller goes on after a failure
// here.
void writePdf(const QString& a_path, int a_pages)
{
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    ASSERT_NE(pdf, nullptr);
    for (int i = 0; i < a_pages; ++i)
        HPDF_AddPage(pdf);
    ASSERT_EQ(HPDF_SaveToFile(pdf, a_path.toUtf8().constData()), HPDF_OK);
    HPDF_Free(pdf);
}

class WebViewTest : public ::testing::Test {
protected:
    // Declared before the view, so the folder is removed only after the view is destroyed.
    QTemporaryDir dir;
    MacWebView view;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        view.resize(400, 600);
        view.show();
    }
    QString path(const char* a_name) const { return dir.filePath(QString::fromLatin1(a_name)); }
    bool loadAndWait(const QUrl& a_url)
    {
        QSignalSpy spy(&view, &MacWebView::loadFinished);
        view.setUrl(a_url);
        // wait() returns true only for a signal that comes after it starts, so a load that
        // finished inside setUrl would count as a failure, as would a second signal or a false
        // result.
        return spy.wait(5000) && spy.count() == 1 && spy.at(0).at(0).toBool();
    }
};
} // namespace

TEST_F(WebViewTest, ShowsLocalPdfPageByPage)
{
    writePdf(path("a.pdf"), 3);
    ASSERT_TRUE(loadAndWait(QUrl::fromLocalFile(path("a.pdf"))));
    EXPECT_TRUE(view.showsPdf());
    EXPECT_EQ(view.pageCount(), 3);
    EXPECT_FALSE(view.pdfView()->viewport()->grab().isNull());
}

TEST_F(WebViewTest, RereadsTheFileAndKeepsThePositionOnReload)
{
    writePdf(path("a.pdf"), 4);
    ASSERT_TRUE(loadAndWait(QUrl::fromLocalFile(path("a.pdf"))));
    QScrollBar* bar = view.pdfView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const QPair<int, double> before = view.pdfView()->position();

    writePdf(path("a.pdf"), 5); // rewritten in place, as the preview does
    ASSERT_TRUE(loadAndWait(QUrl::fromLocalFile(path("a.pdf"))));
    EXPECT_EQ(view.pageCount(), 5);
    // The added page changes the scroll bar's range, so the page and the place within it are
    // compared, not the bar's value.
    EXPECT_EQ(view.pdfView()->position().first, before.first);
    EXPECT_NEAR(view.pdfView()->position().second, before.second, 0.02);

    writePdf(path("b.pdf"), 5); // another file starts at the top
    ASSERT_TRUE(loadAndWait(QUrl::fromLocalFile(path("b.pdf"))));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(WebViewTest, LaterCallWins)
{
    writePdf(path("two.pdf"), 2);
    writePdf(path("six.pdf"), 6);
    QSignalSpy spy(&view, &MacWebView::loadFinished);
    view.setUrl(QUrl::fromLocalFile(path("two.pdf")));
    view.setUrl(QUrl::fromLocalFile(path("six.pdf")));
    ASSERT_TRUE(spy.wait(5000));
    // A late signal from the first load would arrive in this time.
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(view.pageCount(), 6);
}

TEST_F(WebViewTest, ScrollsAndZoomsWhenTheFormDisablesIt)
{
    writePdf(path("a.pdf"), 4);
    // Qt widgets drop wheel events while disabled, so the view must handle them in a way of its
    // own.
    view.setEnabled(false);
    ASSERT_TRUE(loadAndWait(QUrl::fromLocalFile(path("a.pdf"))));
    QWidget* viewport = view.pdfView()->viewport();
    // 120 is one notch of a common wheel, in eighths of a degree; the negative sign scrolls down.
    // With Ctrl held, a notch the other way zooms in.
    QWheelEvent down(QPointF(10, 10), viewport->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_GT(view.pdfView()->verticalScrollBar()->value(), 0);

    QWheelEvent zoomIn(QPointF(10, 10), viewport->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &zoomIn);
    EXPECT_GT(view.pdfView()->zoom(), 1.0);
}

TEST_F(WebViewTest, UnreadablePdfReportsFailure)
{
    QSignalSpy spy(&view, &MacWebView::loadFinished);
    view.setUrl(QUrl::fromLocalFile(path("missing.pdf")));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_FALSE(spy.at(0).at(0).toBool());
}

TEST_F(WebViewTest, ShowsWebPagesAsText)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            const QByteArray body = "<html><body><h1>Docs</h1><p>Hello page</p></body></html>";
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes only after the reply has been written out. The server's handlers run in the
            // event loop that loadAndWait turns.
            socket->disconnectFromHost();
        });
    });
    const QUrl url(QString("http://127.0.0.1:%1/app_docs.html").arg(server.serverPort()));
    ASSERT_TRUE(loadAndWait(url));
    EXPECT_FALSE(view.showsPdf());
    EXPECT_TRUE(view.pageView()->toPlainText().contains("Hello page"));
}

TEST_F(WebViewTest, FileAndScriptCallsDoNothing)
{
    QSignalSpy spy(&view, &MacWebView::loadFinished);
    // a.pdf is never written here, yet no failure is reported either: the call starts no load.
    view.setFile(path("a.pdf"));
    view.runJavaScript("alert(1)");
    QTest::qWait(20);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(view.url().isEmpty());
}
