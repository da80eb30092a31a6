/*
 * Builds the six dialog forms without starting the application and checks the texts, links,
 * enabled states, sizes, positions and tab order that setupUi gives them. The suite set-up fills
 * one shared Forms object that the tests read through the static pointer s. The tests change
 * nothing in it, so they can run in any order. Plain texts are checked from the table s_texts,
 * while the remaining tests look at widgets through the form members.
 */
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "StartupSupport.h"
#include "WebView.h"
#include "ui_About.h"
#include "ui_CheckUpdates.h"
#include "ui_Help.h"
#include "ui_NewProjectWizard.h"
#include "ui_SendBugReport.h"
#include "ui_Settings.h"

namespace {
// Every dialog form built once on a plain dialog, as start-up does.
class DialogForms : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Comes before the setupUi calls, as the forms load pictures while they are being built;
        // the help dialog's label_2 is later expected to hold one.
        initTarnivelleResources();
        s = new Forms;
        s->about.setupUi(&s->aboutDialog);
        s->updates.setupUi(&s->updatesDialog);
        s->help.setupUi(&s->helpDialog);
        s->newProject.setupUi(&s->newProjectDialog);
        s->bugReport.setupUi(&s->bugReportDialog);
        s->settings.setupUi(&s->settingsDialog);
    }
    static void TearDownTestSuite() { delete s; }

    // Pairs each form with the dialog it is built on. The Ui_ members hold plain pointers, while
    // the widgets belong to their dialogs and go with them when the struct is deleted.
    struct Forms {
        Ui_About about;
        QDialog aboutDialog;
        Ui_CheckUpdates updates;
        QDialog updatesDialog;
        Ui_Help help;
        QDialog helpDialog;
        Ui_NewProjectWizard newProject;
        QDialog newProjectDialog;
        Ui_SendBugReport bugReport;
        QDialog bugReportDialog;
        Ui_Settings settings;
        QDialog settingsDialog;
    };
    // A pointer rather than an object, because a QDialog can't be created during static
    // initialisation, before the QApplication exists.
    static Forms* s;
};
DialogForms::Forms* DialogForms::s = nullptr;

// One expected string property. The dialog is given as a pointer to member, so the table can be a
// constant that exists before any Forms object does.
struct TextCase {
    QDialog DialogForms::Forms::*dialog;
    const char* object; // null: the dialog itself
    const char* property;
    const char* text;
};

using F = DialogForms::Forms;
// Leading spaces, as in " Title:", are part of the expected text. A property name must be spelled
// as Qt spells it, since an unknown one reads back as an empty string.
const TextCase s_texts[] = {
    {&F::aboutDialog, nullptr, "windowTitle", "About"},
    {&F::aboutDialog, "okayButton", "text", "OK"},
    {&F::updatesDialog, nullptr, "windowTitle", "Updates"},
    {&F::updatesDialog, "label_4", "text", "Current version:"},
    {&F::updatesDialog, "checkButton", "text", "Check for updates"},
    {&F::updatesDialog, "checkReady", "text", "Latest version available:"},
    {&F::updatesDialog, "downloadButton", "text", "Download update"},
    {&F::updatesDialog, "downloadReady", "text", "Version ready to install:"},
    {&F::updatesDialog, "installButton", "text", "Install update"},
    {&F::updatesDialog, "restartButton", "text", "Restart"},
    {&F::updatesDialog, "checkBox", "text", "Automatically check and install updates"},
    {&F::helpDialog, nullptr, "windowTitle", "Help"},
    {&F::helpDialog, "label", "text", "Tarnivelle Help"},
    {&F::helpDialog, "label_2", "text", ""},
    {&F::newProjectDialog, nullptr, "windowTitle", "New Project Wizard"},
    {&F::newProjectDialog, "label", "text", " Project Name:"},
    {&F::newProjectDialog, "label_2", "text", " Location:"},
    {&F::newProjectDialog, "pushButton", "text", "Browse..."},
    {&F::newProjectDialog, "label_3", "text", " Title:"},
    {&F::newProjectDialog, "label_4", "text", " Author:"},
    {&F::bugReportDialog, nullptr, "windowTitle", "Send Bug Report"},
    {&F::bugReportDialog, "shortDescLabel", "text", "Summary:"},
    {&F::bugReportDialog, "shortDesc", "placeholderText", "Short text description of problem"},
    {&F::bugReportDialog, "emailLabel", "text", "Email address (optional):"},
    {&F::bugReportDialog, "groupBox", "title", "System information"},
    {&F::bugReportDialog, "dateTimeLabel", "text", "Date/Time:"},
    {&F::bugReportDialog, "descLabel", "text", "Bug description:"},
    {&F::bugReportDialog, "sendLabel", "text", "Sending..."},
    {&F::bugReportDialog, "cancelButton", "text", "&Cancel"},
    {&F::bugReportDialog, "sendButton", "text", "&Send"},
    {&F::settingsDialog, nullptr, "windowTitle", "Dialog"},
    {&F::settingsDialog, "label", "text", "Settings"},
    {&F::settingsDialog, "checkBox", "text", "Only allow files to be opened once"},
    {&F::settingsDialog, "checkBox_2", "text", "Check for updates when run"},
    {&F::settingsDialog, "checkBox_3", "text", "Show tips when run"},
    {&F::settingsDialog, "checkBox_4", "text", "Automatically download updates"},
    {&F::settingsDialog, "checkBox_5", "text", "Restore last open session when run"},
};

