#include "DocOutput.h"
#include "FileSizeLimit.h"
#include "OtherUser.h"
#include "PdfProbe.h"
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PdfSave : public ::testing::Test {
protected:
    QString path(const char* a_name) const { return m_dir.filePath(QString::fromUtf8(a_name)); }
    QByteArray bytes(const QString& a_path) const
    {
        QFile file(a_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // A device holding one page with a_lines lines of text.
    static std::unique_ptr<DocOutputDevice> document(int a_lines, const char* a_word)
    {
        auto device = std::make_unique<DocOutputDevice>();
        auto page = device->newPage();
        for (int i = 0; i < a_lines; ++i)
            page->drawText(40, 40 + 14 * i, (std::string(a_word) + " line " + std::to_string(i)).c_str());
        return device;
    }
    static HPDF_UINT32 savedSize(DocOutputDevice& a_device)
    {
        std::vector<char> buffer(1 << 22);
        HPDF_UINT32 length = HPDF_UINT32(buffer.size());
        EXPECT_EQ(a_device.finalize(buffer.data(), &length), HPDF_OK);
        return length;
    }
    static mode_t modeOf(const QString& a_path)
    {
        struct stat info {};
        stat(QFile::encodeName(a_path).constData(), &info);
        return info.st_mode & 07777;
    }
    static HPDF_STATUS save(DocOutputDevice& a_device, const QString& a_path)
    {
        return a_device.finalize(QFile::encodeName(a_path).constData());
    }

    QTemporaryDir m_dir;
};

TEST_F(PdfSave, AFailedSaveLeavesTheEarlierPdfByteForByte)
{
    const QString target = path("report.pdf");
    ASSERT_EQ(save(*document(1, "earlier"), target), HPDF_OK);
    const QByteArray earlier = bytes(target);
    ASSERT_FALSE(earlier.isEmpty());

    auto later = document(40, "later");
    const HPDF_UINT32 size = savedSize(*later);
    HPDF_STATUS status = HPDF_OK;
    {
        FileSizeLimit full(size / 2); // the write stops half-way, as on a full disk
        status = save(*later, target);
    }
    EXPECT_NE(status, HPDF_OK);
    EXPECT_TRUE(bytes(target) == earlier) << "the earlier PDF became " << bytes(target).size() << " bytes";
    EXPECT_EQ(entries(), QStringList{"report.pdf"}) << "no temporary is left behind";

    // The document itself is fine: once there is room it saves.
    ASSERT_EQ(save(*later, target), HPDF_OK);
    EXPECT_EQ(qpdfCheck(target), "");
    EXPECT_EQ(entries(), QStringList{"report.pdf"});
}

TEST_F(PdfSave, ASaveThatCannotStartLeavesNothingBehind)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.pdf"));
    auto device = document(1, "text");
    for (const QString& target : {path("folder.pdf"), path("missing/out.pdf")}) {
        EXPECT_NE(save(*device, target), HPDF_OK) << target.toStdString();
        EXPECT_EQ(entries(), QStringList{"folder.pdf"}) << target.toStdString();
        EXPECT_TRUE(QFileInfo(path("folder.pdf")).isDir());
    }
}

// A new PDF gets the mode any new file gets, not the temporary's private
// one; a replaced PDF keeps its mode, the preview's private file too.
TEST_F(PdfSave, TheSavedFileHasTheModeOfTheFileItReplaces)
{
    struct Mask {
        mode_t old = umask(027);
        ~Mask() { umask(old); }
    } mask;
    const struct {
        const char* name;
        int earlierMode; // -1: no earlier file
        mode_t expected;
    } cases[] = {
        {"new.pdf", -1, 0640},
        {"shared.pdf", 0664, 0664},
        {"preview.pdf", 0600, 0600},
    };
    auto device = document(1, "text");
    for (const auto& c : cases) {
        const QString target = path(c.name);
        if (c.earlierMode >= 0) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            ASSERT_EQ(chmod(QFile::encodeName(target).constData(), mode_t(c.earlierMode)), 0);
        }
        EXPECT_EQ(save(*device, target), HPDF_OK) << c.name;
        EXPECT_EQ(modeOf(target), c.expected) << c.name;
        EXPECT_TRUE(bytes(target).startsWith("%PDF-")) << c.name;
    }
}

TEST_F(PdfSave, ALinkAtThePathStaysALinkToTheNewPdf)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    QFile earlier(path("real/out.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    ASSERT_EQ(symlink("real/out.pdf", QFile::encodeName(path("link.pdf")).constData()), 0);

    ASSERT_EQ(save(*document(1, "text"), path("link.pdf")), HPDF_OK);
    EXPECT_TRUE(QFileInfo(path("link.pdf")).isSymLink());
    EXPECT_TRUE(bytes(path("real/out.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

TEST_F(PdfSave, AWritablePdfInAFolderThatTakesNoNewFilesIsWrittenOverInPlace)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked"));
    const QString target = path("locked/out.pdf");
    ASSERT_EQ(save(*document(1, "earlier"), target), HPDF_OK);
    auto later = document(3, "later");
    HPDF_STATUS status = HPDF_INVALID_DOCUMENT;
    {
        ReadOnlyFolder locked(target.toStdString());
        if (!locked.unavailable().empty())
            GTEST_SKIP() << locked.unavailable();
        status = save(*later, target);
    }
    EXPECT_EQ(status, HPDF_OK);
    EXPECT_TRUE(runTool("pdftotext", {target, "-"}).contains("later line 2"));
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

TEST_F(PdfSave, ALinkToAFileNotMadeYetMakesItAndStaysALink)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    ASSERT_EQ(symlink("real/out.pdf", QFile::encodeName(path("link.pdf")).constData()), 0);

    ASSERT_EQ(save(*document(1, "text"), path("link.pdf")), HPDF_OK);
    EXPECT_TRUE(QFileInfo(path("link.pdf")).isSymLink());
    EXPECT_TRUE(bytes(path("real/out.pdf")).startsWith("%PDF-"));
}

// The folder takes new files, so only the file's own protection can refuse
// the save. Root writes any file: under root the save runs as an
// unprivileged user who owns the folder and the file.
TEST_F(PdfSave, APdfTheUserMayNotWriteIsRefusedAndKept)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("mine"));
    const QString target = path("mine/out.pdf");
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const QByteArray folder = QFile::encodeName(path("mine"));
    const QByteArray file = QFile::encodeName(target);
    ASSERT_EQ(chmod(file.constData(), 0444), 0);
    auto later = document(1, "later");

    // The other user must reach the folder through the test's own.
    const QByteArray parent = QFile::encodeName(m_dir.path());
    ASSERT_EQ(chmod(parent.constData(), 0711), 0);
    OtherUser user({folder.toStdString(), file.toStdString()});
    if (!user.unavailable().empty())
        GTEST_SKIP() << user.unavailable();
    if (faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "this user may write any file";

    EXPECT_NE(save(*later, target), HPDF_OK);
    EXPECT_EQ(bytes(target), QByteArray("earlier"));
    EXPECT_EQ(modeOf(target), mode_t(0444));
    EXPECT_EQ(QDir(path("mine")).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

} // namespace
