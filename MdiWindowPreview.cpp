// Export, the live preview and the loopback listener of the main window.
#include "MdiWindow.h"

#include "DocConvert.h"
#include "Folders.h"
#include "MdiChild.h"
#include "Prompts.h"
#include "Utilities.h"
#include "WebView.h"
#include "ui_MainWindow.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

namespace {
// Used when the environment names no usable port.
const quint16 kListenerPort = 12345;
const int kListenerWaitMs = 30000;
const qint64 kMaxRequestBytes = 8 * 1024;
const int kSettleMs = 500;

// Handed to DocConvert through an untyped pointer, so the compiler cannot compare this signature
// with the one the converter calls. It reports and returns; convertToPdf learns of a failure from
// the status of OutputPDF.
void error_handler(unsigned long a_errorNo, unsigned long a_detailNo, void*, int a_line, const char* a_file)
{
    std::fprintf(stderr, "MdiWindow, %s(%i): error %04lX: detail_no=%lu\n", a_file ? a_file : "", a_line, a_errorNo,
                 a_detailNo);
}

// Tests run many main windows at once; they move the listener off its port.
quint16 listenerPort()
{
    // ok stays false for an unset or non-numeric variable, and 70000 fails the range test, so
    // these fall back to 12345. A value of 0 passes and lets the system choose a free port.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("TARNIVELLE_LISTENER_PORT", &ok);
    return ok && port >= 0 && port <= 65535 ? quint16(port) : kListenerPort;
}
} // namespace

QByteArray MdiWindow::previewReply(const QByteArray& a_request, const QByteArray& a_body)
{
    static const QRegularExpression separators(QStringLiteral("[ \r\n][ \r\n]*"));
    // "GET /a.PDF HTTP/1.0" splits into "GET", "/a.PDF" and "HTTP/1.0", which sets both flags
    // below. The method has to match in case while "pdf" does not, and the path selects nothing:
    // there is one body to send.
    const QStringList tokens = QString::fromUtf8(a_request).split(separators);
    bool get = false;
    bool pdf = false;
    for (const QString& token : tokens) {
        get = get || token == QLatin1String("GET");
        pdf = pdf || token.contains(QLatin1String("pdf"), Qt::CaseInsensitive);
    }
    if (!get || !pdf)
        return QByteArrayLiteral("HTTP/1.0 404 Ok\r\nContent-Length: 0\r\n\r\n");
    return "HTTP/1.0 200 Ok\r\nContent-Type: application/pdf; charset=\"utf-8\"\r\nContent-Length: " +
           QByteArray::number(a_body.size()) + "\r\n\r\n" + a_body;
}

void MdiWindow::setupServer()
{
    previewServer = new QTcpServer();
    // Bound to the loopback address, so other machines cannot connect. qFatal ends the program
    // when the port cannot be taken, for example because another process holds it.
    if (!previewServer->listen(QHostAddress::LocalHost, listenerPort()))
        qFatal("Failed to open web socket server.");
    connect(previewServer, &QTcpServer::newConnection, this, &MdiWindow::handleRequest);
}

// Each connection is answered from its own signals, so a slow or silent
// client never holds up the editor.
void MdiWindow::handleRequest()
{
    // Several clients may be queued by the time this slot runs, so the queue is drained.
    while (previewServer->hasPendingConnections()) {
        QTcpSocket* socket = previewServer->nextPendingConnection();
        // The timer is a child of the socket and goes with it when disconnected triggers
        // deleteLater.
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        // Up to four triggers can run this: data, end of input, the timeout and the direct call
        // below. The "answered" property lets the first one reply and the rest only drain the
        // socket. A client that stays silent for 30 seconds is answered from an empty request,
        // which has no GET and so gets the 404.
        auto answer = [this, socket, timeout] {
            // Whatever comes after the first piece is read and dropped.
            const QByteArray request = socket->readAll();
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            timeout->stop();
            socket->write(previewReply(request.left(kMaxRequestBytes), previewData));
            socket->disconnectFromHost();
            // disconnectFromHost first waits for the reply to be sent, which a client that stops
            // reading could delay forever, so the socket is aborted after a further wait. With the
            // socket as context, the call is dropped if it is already gone.
            QTimer::singleShot(kListenerWaitMs, socket, [socket] { socket->abort(); });
        };
        connect(socket, &QTcpSocket::readyRead, socket, answer);
        connect(socket, &QTcpSocket::readChannelFinished, socket, answer);
        connect(timeout, &QTimer::timeout, socket, answer);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        timeout->start(kListenerWaitMs);
        // Bytes that arrived before the signals were connected may not raise readyRead again.
        if (socket->bytesAvailable() > 0)
            answer();
    }
}

QString MdiWindow::outputFileName()
{
    MdiChild* child = activeMdiChild();
    return child ? child->tmpFileName() : QString();
}

// The template chosen in the template panel; empty lays out without one.
QString MdiWindow::selectedTemplatePath() const
{
    return ui ? templateFilePath(ui->templateSelector->currentIndex()) : QString();
}

