#pragma once

#include <QStringList>

class QObject;
class QWidget;

// Loads the compiled-in icons and pictures of the core library.
void initTarnivelleResources();

// The entries a widget shows, by object name; a separator is "|" and a
// submenu is its menu's object name.
QStringList actionNames(const QWidget* a_widget);

// Object names of a_parent's direct QAction children that begin with a_prefix.
QStringList childActionNames(const QObject* a_parent, const QString& a_prefix);
