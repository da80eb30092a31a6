/*
 * Gives the startup tests their resource loading, readable lists of action names and the storage
 * behind the shared fixtures.
 */
#include "StartupSupport.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

void initTarnivelleResources()
{
    // The macro declares an external function, so it has to be used outside any namespace.
    Q_INIT_RESOURCE(Tarnivelle);
}

QStringList actionNames(const QWidget* a_widget)
{
    QStringList names;
    for (const QAction* action : a_widget->actions()) {
        // Separators are tested first because they would otherwise add their own, often empty,
        // object name.
        if (action->isSeparator())
            names << QStringLiteral("|");
        else if (action->menu())
            names << action->menu()->objectName();
        else
            names << action->objectName();
    }
    return names;
}

QStringList childActionNames(const QObject* a_parent, const QString& a_prefix)
{
    QStringList names;
    for (const QAction* action : a_parent->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (action->objectName().startsWith(a_prefix))
            names << action->objectName();
    return names;
}

// These pointers are set only between a suite's set-up and tear-down and are null outside it.
QMainWindow* FormFixture::s_window = nullptr;
Ui_MainWindow* FormFixture::s_ui = nullptr;
UiContext* StartedUi::s_context = nullptr;
