/*
 * Runs the check, download and install steps of the update dialog against canned server answers
 * and reads the outcome from the widgets. A test first fills the server's answer table, then
 * clicks, then waits for the step's label to empty; the server's request list shows what was
 * really sent. Some tests enable a button by hand to reach a step without the one before it, or to
 * prove that a failure disables it again.
 */
#include "UpdatesFixture.h"

#include "UpdateRecord.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {
LocalHttpsServer::Answer answer(const QByteArray& a_status, const QByteArray& a_body,
                                const QByteArray& a_headers = QByteArray())
{
    LocalHttpsServer::Answer made;
    made.status = a_status;
    made.body = a_body;
    made.extraHeaders = a_headers;
    return made;
}

TEST_F(UpdatesTest, ARecordShowsItsVersionOffersTheDownloadAndIsPrinted)
{
    serveRecord("2.1.0," + m_server->base().toUtf8() + "/download/app.bin\n");
    // The check prints the record to standard output, so the capture has to surround the whole
    // step, including the wait for the reply.
    testing::internal::CaptureStdout();
    check();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(form().checkReady->text(), QStringLiteral("Latest version available:"));
    EXPECT_EQ(form().checkedVersion->text(), QStringLiteral("2.1.0"));
    EXPECT_EQ(form().checkProgressBar->value(), 100);
    EXPECT_TRUE(form().checkReady->isEnabled());
    EXPECT_TRUE(form().checkedVersion->isEnabled());
    EXPECT_TRUE(form().downloadButton->isEnabled());
    // The body ended in a line break, yet only one follows the address here: the record is trimmed
    // before it is printed.
    EXPECT_EQ(printed, "latest ver:  2.1.0\nlatest url:  " + m_server->base().toStdString() + "/download/app.bin\n");
}

struct FailureCase {
    const char* name;
    LocalHttpsServer::Answer answer;
};

// The test framework finds this overload by the argument's type and shows the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const FailureCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

// The first two bodies hold a usable record, so only the status can make them fail. In
// RecordTooLarge the text before the filler is 16 bytes long, which puts the body 16 bytes over
// the limit.
const FailureCase s_failures[] = {
    {"NotFound", answer("404 Not Found", "2.1.0,https://x/y")},
    {"StatusOtherThan200", answer("203 Non-Authoritative Information", "2.1.0,https://x/y")},
    {"RedirectLeavingHttps", answer("302 Found", "", "Location: http://127.0.0.1:9/Tarnivelle/updates/latest\r\n")},
    {"RecordTooLarge", answer("200 OK", "2.1.0,https://x/" + QByteArray(int(MaxUpdateRecordSize), 'y'))},
    {"EmptyBody", answer("200 OK", "")},
    {"NoComma", answer("200 OK", "2.1.0")},
    {"OnlyCommaAtTheEnd", answer("200 OK", "2.1.0,")},
};

class UpdateCheckFailures : public UpdatesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateCheckFailures, EndWithTheErrorAndNoDownload)
{
    serve("/Tarnivelle/updates/latest", GetParam().answer);
    testing::internal::CaptureStdout();
    check();
    // A failed check prints nothing, not even part of a record.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(form().checkReady->text(), QStringLiteral("Error checking for updates."));
    EXPECT_EQ(form().checkProgressBar->value(), 0);
    EXPECT_EQ(form().checkedVersion->text(), QString());
    EXPECT_FALSE(form().downloadButton->isEnabled());
    // Exactly one request means that a failure is not retried.
    EXPECT_EQ(requestsFor(QStringLiteral("/Tarnivelle/updates/latest")).size(), 1);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, UpdateCheckFailures, ::testing::ValuesIn(s_failures),
                         [](const ::testing::TestParamInfo<FailureCase>& a_info) { return a_info.param.name; });

TEST_F(UpdatesTest, ARedirectWithinHttpsIsFollowed)
{
    // The target is absolute and stays on the same HTTPS server, in contrast to the redirect among
    // the failures, which leads to plain http.
    serve("/Tarnivelle/updates/latest",
          answer("301 Moved Permanently", "", "Location: " + m_server->base().toUtf8() + "/moved\r\n"));
    serve("/moved", answer("200 OK", "2.2.0,https://x/y"));
    check();
    EXPECT_EQ(form().checkedVersion->text(), QStringLiteral("2.2.0"));
    EXPECT_TRUE(form().downloadButton->isEnabled());
}

TEST_F(UpdatesTest, AServerThatNeverAnswersTimesOut)
{
    // Must stay well below the 5000 ms that check() waits, or the helper would give up before the
    // transfer does.
    setUpdateTransferTimeout(300);
    LocalHttpsServer::Answer silent;
    silent.silent = true;
    serve("/Tarnivelle/updates/latest", silent);
    check();
    EXPECT_EQ(form().checkReady->text(), QStringLiteral("Error checking for updates."));
}

