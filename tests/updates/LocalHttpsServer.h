#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

class QSslSocket;

// A self-signed certificate for 127.0.0.1, made with the openssl tool.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    // Empty when it was made; otherwise what went wrong.
    QString error;
};
TestCertificate makeTestCertificate();

// Makes the certificate the only one trusted by new TLS connections for as
// long as the object lives.
class TrustOnly {
public:
    explicit TrustOnly(const QSslCertificate& a_certificate);
    ~TrustOnly();
    TrustOnly(const TrustOnly&) = delete;
    TrustOnly& operator=(const TrustOnly&) = delete;

private:
    QSslConfiguration m_saved;
};

// An HTTPS server on the loopback interface that answers each path from a
// table; unknown paths get 404. It runs on the test's own event loop.
class LocalHttpsServer : public QTcpServer {
public:
    struct Answer {
        QByteArray status = "200 OK";
        QByteArray body;
        QByteArray extraHeaders;  // each line ending in "\r\n"
        bool silent = false;      // reads the request and never answers
        bool unannounced = false; // no Content-Length; the body's end comes late, with the close
    };

    explicit LocalHttpsServer(const TestCertificate& a_certificate);

    // "https://127.0.0.1:<port>"
    QString base() const;
    void answer(const QByteArray& a_path, const Answer& a_answer) { m_answers[a_path] = a_answer; }
    // The paths asked for, in order.
    QStringList requests;

protected:
    void incomingConnection(qintptr a_descriptor) override;

private:
    void serve(QSslSocket* a_socket);

    TestCertificate m_certificate;
    QHash<QByteArray, Answer> m_answers;
};
