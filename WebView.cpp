#include "WebView.h"

MacWebView::MacWebView(QWidget* a_parent)
    : QWidget(a_parent)
{
}

void MacWebView::setUrl(const QUrl& a_url)
{
    m_url = a_url;
}
