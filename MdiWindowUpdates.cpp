/*
 * Runs the update dialog as a chain of steps in which success at one enables the button of the
 * next: check, download, install, restart. The check and the download each keep their pending
 * reply in a member that is null while idle, so a second click during a request does nothing.
 * Progress signals move the row's bar; the finished handler then takes the reply out of the
 * member, judges it and passes the outcome to endStep. A successful check stores latestVersion and
 * latestVersionUrl, which the download step reads. The install row is driven by a timer alone.
 */
#include "MdiWindow.h"

#include "UpdateRecord.h"
#include "WebAddress.h"
#include "ui.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace {
const int s_installMilliseconds = 2000;

// The widgets of the check or the download row.
struct StepRow {
    QLabel* label;
    QProgressBar* bar;
    QLabel* ready;
    QLabel* version;
    QPushButton* next;
};

// The fields are filled by position. ready and version have the same type, so swapping them would
// still compile and put the texts into the wrong labels.
StepRow checkRow(const Ui_CheckUpdates& a_form)
{
    return {a_form.checkLabel, a_form.checkProgressBar, a_form.checkReady, a_form.checkedVersion,
            a_form.downloadButton};
}

StepRow downloadRow(const Ui_CheckUpdates& a_form)
{
    return {a_form.downloadLabel, a_form.downloadProgressBar, a_form.downloadReady, a_form.downloadedVersion,
            a_form.installButton};
}

void startStep(const StepRow& a_row, const QString& a_text, int a_value)
{
    a_row.label->setEnabled(true);
    a_row.label->setText(a_text);
    a_row.bar->setEnabled(true);
    a_row.bar->setValue(a_value);
    a_row.ready->setEnabled(false);
}

// A failure returns the bar to 0, empties the version and disables the next step's button, even if
// an earlier run had enabled it.
void endStep(const StepRow& a_row, bool a_ok, const QString& a_readyText, const QString& a_errorText,
             const std::string& a_version)
{
    a_row.label->setText(QString());
    a_row.ready->setEnabled(true);
    a_row.version->setEnabled(true);
    a_row.bar->setValue(a_ok ? 100 : 0);
    a_row.ready->setText(a_ok ? a_readyText : a_errorText);
    a_row.version->setText(a_ok ? QString::fromUtf8(a_version.c_str()) : QString());
    a_row.next->setEnabled(a_ok);
}

// bytes × span ÷ total + offset; the bar ignores values outside its range,
// so an unannounced total (-1) leaves it where it is.
void showProgress(QProgressBar* a_bar, qint64 a_received, qint64 a_total, qint64 a_span, qint64 a_offset)
{
    if (a_total != 0)
        a_bar->setValue(int(a_received * a_span / a_total + a_offset));
}
} // namespace

void MdiWindow::checkForUpdates()
{
    if (updateCheckReply)
        return;
    // 25 is also the offset in checkProgress, so the bar continues from here: 512 of 1024 bytes
    // give 512 × 75 ÷ 1024 + 25 = 62.
    startStep(checkRow(uiContext->uiCheckUpdates), tr("Checking for updates..."), 25);
    const QUrl address = webServerPage(QStringLiteral("/Tarnivelle/updates/latest"));
    if (address.isEmpty()) {
        // No request exists at this point, so checkFinished will not run and the row has to be
        // ended here.
        endStep(checkRow(uiContext->uiCheckUpdates), false, QString(), tr("Error checking for updates."),
                std::string());
        return;
    }
    updateCheckReply = networkManager.get(updateRequest(address));
    connect(updateCheckReply, &QNetworkReply::downloadProgress, this, &MdiWindow::checkProgress);
    connect(updateCheckReply, &QNetworkReply::finished, this, &MdiWindow::checkFinished);
}

void MdiWindow::checkProgress(qint64 a_received, qint64 a_total)
{
    if (updateCheckReply && (a_received > MaxUpdateRecordSize || a_total > MaxUpdateRecordSize)) {
        // abort() emits finished(), so checkFinished has already run and cleared updateCheckReply
        // when it returns; the reply must not be used after this.
        updateCheckReply->abort();
        return;
    }
    showProgress(uiContext->uiCheckUpdates.checkProgressBar, a_received, a_total, 75, 25);
}

