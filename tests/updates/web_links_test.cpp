/*
 * Checks that the menu entries and dialog links lead to pages below the web server setting, and
 * that an unusable setting yields no links. A catcher registered with the desktop services takes
 * the place of the browser, so opened addresses end up in a list that the tests compare in order.
 * Links in labels are clicked with synthetic mouse events.
 */
#include "UpdatesFixture.h"

#include "WebView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {
// Stands in for the desktop's browser: records every address it is asked to open.
class BrowserCatcher : public QObject {
    Q_OBJECT
public:
    BrowserCatcher()
    {
        // The handler is called by its slot name, so open() must remain a slot taking a QUrl.
        for (const char* scheme : s_schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Takes the handlers back, since they would otherwise refer to a destroyed object.
    ~BrowserCatcher() override
    {
        for (const char* scheme : s_schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& a_url) { opened << a_url; }

private:
    // Includes schemes the application should not open, so that a wrong address is recorded rather
    // than launched.
    static constexpr const char* s_schemes[] = {"https", "http", "file", "ftp"};
};

class WebLinks : public UpdatesTest {
protected:
    QUrl page(const char* a_path) const { return QUrl(m_server->base() + QString::fromLatin1(a_path)); }
    BrowserCatcher m_browser;
};

// Clicks the first link of the label, found where the pointer turns into a hand.
bool clickLink(QLabel* a_label)
{
    // Probes every third pixel from 2 on: a label of 100 by 20 gets at most 33 columns in 6 rows.
    for (int y = 2; y < a_label->height(); y += 3) {
        for (int x = 2; x < a_label->width(); x += 3) {
            const QPoint at(x, y);
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // The label updates its cursor on a mouse move, so the event is sent straight to it
            // without moving the real pointer.
            QApplication::sendEvent(a_label, &move);
            if (a_label->cursor().shape() != Qt::PointingHandCursor)
                continue;
            QTest::mouseClick(a_label, Qt::LeftButton, Qt::NoModifier, at);
            return true;
        }
    }
    return false;
}

TEST_F(WebLinks, SupportAndWebsiteOpenTheirPagesInTheBrowser)
{
    m_ui->actionSupport->trigger();
    m_ui->actionWebsite->trigger();
    EXPECT_EQ(m_browser.opened, (QList<QUrl>{page("/Tarnivelle/support.html"), page("/Tarnivelle/index.html")}));
}

TEST_F(WebLinks, AboutAndHelpLinksFollowTheSettingAndOpenInTheBrowser)
{
    // The fixture built its window before it wrote the setting, and the link texts are filled
    // during setup; a new window picks the address up.
    makeWindow();
    const Ui_About& about = m_context->uiAbout;
    EXPECT_TRUE(about.appURL->text().contains(QStringLiteral(">%1</span>").arg(page("/Tarnivelle").toString())))
        << about.appURL->text().toStdString();
    const std::pair<QDialog*, QLabel*> links[] = {
        {&m_context->aboutDialog, about.appURL},
        {&m_context->aboutDialog, about.label_6},
        {&m_context->aboutDialog, about.label_7},
        {&m_context->helpDialog, m_context->uiHelp.label_3},
    };
    for (const auto& link : links) {
        link.first->show();
        // The label needs its final size and layout before its pixels can be probed. show() is
        // used because exec() would block here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(link.first));
        EXPECT_TRUE(clickLink(link.second)) << link.second->objectName().toStdString();
        link.first->hide();
    }
    EXPECT_EQ(m_browser.opened, (QList<QUrl>{page("/Tarnivelle"), page("/Tarnivelle/eula.html"),
                                             page("/Tarnivelle/licenses.html"),
                                             page("/Tarnivelle/documentation.html")}));
    // The built-in help viewer loads its own page and does not go through the browser.
    EXPECT_EQ(m_context->uiHelp.helpViewer->url(), page("/Tarnivelle/app_docs.html"));
}

TEST_F(WebLinks, AWebServerOtherThanHttpsWithAHostGivesNoLinkAndOpensNothing)
{
    const QString addresses[] = {QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()),
                                 QStringLiteral("https://"), QStringLiteral("https:///")};
    for (const QString& address : addresses) {
        setWebServer(address);
        // Rebuilt for each address, as the labels do not follow a later change of the setting.
        makeWindow();
        m_ui->actionSupport->trigger();
        m_ui->actionWebsite->trigger();
        EXPECT_TRUE(m_browser.opened.isEmpty()) << address.toStdString();
        const Ui_About& about = m_context->uiAbout;
        for (const QLabel* label : {about.appURL, about.label_6, about.label_7, m_context->uiHelp.label_3})
            EXPECT_FALSE(label->text().contains(QStringLiteral("href")))
                << address.toStdString() << ": " << label->text().toStdString();
        // The sentence remains whole as plain text; only the link around its middle part is
        // dropped.
        EXPECT_TRUE(m_context->uiHelp.label_3->text().contains(QStringLiteral("View Online documentation in browser.")))
            << address.toStdString();
        EXPECT_TRUE(m_context->uiHelp.helpViewer->url().isEmpty()) << address.toStdString();
    }
}
} // namespace

#include "web_links_test.moc"
