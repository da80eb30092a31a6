/*
 * Parses the update endpoint's answer and sets common terms for update requests. updateRequest
 * applies the shared timeout and redirect policy, and updateReplySucceeded judges the finished
 * reply.
 */
#include "UpdateRecord.h"

#include "StringUtils.h"
#include "WebAddress.h"

#include <QNetworkReply>
#include <cstring>

namespace {
int s_transferTimeout = 30000;
const int s_httpOk = 200;
} // namespace

bool readUpdateRecord(const QByteArray& a_body, UpdateRecord& a_record)
{
    // strnlen stops at the array's size when the body has no zero byte.
    const std::string body(a_body.constData(), strnlen(a_body.constData(), size_t(a_body.size())));
    const std::vector<std::string> pieces = split(body, ',');
    // On failure a_record is left untouched.
    if (pieces.size() < 2)
        return false;
    // The usual body is one line; its line break is no part of the address.
    a_record.version = trim(pieces[0]);
    a_record.address = trim(pieces[1]);
    return true;
}

QNetworkRequest updateRequest(const QUrl& a_url)
{
    QNetworkRequest request(a_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(s_transferTimeout);
    return request;
}

bool updateReplySucceeded(const QNetworkReply* a_reply)
{
    // url() is the address after redirects, so the check covers where the reply really came from.
    return a_reply->error() == QNetworkReply::NoError
           && a_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == s_httpOk
           && isSecureWebAddress(a_reply->url());
}

int updateTransferTimeout()
{
    return s_transferTimeout;
}

void setUpdateTransferTimeout(int a_msecs)
{
    // Affects requests built from now on.
    s_transferTimeout = a_msecs;
}
