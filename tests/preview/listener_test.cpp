/*
 * Tests the small HTTP listener that MdiWindow opens for its PDF preview: first the reply text
 * alone, through previewReply, then real connections on a loopback port. The window and its
 * listener live in the test's thread, so askFromThread runs its client in a second thread while
 * this one turns the event loop. The port travels through an environment variable, which has to be
 * set before the window is built.
 */
#include "MdiWindow.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {
struct ReplyCase {
    const char* request;
    bool pdf;
};

// The method must be in capitals, while pdf may be in either case and may stand on the next line.
// GETpdf shows that the two words run together are not enough.
const ReplyCase kReplyCases[] = {
    {"GET /preview.pdf HTTP/1.0\r\n\r\n", true},
    {"GET /PDF", true},
    {"GET\r\n/Report.Pdf", true},
    {"get /preview.pdf HTTP/1.0\r\n\r\n", false},
    {"POST /preview.pdf HTTP/1.0\r\n\r\n", false},
    {"GET /index.html HTTP/1.0\r\n\r\n", false},
    {"GETpdf", false},
    {"", false},
};

// A free loopback port, found by letting the system pick one.
quint16 freePort()
{
    QTcpServer probe;
    // The probe closes on return, which frees the number for the window to take. A failed listen
    // gives 0, which SetUp refuses.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Talks to the listener from another thread, as an outside client would.
QByteArray askFromThread(quint16 a_port, const QByteArray& a_request)
{
    QByteArray reply;
    std::atomic<bool> done{false};
    std::thread client([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, a_port);
        if (socket.waitForConnected(5000)) {
            if (!a_request.isEmpty()) {
                socket.write(a_request);
                socket.waitForBytesWritten(5000);
            }
            // Reads until the listener closes the connection or stays silent for 5 s; the readAll
            // after the loop picks up bytes that came in together with the close.
            while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
                reply += socket.readAll();
            reply += socket.readAll();
        }
        done = true;
    });
    // qWaitFor keeps this thread's event loop turning, without which the listener could not accept
    // or answer. Joining straight away would block it until the client's waits ran out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    client.join();
    return reply;
}

class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = freePort();
        ASSERT_NE(m_port, 0);
        qputenv("TARNIVELLE_LISTENER_PORT", QByteArray::number(m_port));
        m_window.reset(new MdiWindow);
    }
    void TearDown() override
    {
        m_window.reset();
        qputenv("TARNIVELLE_LISTENER_PORT", "0");
    }
    quint16 m_port = 0;
    std::unique_ptr<MdiWindow> m_window;
};
} // namespace

TEST(ListenerReply, PdfRequestsGetThePreviewBytes)
{
    for (const ReplyCase& c : kReplyCases) {
        SCOPED_TRACE(c.request);
        const QByteArray reply = MdiWindow::previewReply(c.request, QByteArray());
        if (c.pdf)
            EXPECT_EQ(reply, QByteArray("HTTP/1.0 200 Ok\r\nContent-Type: application/pdf; charset=\"utf-8\"\r\n"
                                        "Content-Length: 0\r\n\r\n"));
        else
            EXPECT_EQ(reply, QByteArray("HTTP/1.0 404 Ok\r\nContent-Length: 0\r\n\r\n"));
    }
    EXPECT_TRUE(MdiWindow::previewReply("GET /a.pdf", "%PDF-1.6").endsWith("Content-Length: 8\r\n\r\n%PDF-1.6"));
}

TEST_F(ListenerTest, AnswersAClientAndClosesTheConnection)
{
    const QByteArray reply = askFromThread(m_port, "GET /preview.pdf HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(reply.startsWith("HTTP/1.0 200 Ok\r\n")) << reply.constData();
    EXPECT_TRUE(askFromThread(m_port, "GET /index.html HTTP/1.0\r\n\r\n").startsWith("HTTP/1.0 404 Ok\r\n"));
}

TEST_F(ListenerTest, SilentClientDoesNotHoldUpTheEditorOrOthers)
{
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, m_port);
    ASSERT_TRUE(silent.waitForConnected(5000));
    QTest::qWait(50); // the listener has taken the connection

    QElapsedTimer clock;
    clock.start();
    bool timerRan = false;
    // Fires only if the event loop gets a turn, so it shows that the silent connection does not
    // block the window's thread.
    QTimer::singleShot(10, [&] { timerRan = true; });
    const QByteArray reply = askFromThread(m_port, "GET /x.pdf HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(reply.startsWith("HTTP/1.0 200 Ok\r\n"));
    EXPECT_TRUE(timerRan);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(ListenerTest, OversizedRequestIsCappedAndStillAnswered)
{
    const QByteArray request = "GET /x.pdf HTTP/1.0\r\nX-Fill: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n";
    EXPECT_TRUE(askFromThread(m_port, request).startsWith("HTTP/1.0 200 Ok\r\n"));
}

TEST_F(ListenerTest, ClientThatClosesWithoutSendingLeavesTheListenerWorking)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.disconnectFromHost();
    QTest::qWait(50);
    EXPECT_TRUE(askFromThread(m_port, "GET /y.pdf").startsWith("HTTP/1.0 200 Ok"));
}

TEST(ListenerDeathTest, TakenPortEndsTheStart)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    qputenv("TARNIVELLE_LISTENER_PORT", QByteArray::number(squatter.serverPort()));
    // The window is built in a child process, whose end and error output are checked; this process
    // keeps the port taken and lives on.
    EXPECT_DEATH({ MdiWindow window; }, "Failed to open web socket server.");
    qputenv("TARNIVELLE_LISTENER_PORT", "0");
}
