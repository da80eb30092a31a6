/*
 * Answers HTTPS requests on the loopback address with prepared replies, using a throwaway
 * certificate made by the openssl program. The same certificate goes to the server and to
 * TrustOnly, which makes it the sole CA in Qt's default TLS settings while it lives. Each
 * connection is encrypted first; decrypted data then reaches serve(), which gathers the request
 * head, records its path and looks up the answer. Everything after listening runs on signals and a
 * timer, so an event loop has to be running.
 */
#include "LocalHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTimer>

namespace {
// A file that cannot be opened gives an empty array, which makeTestCertificate() then notices as a
// null certificate or key.
QByteArray readFile(const QString& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char s_requestBuffer[] = "requestBuffer";
// Without a length the client learns of the body's end only from the close.
// The last bytes come later, once the client reports progress again (it
// reports at most every 100 ms), so it sees the whole body while the reply
// still runs.
const int s_lateBytesMs = 150;
const int s_lateBytes = 16;
} // namespace

// Failure is reported through the error member. The key is written without a passphrase so that
// QSslKey can load it, and the IP entry in subjectAltName matches the host in base(). Both files
// are read into memory before the temporary folder goes.
TestCertificate makeTestCertificate()
{
    TestCertificate made;
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        made.error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return made;
    }
    made.certificate = QSslCertificate(readFile(dir.filePath("cert.pem")), QSsl::Pem);
    made.key = QSslKey(readFile(dir.filePath("key.pem")), QSsl::Ec, QSsl::Pem);
    if (made.certificate.isNull() || made.key.isNull())
        made.error = QStringLiteral("the certificate or its key cannot be read");
    return made;
}

// Changes a process-wide default, so it must exist before the client's sockets are created. Nested
// instances have to end in reverse order, as each puts back what it found.
TrustOnly::TrustOnly(const QSslCertificate& a_certificate)
    : m_saved(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration trusting = m_saved;
    trusting.setCaCertificates({a_certificate});
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustOnly::~TrustOnly()
{
    QSslConfiguration::setDefaultConfiguration(m_saved);
}

LocalHttpsServer::LocalHttpsServer(const TestCertificate& a_certificate)
    : m_certificate(a_certificate)
{
    // With no port given the system picks a free one, which base() reads back.
    listen(QHostAddress::LocalHost);
}

QString LocalHttpsServer::base() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

void LocalHttpsServer::incomingConnection(qintptr a_descriptor)
{
    QSslSocket* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(a_descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate.certificate);
    socket->setPrivateKey(m_certificate.key);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { serve(socket); });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

void LocalHttpsServer::serve(QSslSocket* a_socket)
{
    // A request may arrive in several pieces; they are kept in a property of the socket, so
    // connections do not mix, until the blank line ends the head.
    QByteArray request = a_socket->property(s_requestBuffer).toByteArray() + a_socket->readAll();
    a_socket->setProperty(s_requestBuffer, request);
    if (!request.contains("\r\n\r\n"))
        return;
    a_socket->setProperty(s_requestBuffer, QByteArray());
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // For "GET /a HTTP/1.1" this is "/a"; a line without a second word gives an empty path.
    const QByteArray path = words.value(1);
    requests << QString::fromLatin1(path);
    Answer answer;
    answer.status = "404 Not Found";
    answer = m_answers.value(path, answer);
    // The connection stays open without a reply, though the request is already recorded.
    if (answer.silent)
        return;
    if (!answer.unannounced) {
        a_socket->write("HTTP/1.1 " + answer.status + "\r\nContent-Length: " + QByteArray::number(answer.body.size())
                        + "\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n" + answer.body);
        a_socket->disconnectFromHost();
        return;
    }
    // A body of 100 bytes is sent as 84 and then 16; one of 16 or fewer comes entirely late.
    const int early = qMax(0, answer.body.size() - s_lateBytes);
    a_socket->write("HTTP/1.1 " + answer.status + "\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n"
                    + answer.body.left(early));
    const QByteArray late = answer.body.mid(early);
    // With the socket as context, the timer's call is dropped if the client disconnects and the
    // socket is deleted first.
    QTimer::singleShot(s_lateBytesMs, a_socket, [a_socket, late] {
        a_socket->write(late);
        a_socket->disconnectFromHost();
    });
}
