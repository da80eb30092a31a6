#pragma once

#include <QString>
#include <QStringList>

// The two roots the program finds its files in: the resource folder of the
// bundle and the data folder in the user's Documents folder.
QString resourcesLocation();
QString dataLocation();
void createDataLocations();

// File names of a subfolder of the resource folder followed by those of the
// same subfolder of the data folder; a name may appear twice. Extensions are
// given with their dots, separated by ";".
QStringList getCombinedList(const QString& a_subfolder, const QString& a_extensions);
QStringList templatesList();
QStringList stylesList();
QStringList documentsList();

// The file that entry a_index of a combined list stands for: in the resource
// folder for the first run of entries, in the data folder for the rest.
// Empty when the index lies outside the list.
QString combinedListFilePath(const QString& a_subfolder, const QString& a_extensions, int a_index);
QString templateFilePath(int a_index);
QString styleFilePath(int a_index);