TEST_F(DialogForms, TextsReadAsWritten)
{
    for (const TextCase& c : s_texts) {
        const QDialog& dialog = s->*c.dialog;
        const QObject* object = c.object ? dialog.findChild<QObject*>(QString::fromLatin1(c.object)) : &dialog;
        // The dialog itself is never null, so a failure here means that a named lookup found
        // nothing, and c.object can be printed as it is.
        ASSERT_TRUE(object) << dialog.objectName().toStdString() << "." << c.object;
        EXPECT_EQ(object->property(c.property).toString(), QString::fromUtf8(c.text))
            << dialog.objectName().toStdString() << "." << (c.object ? c.object : "") << "." << c.property;
    }
}

TEST_F(DialogForms, LinksPointBelowTheWebServer)
{
    // The quote and bracket after the name end the link's address here, so a longer path would
    // fail. The other links are matched up to their .html page, and the server in front is left
    // open in all four.
    EXPECT_TRUE(s->about.appURL->text().contains(QStringLiteral("/Tarnivelle\">")));
    EXPECT_TRUE(s->about.label_6->text().contains(QStringLiteral("/Tarnivelle/eula.html")));
    EXPECT_TRUE(s->about.label_7->text().contains(QStringLiteral("/Tarnivelle/licenses.html")));
    EXPECT_TRUE(s->help.label_3->text().contains(QStringLiteral("/Tarnivelle/documentation.html")));
    for (const QLabel* link : {s->about.appURL, s->about.label_6, s->about.label_7, s->help.label_3})
        EXPECT_TRUE(link->openExternalLinks()) << link->objectName().toStdString();
}

TEST_F(DialogForms, UpdateRowsStartWithOnlyTheCheckUsable)
{
    const Ui_CheckUpdates& u = s->updates;
    EXPECT_TRUE(u.checkButton->isEnabled());
    // The casts give the list a single element type, which the compiler can't deduce from buttons,
    // labels and other widgets mixed together.
    for (const QWidget* w : {static_cast<QWidget*>(u.downloadButton), static_cast<QWidget*>(u.installButton),
                             static_cast<QWidget*>(u.restartButton), static_cast<QWidget*>(u.checkLabel),
                             static_cast<QWidget*>(u.checkReady), static_cast<QWidget*>(u.checkedVersion),
                             static_cast<QWidget*>(u.downloadReady), static_cast<QWidget*>(u.installLabel)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(u.checkProgressBar->value(), 0);
    EXPECT_EQ(s->updatesDialog.size(), QSize(590, 357));
}

// Follows the focus chain to the next widget that accepts the Tab key, passing over those that
// don't, such as plain labels. The chain is a ring, so the walk ends at a_widget itself when there
// is no other stop. Visibility and enabled state are not considered, which lets it work on a
// dialog that was never shown.
QWidget* nextTabStop(QWidget* a_widget)
{
    QWidget* next = a_widget->nextInFocusChain();
    while (next != a_widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

TEST_F(DialogForms, BugReportShowsItsSendPageAndTabsFromSummaryToDescription)
{
    const Ui_SendBugReport& r = s->bugReport;
    EXPECT_EQ(r.sendStackedWidget->currentWidget(), r.page_2);
    EXPECT_EQ(r.sendProgressBar->value(), 24);
    EXPECT_EQ(nextTabStop(r.shortDesc), r.desc);
    EXPECT_EQ(nextTabStop(r.desc), r.email);
    EXPECT_EQ(r.appName->text(), QStringLiteral("unknown"));
}

TEST_F(DialogForms, AboutAndHelpKeepTheirSizes)
{
    EXPECT_EQ(s->aboutDialog.minimumSize(), QSize(500, 300));
    EXPECT_EQ(s->aboutDialog.maximumSize(), QSize(800, 500));
    EXPECT_EQ(s->about.appIcon->minimumSize(), QSize(160, 160));
    // Equal to the minimum, which fixes the icon at 160 by 160.
    EXPECT_EQ(s->about.appIcon->maximumSize(), QSize(160, 160));
    EXPECT_EQ(s->help.label_2->maximumSize(), QSize(48, 48));
    // ReturnByValue picks the overload that yields a pixmap object rather than a pointer.
    EXPECT_FALSE(s->help.label_2->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(s->help.helpViewer->parentWidget(), &s->helpDialog);
}

TEST_F(DialogForms, SettingsPlacesItsCheckBoxesAtFixedPlaces)
{
    const Ui_Settings& st = s->settings;
    // The numbers in the names don't follow the order on screen: checkBox_4 spans 130 to 151 from
    // the top and so lies above checkBox_3, which starts at 170.
    EXPECT_EQ(st.checkBox_3->geometry(), QRect(20, 170, 261, 21));
    EXPECT_EQ(st.checkBox_4->geometry(), QRect(20, 130, 301, 21));
    EXPECT_EQ(st.buttonBox->geometry(), QRect(40, 250, 341, 32));
    for (const QCheckBox* box : {st.checkBox, st.checkBox_2, st.checkBox_3, st.checkBox_4, st.checkBox_5})
        EXPECT_FALSE(box->isChecked());
}
} // namespace
