/*
 * Checks that the template, style and document lists join the files of the resource folder with
 * those of the user's data folder, resource files first, and that an index into a list leads back
 * to the right file. Each test starts with a data folder that was removed and created anew. The
 * resource folder is used as it is, so expectations are worked out from what it holds.
 */
#include "Folders.h"
#include "PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// Creates an empty file, or empties an existing one. The lists depend on names alone, so no
// content is needed.
void touch(const QString& a_path)
{
    QFile file(a_path);
    ASSERT_TRUE(file.open(QFile::WriteOnly)) << a_path.toStdString();
}

// The names a combined list gives after those of the resource folder, sorted.
QStringList dataRun(const QStringList& a_list, const char* a_subfolder, const QStringList& a_filters)
{
    const QString folder = resourcesLocation() + QLatin1Char('/') + QString::fromUtf8(a_subfolder);
    // Skips as many names as the resource folder yields: with three there and five in the list,
    // the last two remain. The filters must match those behind the list, or the cut falls in the
    // wrong place.
    QStringList run = a_list.mid(QDir(folder).entryList(a_filters, QDir::Files).size());
    run.sort();
    return run;
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must stay ahead of the removal below, since the fatal failure leaves SetUp() before
        // anything is deleted.
        ASSERT_FALSE(privateHome().isEmpty());
        QDir(dataLocation()).removeRecursively();
        createDataLocations();
    }
    void TearDown() override { QDir(dataLocation()).removeRecursively(); }

    static QString dataFile(const char* a_relative)
    {
        return dataLocation() + QLatin1Char('/') + QString::fromUtf8(a_relative);
    }
};

TEST_F(Folders, LieBesideTheProgramAndInThePrivateDocumentsFolder)
{
    // Tests run on a private copy of the bundle, named by the environment.
    const QByteArray copy = qgetenv("TARNIVELLE_RESOURCES");
    EXPECT_EQ(resourcesLocation(), privateHome() + QStringLiteral("/Resources"));
    qunsetenv("TARNIVELLE_RESOURCES");
    EXPECT_EQ(resourcesLocation(), QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
    // The variable belongs to the whole process, so later tests need it back. The check before it
    // is non-fatal so that this line is reached.
    qputenv("TARNIVELLE_RESOURCES", copy);
    EXPECT_EQ(dataLocation(), privateHome() + QStringLiteral("/Documents/Tarnivelle"));
    for (const char* subfolder : {"Templates", "Styles", "Documents"})
        EXPECT_TRUE(QDir(dataFile(subfolder)).exists()) << subfolder;
}

TEST_F(Folders, TemplateEntriesStandForTheFileInTheFolderThatListedThem)
{
    const QString resourceFolder = resourcesLocation() + QStringLiteral("/Templates");
    const QStringList resourceNames =
        QDir(resourceFolder).entryList({QStringLiteral("*.template")}, QDir::Files, QDir::Unsorted);
    // The first two names must be listed, the second because the extension is matched regardless
    // of case. The hidden file, the other extension and the folder must be left out.
    touch(dataFile("Templates/Mine.template"));
    touch(dataFile("Templates/LOUD.TEMPLATE"));
    touch(dataFile("Templates/.hidden.template"));
    touch(dataFile("Templates/other.style"));
    ASSERT_TRUE(QDir().mkdir(dataFile("Templates/folder.template")));
    QSet<QString> dataNames{QStringLiteral("Mine.template"), QStringLiteral("LOUD.TEMPLATE")};
    if (!resourceNames.isEmpty()) {
        // A name present in both folders must appear twice, once for each folder, and not be
        // merged.
        touch(dataFile("Templates/") + resourceNames.first());
        dataNames << resourceNames.first();
    }

    const QStringList list = templatesList();
    ASSERT_EQ(list.size(), resourceNames.size() + dataNames.size());
    EXPECT_EQ(list.mid(0, resourceNames.size()), resourceNames);
    const QStringList dataRun = list.mid(resourceNames.size());
    EXPECT_EQ(QSet<QString>(dataRun.begin(), dataRun.end()), dataNames);
    for (int i = 0; i < list.size(); ++i) {
        // With three resource names, indexes 0 to 2 lead to the resource folder and 3 is the first
        // to lead to the data folder.
        const QString folder = i < resourceNames.size() ? resourceFolder : dataFile("Templates");
        EXPECT_EQ(templateFilePath(i), folder + QLatin1Char('/') + list[i]) << i;
    }
    EXPECT_TRUE(templateFilePath(-1).isEmpty());
    EXPECT_TRUE(templateFilePath(list.size()).isEmpty());
}

TEST_F(Folders, StylesAndDocumentsUseTheirOwnExtensions)
{
    touch(dataFile("Styles/a.style"));
    touch(dataFile("Styles/b.template"));
    touch(dataFile("Documents/c.md"));
    touch(dataFile("Documents/d.markdown"));
    touch(dataFile("Documents/NOTES.MD"));
    touch(dataFile("Documents/e.txt"));
    touch(dataFile("Documents/f.pdf"));
    EXPECT_TRUE(stylesList().contains(QStringLiteral("a.style")));
    EXPECT_FALSE(stylesList().contains(QStringLiteral("b.template")));
    EXPECT_EQ(styleFilePath(stylesList().indexOf(QStringLiteral("a.style"))), dataFile("Styles/a.style"));
    const QStringList documentFilters{QStringLiteral("*.md"), QStringLiteral("*.markdown"), QStringLiteral("*.txt")};
    EXPECT_EQ(dataRun(documentsList(), "Documents", documentFilters), (QStringList{QStringLiteral("NOTES.MD"), QStringLiteral("c.md"),
                                      QStringLiteral("d.markdown"), QStringLiteral("e.txt")}));
}

TEST_F(Folders, AnEmptyExtensionPartListsEveryFile)
{
    touch(dataFile("Documents/c.md"));
    touch(dataFile("Documents/f.pdf"));
    // The semicolon leaves an empty part after ".md", and that part matches every name, so the PDF
    // is listed too.
    const QStringList names = getCombinedList(QStringLiteral("Documents"), QStringLiteral(".md;"));
    EXPECT_EQ(dataRun(names, "Documents", {QStringLiteral("*")}), (QStringList{QStringLiteral("c.md"), QStringLiteral("f.pdf")}));
}
} // namespace
