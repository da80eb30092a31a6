/*
 * Builds web addresses and link markup and opens addresses in the browser. isSecureWebAddress
 * gates each route: for an address it refuses, webServerPage returns an empty one, anchor returns
 * plain text and openInBrowser does nothing.
 */
#include "WebAddress.h"

#include "SettingsStore.h"

#include <QDesktopServices>

namespace {
const char s_linkStyle[] = " text-decoration: underline; color:#0000ff;";

QString anchor(const QUrl& a_url, const QString& a_text)
{
    // Escaped before the early return, because the unlinked text also ends up inside HTML.
    const QString text = a_text.toHtmlEscaped();
    if (!isSecureWebAddress(a_url))
        return text;
    // The three-argument arg() substitutes in one pass, so a "%20" in the address is not taken for
    // a place marker.
    return QStringLiteral("<a href=\"%1\"><span style=\"%2\">%3</span></a>")
        .arg(a_url.toString(QUrl::FullyEncoded).toHtmlEscaped(), QLatin1String(s_linkStyle), text);
}

QString framedLink(const char* a_frame, const QUrl& a_url, const QString& a_text, const QString& a_before,
                   const QString& a_after)
{
    return QString::fromLatin1(a_frame).arg(a_before.toHtmlEscaped() + anchor(a_url, a_text) + a_after.toHtmlEscaped());
}
} // namespace

bool isSecureWebAddress(const QUrl& a_url)
{
    return a_url.isValid() && a_url.scheme() == QLatin1String("https") && !a_url.host().isEmpty();
}

QUrl webServerPage(const QString& a_path)
{
    // Plain concatenation: either the setting or a_path must supply the slash between host and
    // path.
    const QUrl address(webServerAddress() + a_path, QUrl::TolerantMode);
    return isSecureWebAddress(address) ? address : QUrl();
}

QString linkLabelText(const QUrl& a_url, const QString& a_text, const QString& a_before, const QString& a_after)
{
    return framedLink("<html><head/><body>%1</body></html>", a_url, a_text, a_before, a_after);
}

QString linkParagraphText(const QUrl& a_url, const QString& a_text, const QString& a_before, const QString& a_after)
{
    return framedLink("<html><head/><body><p>%1</p></body></html>", a_url, a_text, a_before, a_after);
}

void openInBrowser(const QUrl& a_url)
{
    if (isSecureWebAddress(a_url))
        QDesktopServices::openUrl(a_url);
}
