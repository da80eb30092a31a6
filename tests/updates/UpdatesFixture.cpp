/*
 * Points the web server setting at an HTTPS server run by the test itself and drives the update
 * dialog through its buttons. One certificate is made per suite; trust, server and window are
 * built for each test in that order, and the window goes first on the way out. The helpers share
 * the server's answer table and request list.
 */
#include "UpdatesFixture.h"

#include "UpdateRecord.h"

#include <QSettings>
#include <QSslSocket>
#include <QTest>

TestCertificate* UpdatesTest::s_certificate = nullptr;

void UpdatesTest::SetUpTestSuite()
{
    s_certificate = new TestCertificate(makeTestCertificate());
}

void UpdatesTest::TearDownTestSuite()
{
    delete s_certificate;
    s_certificate = nullptr;
}

void UpdatesTest::SetUp()
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    ASSERT_TRUE(s_certificate->error.isEmpty()) << s_certificate->error.toStdString();
    m_trust.reset(new TrustOnly(s_certificate->certificate));
    m_server.reset(new LocalHttpsServer(*s_certificate));
    ASSERT_TRUE(m_server->isListening());
    MainWindowTest::SetUp();
    setWebServer(m_server->base());
}

void UpdatesTest::TearDown()
{
    MainWindowTest::TearDown();
    // Undoes a shorter timeout set by a test, so that it does not reach the next one.
    setUpdateTransferTimeout(30000);
    m_server.reset();
    m_trust.reset();
}

void UpdatesTest::setWebServer(const QString& a_address)
{
    QSettings(QStringLiteral("Klevonaris"), QStringLiteral("Tarnivelle"))
        .setValue(QStringLiteral("webServerAddress"), a_address);
}

void UpdatesTest::serveRecord(const QByteArray& a_body)
{
    LocalHttpsServer::Answer answer;
    answer.body = a_body;
    serve("/Tarnivelle/updates/latest", answer);
}

void UpdatesTest::serve(const QByteArray& a_path, const LocalHttpsServer::Answer& a_answer)
{
    m_server->answer(a_path, a_answer);
}

void UpdatesTest::check()
{
    form().checkButton->click();
    // The step clears its label when it ends; a refused check has done so within the click, and
    // the wait returns at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return form().checkLabel->text().isEmpty(); }, 5000));
}

void UpdatesTest::download()
{
    form().downloadButton->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return form().downloadLabel->text().isEmpty(); }, 5000));
}

QStringList UpdatesTest::requestsFor(const QString& a_path) const
{
    return m_server->requests.filter(a_path);
}