TEST_F(UpdatesTest, NoServerEndsTheCheckWithTheError)
{
    // The address is read before the server goes, since it holds the port. With the server gone
    // nothing listens there and the connection fails.
    const QString base = m_server->base();
    m_server.reset();
    setWebServer(base);
    check();
    EXPECT_EQ(form().checkReady->text(), QStringLiteral("Error checking for updates."));
    EXPECT_EQ(form().checkProgressBar->value(), 0);
}

TEST_F(UpdatesTest, AWebServerOtherThanHttpsWithAHostIsRefusedWithoutARequest)
{
    const QString port = QString::number(m_server->serverPort());
    // The first two have a host but the wrong scheme, the third has no scheme, and the last two
    // are https without a host.
    const QString addresses[] = {QStringLiteral("http://127.0.0.1:") + port, QStringLiteral("ftp://127.0.0.1:") + port,
                                 QStringLiteral("127.0.0.1:") + port, QStringLiteral("https://"),
                                 QStringLiteral("https:///")};
    for (const QString& address : addresses) {
        setWebServer(address);
        // Refused before any request: the step ends within the click, with
        // no reply to wait for.
        form().checkButton->click();
        EXPECT_EQ(form().checkLabel->text(), QString()) << address.toStdString();
        EXPECT_EQ(form().checkReady->text(), QStringLiteral("Error checking for updates.")) << address.toStdString();
        EXPECT_FALSE(form().downloadButton->isEnabled());
    }
    // Gives the event loop time to deliver a request sent by mistake; without it the list could be
    // empty merely because nothing had arrived yet.
    QTest::qWait(50);
    EXPECT_TRUE(requestsFor(QStringLiteral("/updates/")).isEmpty());
}

TEST_F(UpdatesTest, AClickWhileACheckRunsSendsNoSecondRequest)
{
    LocalHttpsServer::Answer silent;
    silent.silent = true;
    serve("/Tarnivelle/updates/latest", silent);
    form().checkButton->click();
    // Waits until the server has seen the first request, so that the second click surely falls
    // into a running check.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !requestsFor(QStringLiteral("/updates/")).isEmpty(); }, 5000));
    // A marker value: if the second click started the row afresh, the bar would not be expected to
    // stay at 40.
    form().checkProgressBar->setValue(40);
    form().checkButton->click();
    QTest::qWait(50);
    EXPECT_EQ(requestsFor(QStringLiteral("/updates/")).size(), 1);
    EXPECT_EQ(form().checkProgressBar->value(), 40);
}

TEST_F(UpdatesTest, TheVersionIsShownAsPlainText)
{
    serveRecord("<b>2.1.0</b><img src=x>,https://x/y");
    check();
    // With automatic text format a label would render the tags as markup; the version comes from
    // the server and has to appear literally, in both rows.
    EXPECT_EQ(form().checkedVersion->textFormat(), Qt::PlainText);
    EXPECT_EQ(form().checkedVersion->text(), QStringLiteral("<b>2.1.0</b><img src=x>"));
    EXPECT_EQ(form().downloadedVersion->textFormat(), Qt::PlainText);
}

TEST_F(UpdatesTest, AFailedCheckAfterASuccessfulOneKeepsTheRecord)
{
    serveRecord("2.1.0," + m_server->base().toUtf8() + "/download/app.bin");
    serve("/download/app.bin", answer("200 OK", "bytes"));
    check();
    // Replaces the earlier answer for the same path, so the second check fails while the download
    // path still works.
    serve("/Tarnivelle/updates/latest", answer("500 Internal Server Error", ""));
    check();
    EXPECT_FALSE(form().downloadButton->isEnabled());
    EXPECT_EQ(form().checkedVersion->text(), QString());
    // The failed check disabled the button. Enabling it by hand lets the download show which
    // record is still held: the 2.1.0 from the first check.
    form().downloadButton->setEnabled(true);
    download();
    EXPECT_EQ(form().downloadedVersion->text(), QStringLiteral("2.1.0"));
    EXPECT_EQ(requestsFor(QStringLiteral("/download/app.bin")).size(), 1);
}

TEST_F(UpdatesTest, TheDownloadFetchesTheTrimmedAddressAndOffersTheInstall)
{
    // The blank after the comma and the CR LF at the end must both be gone from the requested
    // path, which is compared exactly below.
    serveRecord("2.1.0, " + m_server->base().toUtf8() + "/download/app.bin\r\n");
    serve("/download/app.bin", answer("200 OK", QByteArray(256 * 1024, 'u')));
    check();
    download();
    EXPECT_EQ(m_server->requests.filter(QStringLiteral("/download/")), QStringList{"/download/app.bin"});
    EXPECT_EQ(form().downloadReady->text(), QStringLiteral("Version ready to install:"));
    EXPECT_EQ(form().downloadedVersion->text(), QStringLiteral("2.1.0"));
    EXPECT_EQ(form().downloadProgressBar->value(), 100);
    EXPECT_TRUE(form().installButton->isEnabled());
}