// Returns an empty string on success and otherwise a message for the user. The UTF-8 bytes are
// declared before the converter and so outlive it, whether or not it copies them.
QString MdiWindow::convertToPdf(const QString& a_text, const QString& a_output, bool a_preview)
{
    const QByteArray text = a_text.toUtf8();
    DocConvert convert(reinterpret_cast<void*>(&error_handler));
    convert.SetSourceData(text.constData(), size_t(text.size()));
    convert.Convert();
    const int status = convert.OutputPDF(selectedTemplatePath().toUtf8().constData(), a_output.toUtf8().constData(),
                                         a_preview);
    if (status != 0) {
        const QString reason = QString::fromStdString(convert.GetErrorMessage());
        return tr("The PDF could not be written to %1.").arg(a_output) +
               (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
    }
    // The HTML copy goes to the current working directory. Failing to write it is only logged, and
    // the PDF still counts as written.
    if (a_preview && convert.OutputHTML("debugging.html") != 0)
        std::fprintf(stderr, "%s\n", convert.GetErrorMessage().c_str());
    return QString();
}

QString MdiWindow::exportPDFTo(const QString& a_fileName)
{
    MdiChild* child = activeMdiChild();
    if (!child)
        return tr("Internal error, couldn't have file.\n");
    return convertToPdf(child->toPlainText(), a_fileName, false);
}

void MdiWindow::exportPDF()
{
    YQ_LOG_DEBUG("debug:   exportPDF");
    MdiChild* child = activeMdiChild();
    if (!child) {
        Prompts::current().tell(this, QMessageBox::Warning, tr("Error"), tr("Internal error, couldn't have file.\n"));
        return;
    }
    // Everything from the first dot on is dropped, so "report.v2.txt" proposes "report.pdf".
    const QString proposed = child->userFriendlyCurrentFile().section(QLatin1Char('.'), 0, 0) + QLatin1String(".pdf");
    const QString fileName = Prompts::current().saveFileName(this, tr("Export PDF"), proposed);
    if (fileName.isEmpty())
        return;
    const QString error = exportPDFTo(fileName);
    if (error.isEmpty())
        statusBar()->showMessage(tr("PDF exported to %1").arg(fileName), 2000);
    else
        Prompts::current().tell(this, QMessageBox::Warning, tr("Export PDF"), error);
}

void MdiWindow::outputPDF(bool a_preview)
{
    MdiChild* child = activeMdiChild();
    const QString name = outputFileName();
    if (!child || name.isEmpty())
        return;
    // Recorded before converting, so even a failed attempt counts and populateTemplateValues does
    // not render again for the same template.
    previewTemplatePath = selectedTemplatePath();
    const QString error = convertToPdf(child->toPlainText(), name, a_preview);
    if (!error.isEmpty())
        statusBar()->showMessage(error, 2000);
}

// A document with a new output name is rendered at once, even with automatic refresh off. For the
// same name the PDF is rendered only when refresh is on and no earlier render is settling;
// otherwise the request is left pending. The HTML pane follows every call that has a document and
// an output name.
void MdiWindow::updatePreview()
{
    MdiChild* child = activeMdiChild();
    const QString name = outputFileName();
    if (!child || name.isEmpty())
        return;
    if (name != previewFileName) {
        outputPDF(true);
        setWebPreviewURL(name);
        previewFileName = name;
    } else if (autoRefresh && !previewBusy) {
        reloadWebPreview();
    } else {
        previewPending = true;
    }
    updateHtmlPreview(child->toPlainText());
}

void MdiWindow::updateHtmlPreview(const QString& a_text)
{
    const QByteArray text = a_text.toUtf8();
    DocConvert convert(reinterpret_cast<void*>(&error_handler));
    convert.SetSourceData(text.constData(), size_t(text.size()));
    convert.Convert();
    const char* html = nullptr;
    size_t length = 0;
    convert.GetHTMLData(html, length);
    // fromUtf8 copies the bytes while the converter is still alive.
    ui->preview->setText(html && length ? QString::fromUtf8(html, int(length)) : QString());
}

void MdiWindow::reloadWebPreview()
{
    const QString name = outputFileName();
    if (name.isEmpty())
        return;
    // Stays set until refreshWebPreview runs 500 ms later; meanwhile updatePreview only marks work
    // as pending, and the view does not repaint while the file is rewritten and loaded.
    previewBusy = true;
    ui->webPreview->setUpdatesEnabled(false);
    outputPDF(true);
    setWebPreviewURL(name);
    QTimer::singleShot(kSettleMs, this, &MdiWindow::refreshWebPreview);
}

void MdiWindow::refreshWebPreview()
{
    previewBusy = false;
    ui->webPreview->setUpdatesEnabled(true);
    // Three edits during the wait lead to one further render, which takes the editor's text as it
    // is now. The pending mark is cleared afterwards in either case, and busy has to be reset
    // before this call because the reload sets it again.
    if (autoRefresh && previewPending)
        reloadWebPreview();
    previewPending = false;
}

void MdiWindow::refreshPreviewNow() { reloadWebPreview(); }

void MdiWindow::setAutoRefreshEnabled(bool a_enable)
{
    autoRefresh = a_enable;
    // Renders on switching either way: turning refresh on picks up earlier edits, and turning it
    // off leaves the view at the current text.
    refreshPreviewNow();
}

void MdiWindow::setWebPreviewURL(QString fileName)
{
    // The trailing slash makes the last folder part of the base: "out.pdf" against "/opt/app/"
    // gives "/opt/app/out.pdf", but without the slash "/opt/out.pdf". An absolute path such as
    // "/tmp/out.pdf" keeps its own folder.
    const QUrl base = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    const QUrl url(base.resolved(QUrl(fileName)).toString(), QUrl::TolerantMode);
    ui->webPreview->setUrl(url);
}