void MdiWindow::checkFinished()
{
    if (!updateCheckReply)
        return;
    // Clearing the member first lets the next click start a new check.
    QNetworkReply* reply = std::exchange(updateCheckReply, nullptr);
    UpdateRecord record;
    // One byte more than the limit is requested, so an oversized body shows itself by its length
    // without being read whole.
    const QByteArray body = reply->read(MaxUpdateRecordSize + 1);
    const bool ok =
        updateReplySucceeded(reply) && body.size() <= MaxUpdateRecordSize && readUpdateRecord(body, record);
    // The reply is the sender of the signal being handled, so it may only be deleted once control
    // is back in the event loop.
    reply->deleteLater();
    if (ok) {
        // Both values change together and only on success; a failed check keeps the pair from the
        // last good one.
        latestVersion = record.version;
        latestVersionUrl = record.address;
        std::printf("latest ver:  %s\n", latestVersion.c_str());
        std::printf("latest url:  %s\n", latestVersionUrl.c_str());
        std::fflush(stdout);
    }
    endStep(checkRow(uiContext->uiCheckUpdates), ok, tr("Latest version available:"),
            tr("Error checking for updates."), latestVersion);
}

void MdiWindow::downloadUpdate()
{
    if (updateDownloadReply)
        return;
    startStep(downloadRow(uiContext->uiCheckUpdates), tr("Downloading update..."), 0);
    const QUrl address(QString::fromUtf8(latestVersionUrl.c_str()), QUrl::TolerantMode);
    if (!isSecureWebAddress(address)) {
        endStep(downloadRow(uiContext->uiCheckUpdates), false, QString(), tr("Error downloading update."),
                std::string());
        return;
    }
    QNetworkReply* reply = networkManager.get(updateRequest(address));
    updateDownloadReply = reply;
    // Nothing of the update is kept: each piece is dropped as it arrives.
    connect(reply, &QIODevice::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::downloadProgress, this, &MdiWindow::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &MdiWindow::downloadFinished);
}

void MdiWindow::downloadProgress(qint64 a_received, qint64 a_total)
{
    showProgress(uiContext->uiCheckUpdates.downloadProgressBar, a_received, a_total, 100, 0);
}

void MdiWindow::downloadFinished()
{
    if (!updateDownloadReply)
        return;
    QNetworkReply* reply = std::exchange(updateDownloadReply, nullptr);
    const bool ok = updateReplySucceeded(reply);
    reply->deleteLater();
    endStep(downloadRow(uiContext->uiCheckUpdates), ok, tr("Version ready to install:"),
            tr("Error downloading update."), latestVersion);
}

void MdiWindow::installUpdate()
{
    Ui_CheckUpdates& form = uiContext->uiCheckUpdates;
    form.installLabel->setEnabled(true);
    form.installLabel->setText(tr("Installing..."));
    form.installProgressBar->setEnabled(true);
    form.installProgressBar->setValue(0);
    // With this window as context, the timer does not fire into it once it has been destroyed.
    QTimer::singleShot(s_installMilliseconds, this, &MdiWindow::installFinished);
}

void MdiWindow::installProgress(qint64, qint64) {}

void MdiWindow::installFinished()
{
    Ui_CheckUpdates& form = uiContext->uiCheckUpdates;
    form.installLabel->setText(QString());
    // The result is written into the download row, next to the version number that
    // downloadFinished left there.
    form.downloadReady->setText(tr("Version installed:"));
    form.installProgressBar->setValue(100);
    form.restartButton->setEnabled(true);
}

// Closing first lets every modified document ask to be saved and writes the
// window settings; a refused close keeps the program running.
void MdiWindow::restart()
{
    if (close())
        QCoreApplication::quit();
}

void MdiWindow::support()
{
    openInBrowser(webServerPage(QStringLiteral("/Tarnivelle/support.html")));
    lower();
}

void MdiWindow::website()
{
    openInBrowser(webServerPage(QStringLiteral("/Tarnivelle/index.html")));
}
