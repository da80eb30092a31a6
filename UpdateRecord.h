#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <string>

class QNetworkReply;

// What the update endpoint answers: "version,address".
struct UpdateRecord {
    std::string version;
    std::string address;
};

// The record is one short line; a longer answer is not one and is dropped.
const qint64 MaxUpdateRecordSize = 4096;

// Cuts the body (up to its first zero byte) at its commas; the first piece is
// the version, the second the download address, each without the blanks and
// line ends around it. False when there are fewer than two pieces.
bool readUpdateRecord(const QByteArray& a_body, UpdateRecord& a_record);

// A GET of a_url that gives up after the transfer timeout without data and
// follows no redirect that leaves HTTPS.
QNetworkRequest updateRequest(const QUrl& a_url);

// True when the reply ended without error, with status 200, at a secure address.
bool updateReplySucceeded(const QNetworkReply* a_reply);

// Milliseconds a check or download may go without data (30000 unless changed).
int updateTransferTimeout();
void setUpdateTransferTimeout(int a_msecs);
