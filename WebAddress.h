#pragma once

#include <QString>
#include <QUrl>

// Addresses below the maker's web server. Only HTTPS is used: an address of
// any other scheme, from the setting or from the server, is never opened.

// True for an https address with a host.
bool isSecureWebAddress(const QUrl& a_url);

// The web server setting followed by a_path (tolerant parsing); an empty
// address when the setting is not an HTTPS address.
QUrl webServerPage(const QString& a_path);

// Rich text for a link label: a_before, the anchor underlined in pure blue,
// a_after. Without a secure address the text is shown without a link.
QString linkLabelText(const QUrl& a_url, const QString& a_text, const QString& a_before = QString(),
                      const QString& a_after = QString());

// The same link set in one paragraph.
QString linkParagraphText(const QUrl& a_url, const QString& a_text, const QString& a_before = QString(),
                          const QString& a_after = QString());

// Asks the desktop's browser to open a secure address; any other is dropped.
void openInBrowser(const QUrl& a_url);
