#pragma once

#include "LocalHttpsServer.h"
#include "MainWindowFixture.h"

#include <memory>

// The main window with the web server setting pointing at a local HTTPS
// server whose certificate only this test trusts.
class UpdatesTest : public MainWindowTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    void setWebServer(const QString& a_address);
    // The record at the update endpoint, answered with status 200.
    void serveRecord(const QByteArray& a_body);
    void serve(const QByteArray& a_path, const LocalHttpsServer::Answer& a_answer);
    // Clicks Check (or Download) and waits for the step to end.
    void check();
    void download();
    Ui_CheckUpdates& form() { return m_context->uiCheckUpdates; }
    QStringList requestsFor(const QString& a_path) const;

    static TestCertificate* s_certificate;
    std::unique_ptr<TrustOnly> m_trust;
    std::unique_ptr<LocalHttpsServer> m_server;
};
