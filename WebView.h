#pragma once

#include <QUrl>
#include <QWidget>

// The embedded view of the PDF preview and of the help page. For now it only
// keeps the address it was given; drawing the page comes later.
class MacWebView : public QWidget {
public:
    explicit MacWebView(QWidget* a_parent = nullptr);

    void setUrl(const QUrl& a_url);
    const QUrl& url() const { return m_url; }

private:
    QUrl m_url;
};
