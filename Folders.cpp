/*
 * Finds the program's files in two roots and presents both as one list. The list functions join
 * the names from the resource folder and the data folder, in that order. The path functions list
 * the folders again and turn a position in that list back into a full path, so both sides must use
 * the same subfolder and extensions.
 */
#include "Folders.h"

#include "ResourceLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
const char s_templates[] = "Templates";
const char s_templateExtensions[] = ".template";
const char s_styles[] = "Styles";
const char s_styleExtensions[] = ".style";

// ".md;.markdown" gives *.md and *.markdown; an empty part gives *.
QStringList nameFilters(const QString& a_extensions)
{
    const QString joined = QStringLiteral("*") + a_extensions.split(QLatin1Char(';')).join(QStringLiteral(";*"));
    return joined.split(QLatin1Char(';'));
}

QString subfolderOf(const QString& a_root, const QString& a_subfolder)
{
    return a_root + QLatin1Char('/') + a_subfolder;
}

QStringList listFolder(const QString& a_folder, const QStringList& a_filters)
{
    // Unsorted leaves the order to the file system. An index is therefore meaningful only while
    // the folders stay unchanged between listing and lookup.
    return QDir(a_folder).entryList(a_filters, QDir::Files, QDir::Unsorted);
}
} // namespace

QString resourcesLocation()
{
    return QString::fromStdString(bundleResourcesLocation());
}

QString dataLocation()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkdir creates a single level and merely returns false if the folder exists, so repeated
    // calls do no harm.
    QDir().mkdir(documents);
    return documents + QStringLiteral("/Tarnivelle");
}

void createDataLocations()
{
    const QString root = dataLocation();
    QDir folders;
    // The root comes first, since mkdir does not create missing parents for the subfolders.
    folders.mkdir(root);
    for (const char* subfolder : {"Templates", "Styles", "Documents"})
        folders.mkdir(subfolderOf(root, QString::fromLatin1(subfolder)));
}

QStringList getCombinedList(const QString& a_subfolder, const QString& a_extensions)
{
    const QStringList filters = nameFilters(a_extensions);
    // This order is what combinedListFilePath relies on to tell the folders apart.
    return listFolder(subfolderOf(resourcesLocation(), a_subfolder), filters)
           + listFolder(subfolderOf(dataLocation(), a_subfolder), filters);
}

QStringList templatesList()
{
    return getCombinedList(QString::fromLatin1(s_templates), QString::fromLatin1(s_templateExtensions));
}

QStringList stylesList()
{
    return getCombinedList(QString::fromLatin1(s_styles), QString::fromLatin1(s_styleExtensions));
}

QStringList documentsList()
{
    return getCombinedList(QStringLiteral("Documents"), QStringLiteral(".md;.markdown;.txt"));
}

QString combinedListFilePath(const QString& a_subfolder, const QString& a_extensions, int a_index)
{
    if (a_index < 0)
        return QString();
    const QStringList filters = nameFilters(a_extensions);
    const QString resourceFolder = subfolderOf(resourcesLocation(), a_subfolder);
    const QStringList resourceNames = listFolder(resourceFolder, filters);
    if (a_index < resourceNames.size())
        return subfolderOf(resourceFolder, resourceNames[a_index]);
    const QString dataFolder = subfolderOf(dataLocation(), a_subfolder);
    const QStringList dataNames = listFolder(dataFolder, filters);
    // With three resource files, index 4 becomes 1, the second file of the data folder. Going by
    // position also keeps files of the same name in both folders distinct.
    const int dataIndex = a_index - resourceNames.size();
    return dataIndex < dataNames.size() ? subfolderOf(dataFolder, dataNames[dataIndex]) : QString();
}

QString templateFilePath(int a_index)
{
    return combinedListFilePath(QString::fromLatin1(s_templates), QString::fromLatin1(s_templateExtensions), a_index);
}

QString styleFilePath(int a_index)
{
    return combinedListFilePath(QString::fromLatin1(s_styles), QString::fromLatin1(s_styleExtensions), a_index);
}