TEST_F(UpdatesTest, AFailedDownloadDisablesTheInstall)
{
    // No answer is set for this path, so the server replies with 404.
    serveRecord("2.1.0," + m_server->base().toUtf8() + "/download/missing.bin");
    check();
    // Enabled beforehand, so that finding it disabled at the end is the work of the failed
    // download and not its initial state.
    form().installButton->setEnabled(true);
    download();
    EXPECT_EQ(form().downloadReady->text(), QStringLiteral("Error downloading update."));
    EXPECT_EQ(form().downloadProgressBar->value(), 0);
    EXPECT_EQ(form().downloadedVersion->text(), QString());
    EXPECT_FALSE(form().installButton->isEnabled());
}

TEST_F(UpdatesTest, ADownloadAddressOtherThanHttpsIsRefusedWithoutARequest)
{
    // The last entry makes the body "2.1.0, ,x": the piece between the commas is trimmed to an
    // empty address. The check still accepts such a record, and it is the download that refuses
    // it.
    for (const QByteArray& address : {QByteArray("http://127.0.0.1:%1/download/app.bin"),
                                      QByteArray("file:///bin/sh"), QByteArray(" ,x")}) {
        // Only the first address has a %1 for the port; the other two come through arg()
        // unchanged.
        serveRecord("2.1.0," + QString::fromUtf8(address).arg(m_server->serverPort()).toUtf8());
        check();
        ASSERT_TRUE(form().downloadButton->isEnabled());
        download();
        EXPECT_EQ(form().downloadReady->text(), QStringLiteral("Error downloading update.")) << address.constData();
        EXPECT_FALSE(form().installButton->isEnabled());
    }
    EXPECT_TRUE(requestsFor(QStringLiteral("/download/")).isEmpty());
}

TEST_F(UpdatesTest, RowsKeepTheirStateAndRepliesUpdateThemWhileTheDialogIsClosed)
{
    serveRecord("2.1.0,https://x/y");
    QDialog& dialog = m_context->checkUpdatesDialog;
    // exec() blocks in its own event loop, so the click is queued beforehand and runs inside it.
    // Click and reject share one callback, hence the reply can only be handled after the dialog
    // was told to close.
    QTimer::singleShot(0, &dialog, [this, &dialog] {
        form().checkButton->click();
        dialog.reject();
    });
    dialog.exec();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form().checkLabel->text().isEmpty(); }, 5000));
    EXPECT_EQ(form().checkedVersion->text(), QStringLiteral("2.1.0"));
    QString shown;
    // Reads the label while the dialog is open again, which shows that reopening does not reset
    // the row.
    QTimer::singleShot(0, &dialog, [this, &dialog, &shown] {
        shown = form().checkedVersion->text();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(shown, QStringLiteral("2.1.0"));
    EXPECT_TRUE(form().downloadButton->isEnabled());
}

TEST_F(UpdatesTest, InstallStepEndsAfterItsDelay)
{
    form().installButton->setEnabled(true);
    form().installButton->click();
    EXPECT_TRUE(form().installLabel->isEnabled());
    EXPECT_EQ(form().installLabel->text(), QStringLiteral("Installing..."));
    EXPECT_EQ(form().installProgressBar->value(), 0);
    QTest::qWait(100);
    // Clicks again while the first step is still running, so two steps overlap.
    form().installButton->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form().restartButton->isEnabled(); }, 3000));
    // The second click's step ends too, with the same state.
    QTest::qWait(250);
    EXPECT_EQ(form().installLabel->text(), QString());
    EXPECT_EQ(form().downloadReady->text(), QStringLiteral("Version installed:"));
    EXPECT_EQ(form().installProgressBar->value(), 100);
}

struct ProgressCase {
    bool check;
    qint64 received;
    qint64 total;
    int expected; // 40 is the value set before
};

TEST_F(UpdatesTest, ProgressValues)
{
    // The check bar fits 25 + 75 * received / total, cut to a whole number: 500 of 1000 gives
    // 62.5, so 62. The download bar uses the full range: 1 of 3 gives 33. Without a positive total
    // the bar keeps its 40, except that a check with 0 received and total -1 goes to 25.
    const ProgressCase cases[] = {
        {true, 500, 1000, 62}, {true, 0, 1000, 25},  {true, 1000, 1000, 100}, {true, 7, 0, 40},
        {true, 10, -1, 40},    {true, 0, -1, 25},    {false, 1, 3, 33},       {false, 3, 3, 100},
        {false, 7, 0, 40},     {false, 10, -1, 40},  {false, 0, 5, 0},
    };
    for (const ProgressCase& c : cases) {
        QProgressBar* bar = c.check ? form().checkProgressBar : form().downloadProgressBar;
        // Set anew for each case, so a call that leaves the bar alone can be told from one that
        // sets it.
        bar->setValue(40);
        if (c.check)
            m_window->checkProgress(c.received, c.total);
        else
            m_window->downloadProgress(c.received, c.total);
        EXPECT_EQ(bar->value(), c.expected) << (c.check ? "check " : "download ") << c.received << "/" << c.total;
    }
}
} // namespace
