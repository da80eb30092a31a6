/*
 * Saves a document, a style and a template over an existing file whose folder is locked, and
 * checks that the new text arrives or that a failed write is reported. Each case prepares its
 * object first and hands back a function that does the save, which the tests call while a
 * ReadOnlyFolder is alive. Where the lock cannot be set up, the test is skipped with the reason.
 */
#include "DocStyle.h"
#include "DocTemplate.h"
#include "FileSizeLimit.h"
#include "MdiChild.h"
#include "ReadOnlyFolder.h"
#include "ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A save of the user's own files: prepared with a text before the folder is
// locked, run while it is.
struct SaveCase {
    const char* name;
    const char* fileName;
    // Called before the lock; the function it returns runs under it. That function shares
    // ownership of the object, which therefore outlives prepare.
    std::function<std::function<bool()>(const QString& a_path, const std::string& a_text)> prepare;
};

const SaveCase s_saveCases[] = {
    {"Document", "notes.md",
     [](const QString& a_path, const std::string& a_text) -> std::function<bool()> {
         auto child = std::make_shared<MdiChild>();
         // A failed load becomes a save that returns false, so the test fails on its result
         // instead of saving an empty document.
         if (!child->loadFile(a_path))
             return [] { return false; };
         child->setPlainText(QString::fromStdString(a_text));
         return [child, a_path] { return child->saveFile(a_path); };
     }},
    {"Style", "Report.style",
     [](const QString& a_path, const std::string& a_text) -> std::function<bool()> {
         auto style = std::make_shared<DocStyle>();
         style->setName(a_text);
         const std::string path = a_path.toStdString();
         return [style, path] { return style->writeStyleFile(path); };
     }},
    {"Template", "Page.template",
     [](const QString& a_path, const std::string& a_text) -> std::function<bool()> {
         auto pageTemplate = std::make_shared<DocTemplate>();
         pageTemplate->AddItem(DocItemType::Label);
         // A copy of the item just added. Changing it has no effect on the template until
         // UpdateItem() stores it at the last index, size minus one.
         DocTemplateItem label = pageTemplate->Items().back();
         label.text = a_text;
         pageTemplate->UpdateItem(int(pageTemplate->Items().size()) - 1, label);
         // Captured by value below, so the pointer from constData() is still valid when the save
         // runs.
         const QByteArray path = QFile::encodeName(a_path);
         return [pageTemplate, path] { return pageTemplate->WriteTemplateFile(path.constData()); };
     }},
};

class SaveInReadOnlyFolder : public ::testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("locked")));
        m_path = m_dir.filePath(QStringLiteral("locked/")) + QString::fromUtf8(GetParam().fileName);
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has to exist before the folder is locked, and its text must be gone after a
        // good save. Closing the file at the end of SetUp() writes it out.
        file.write("earlier text\n");
    }
    QByteArray contents() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_path;
    ScriptedPrompts m_prompts;
};

TEST_P(SaveInReadOnlyFolder, AWritableFileIsWrittenOverInPlace)
{
    const std::function<bool()> save = GetParam().prepare(m_path, "fresh words");
    // Starts as the opposite of what is expected, so the check cannot pass unless the save ran.
    bool saved = false;
    {
        // The inner scope ends the lock before the file and its folder are examined.
        ReadOnlyFolder locked(m_path.toStdString());
        if (!locked.unavailable().empty())
            GTEST_SKIP() << locked.unavailable();
        saved = save();
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(contents().contains("fresh words")) << contents().constData();
    EXPECT_FALSE(contents().contains("earlier text"));
    EXPECT_TRUE(m_prompts.notices.isEmpty()) << m_prompts.notices.join('\n').toStdString();
    // The saved file must be alone in the folder, with no temporary or backup copy beside it.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("locked"))).entryList(QDir::Files),
              QStringList{QString::fromUtf8(GetParam().fileName)});
}

// Written in place, a save stopped by the file size limit must still be
// reported, and the file stays where it was.
TEST_P(SaveInReadOnlyFolder, AFailedWriteInPlaceIsReported)
{
    // 20000 characters are far more than the limit of 512 set below, so the write cannot be
    // completed.
    const std::function<bool()> save = GetParam().prepare(m_path, std::string(20000, 'w'));
    bool saved = true;
    std::string unavailable;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
        ReadOnlyFolder locked(m_path.toStdString());
        // Kept for after the block: GTEST_SKIP() returns from the test, and the captured output
        // has to be released first.
        unavailable = locked.unavailable();
        if (unavailable.empty()) {
            // Declared after the lock and so lifted before it; it covers nothing but the save.
            FileSizeLimit full(512);
            saved = save();
        }
    }
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    EXPECT_FALSE(saved);
    EXPECT_TRUE(QFileInfo::exists(m_path));
}

INSTANTIATE_TEST_SUITE_P(UserFiles, SaveInReadOnlyFolder, ::testing::ValuesIn(s_saveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& a_info) { return a_info.param.name; });

} // namespace
