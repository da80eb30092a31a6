/*
 * Opens the settings, bug report, about and help dialogs by triggering their menu actions, and
 * checks what clicks inside them do. The tests work through openAndRun, which runs a callback
 * while the dialog is open and then reports whether it was modal and has closed. The dialogs and
 * their forms come from s_context, so opening the same dialog twice shows whether typed text and
 * ticks survive a close.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "StartupSupport.h"

namespace {
// The dialogs as the menus open them, over one started interface.
class DialogBehaviour : public StartedUi {
protected:
    // Opens the dialog from its action and runs a_whileOpen inside it; true
    // when the dialog is closed afterwards.
    static bool openAndRun(QAction* a_action, QDialog& a_dialog, const std::function<void()>& a_whileOpen)
    {
        bool wasModal = false;
        // Queued before the trigger, because the trigger is expected to block until the dialog
        // closes; the zero timer then fires inside the dialog's event loop. The lambda refers to
        // locals of this call, so it has to run before the trigger returns.
        QTimer::singleShot(0, &a_dialog, [&] {
            wasModal = QApplication::activeModalWidget() == &a_dialog;
            a_whileOpen();
            if (a_dialog.isVisible())
                a_dialog.reject();
        });
        a_action->trigger();
        return wasModal && !a_dialog.isVisible();
    }
};

TEST_F(DialogBehaviour, SettingsKeepTheirTicksAfterCancelForTheRun)
{
    Ui_Settings& form = s_context->uiSettings;
    ASSERT_TRUE(openAndRun(ui().actionOptions, s_context->settingsDialog, [&] {
        form.checkBox_2->setChecked(true);
        form.buttonBox->button(QDialogButtonBox::Cancel)->click();
    }));
    // Starts false, so the second opening must really run and find the tick. That callback clicks
    // nothing and leaves the closing to openAndRun.
    bool shownTicked = false;
    ASSERT_TRUE(openAndRun(ui().actionOptions, s_context->settingsDialog,
                           [&] { shownTicked = form.checkBox_2->isChecked(); }));
    EXPECT_TRUE(shownTicked);
}

TEST_F(DialogBehaviour, BugReportSendDoesNothingAndTheTextStays)
{
    Ui_SendBugReport& form = s_context->uiSendBugReport;
    QDialog& dialog = s_context->sendBugReportDialog;
    bool stayedOpen = false;
    ASSERT_TRUE(openAndRun(ui().actionReport_a_bug, dialog, [&] {
        form.shortDesc->setText(QStringLiteral("It crashed"));
        form.desc->setPlainText(QStringLiteral("Steps"));
        form.sendButton->click();
        // Read inside the callback, since the dialog is closed by the time openAndRun returns.
        stayedOpen = dialog.isVisible();
        form.cancelButton->click();
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(form.sendStackedWidget->currentWidget(), form.page_2);
    QString summary;
    ASSERT_TRUE(openAndRun(ui().actionReport_a_bug, dialog,
                           [&] { summary = form.shortDesc->text() + QLatin1Char('|') + form.desc->toPlainText(); }));
    EXPECT_EQ(summary, QStringLiteral("It crashed|Steps"));
}

TEST_F(DialogBehaviour, AboutAndHelpCloseWithTheirButtons)
{
    EXPECT_TRUE(openAndRun(ui().actionAbout, s_context->aboutDialog, [] {
        s_context->uiAbout.okayButton->click();
    }));
    // Each button gets an opening of its own, as its click closes the dialog.
    for (QDialogButtonBox::StandardButton button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
        EXPECT_TRUE(openAndRun(ui().actionHelp, s_context->helpDialog, [button] {
            s_context->uiHelp.buttonBox->button(button)->click();
        })) << button;
}
} // namespace
