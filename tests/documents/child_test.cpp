#include "MdiChild.h"
#include "OtherUser.h"
#include "ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The fatal assertion leaves only this helper, so a caller goes on after a failed open. The bytes
// are on disk once it returns, because the QFile destructor closes and flushes the file.
void writeFile(const QString& a_path, const QByteArray& a_bytes)
{
    QFile file(a_path);
    ASSERT_TRUE(file.open(QFile::WriteOnly));
    file.write(a_bytes);
}

// Gives an empty array both for an empty file and for one that cannot be opened, so only a
// comparison with non-empty bytes also proves that the file is there.
QByteArray readFile(const QString& a_path)
{
    QFile file(a_path);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

// A window closed with WA_DeleteOnClose is destroyed through a posted DeferredDelete event. The
// null receiver delivers such events for every object of this thread.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DocumentWindow : public ::testing::Test {
protected:
    // Joins the name to the directory without resolving it or asking whether it exists, so
    // "sub/../link.md" reaches the window with its detour intact.
    QString path(const char* a_name) const { return m_dir.filePath(QString::fromUtf8(a_name)); }
    QString makeFile(const char* a_name, const QByteArray& a_bytes)
    {
        writeFile(path(a_name), a_bytes);
        return path(a_name);
    }

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
};

// Turns "document12.txt" into 12 and a name of any other form into -1, so a check for a positive
// number also checks the form of the name.
int untitledNumber(const MdiChild& a_child)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^document(\\d+)\\.txt$")).match(a_child.currentFile());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST_F(DocumentWindow, UntitledDocumentsAreNumberedAndNumbersAreNotReused)
{
    int first = 0;
    {
        // The inner scope destroys this window before the next untitled one is made. A number
        // handed back on destruction would then show up again below.
        MdiChild one;
        one.newFile();
        first = untitledNumber(one);
        ASSERT_GT(first, 0);
        EXPECT_EQ(one.windowTitle(), one.currentFile() + QStringLiteral("[*]"));
    }
    // Loading a file in between must not use up a number.
    MdiChild loaded;
    ASSERT_TRUE(loaded.loadFile(makeFile("a.md", "x")));
    MdiChild two;
    two.newFile();
    // Compared with the first number rather than with 2, since earlier tests in the same process
    // may already have moved the count on.
    EXPECT_EQ(untitledNumber(two), first + 1);
}

TEST_F(DocumentWindow, LoadingNamesTheDocumentByItsCanonicalPath)
{
    const QString real = makeFile("notes.md", "# Notes\nline two\n");
    // The folder must exist, or the system could not follow "sub/.." when the file is opened.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    const QString indirect = path("sub/../link.md");
    ASSERT_TRUE(QFile::link(real, path("link.md")));

    MdiChild child;
    ASSERT_TRUE(child.loadFile(indirect));
    EXPECT_EQ(child.toPlainText(), QStringLiteral("# Notes\nline two\n"));
    // The expected path is made canonical too, because the temporary directory itself may lie
    // behind a symbolic link.
    EXPECT_EQ(child.currentFile(), QFileInfo(real).canonicalFilePath());
    EXPECT_EQ(child.windowTitle(), QStringLiteral("notes.md[*]"));
    EXPECT_FALSE(child.isWindowModified());
    EXPECT_FALSE(child.document()->isModified());
    EXPECT_TRUE(m_prompts.notices.isEmpty());
}

TEST_F(DocumentWindow, AFileThatCannotBeReadIsReportedAndChangesNothing)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.md")));
    // Two ways to fail: the first name does not exist, while the second exists but is a folder and
    // cannot be opened as a file.
    for (const char* name : {"missing.md", "folder.md"}) {
        m_prompts.notices.clear();
        MdiChild child;
        EXPECT_FALSE(child.loadFile(path(name))) << name;
        ASSERT_EQ(m_prompts.notices.size(), 1) << name;
        EXPECT_TRUE(m_prompts.notices[0].startsWith(QStringLiteral("MDI|Cannot read file ") + path(name)));
        // A refused load must not leave a temporary PDF behind either.
        EXPECT_TRUE(child.tmpFileName().isEmpty());
        EXPECT_TRUE(child.toPlainText().isEmpty());
    }
}

TEST_F(DocumentWindow, SavingWritesTheTextAndClearsTheModifiedMark)
{
    MdiChild child;
    ASSERT_TRUE(child.loadFile(makeFile("a.md", "old")));
    child.setPlainText(QStringLiteral("new text\nsecond"));
    // Set by hand so that the window is surely modified before the save, whatever setPlainText()
    // leaves in the flag. Otherwise the cleared mark below would prove nothing.
    child.document()->setModified(true);
    ASSERT_TRUE(child.isWindowModified());

    EXPECT_TRUE(child.save());
    EXPECT_EQ(readFile(path("a.md")), QByteArray("new text\nsecond"));
    EXPECT_FALSE(child.isWindowModified());
    EXPECT_TRUE(m_prompts.notices.isEmpty());
}

// The byte literal is split after \xA0 because a hex escape swallows every hex digit that follows
// it, and the letter b is one.
TEST_F(DocumentWindow, SavingKeepsEveryCharacterOfTheFile)
{
    // No-break spaces and non-ASCII text come back as they were read.
    const QByteArray bytes = "a\xC2\xA0" "b caf\xC3\xA9\n\n\xE6\xBC\xA2\n";
    MdiChild child;
    ASSERT_TRUE(child.loadFile(makeFile("keep.md", bytes)));
    child.document()->setModified(true);
    ASSERT_TRUE(child.save());
    // Fails for a save that writes toPlainText() as it stands, since that call turns no-break
    // spaces into ordinary ones.
    EXPECT_EQ(readFile(path("keep.md")), bytes);
}

TEST_F(DocumentWindow, AFailedSaveIsShownAndKeepsTheDocumentModified)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("gone")));
    MdiChild child;
    ASSERT_TRUE(child.loadFile(makeFile("gone/a.md", "old")));
    const QString name = child.currentFile();
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());
    child.insertText("edit ");

    EXPECT_FALSE(child.save());
    ASSERT_EQ(m_prompts.notices.size(), 1);
    EXPECT_EQ(m_prompts.notices[0], QStringLiteral("MDI|Cannot write file ") + name +
                                        QStringLiteral(":\nmaking a file in the folder: ") +
                                        QString::fromLocal8Bit(std::strerror(ENOENT)) + QLatin1Char('.'));
    EXPECT_TRUE(child.document()->isModified());
    EXPECT_TRUE(child.isWindowModified());
    EXPECT_EQ(child.currentFile(), name);
}

TEST_F(DocumentWindow, AFailedSaveLeavesTheOldFileWhole)
{
    const QString target = makeFile("kept.md", "original");
    MdiChild child;
    ASSERT_TRUE(child.loadFile(target));
    child.insertText("changed ");
    // A folder in the way of the new name makes the write fail.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("blocked.md")));
    EXPECT_FALSE(child.saveFile(path("blocked.md")));
    EXPECT_EQ(readFile(target), QByteArray("original"));
    // The document must keep its old name after the failure, or the next plain save would aim at
    // the blocked path.
    EXPECT_EQ(child.currentFile(), QFileInfo(target).canonicalFilePath());
}

// A save writes the file the document was, and keeps what it was: a link
// stays a link with the window naming the file it leads to, a mode stays,
// and a file the user may not write is refused with the reason.
TEST_F(DocumentWindow, ASaveKeepsWhatTheFileWas)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("notes")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dotfiles")));
    // The user must reach the folder as the other user of a read-only file.
    ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    const struct {
        const char* name;
        const char* opened; // the name the document is opened and saved under
        const char* file;   // the file that holds its text
        mode_t mode;
        bool saved;
    } cases[] = {
        {"a symlinked note", "notes/todo.md", "dotfiles/todo.md", 0644, true},
        {"a file only its owner and group read and write", "private.md", "private.md", 0660, true},
        {"a read-only file", "fixed.md", "fixed.md", 0444, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.notices.clear();
        const QString file = makeFile(c.file, "earlier\n");
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), c.mode), 0);
        if (std::strcmp(c.opened, c.file) != 0) {
            ASSERT_EQ(symlink("../dotfiles/todo.md", QFile::encodeName(path(c.opened)).constData()), 0);
        }
        // Root writes any file: the save runs as an unprivileged user owning it.
        OtherUser user({QFile::encodeName(file).toStdString(), QFile::encodeName(m_dir.path()).toStdString(),
                        QFile::encodeName(path("notes")).toStdString(),
                        QFile::encodeName(path("dotfiles")).toStdString()});
        if (!user.unavailable().empty())
            GTEST_SKIP() << user.unavailable();
        MdiChild child;
        ASSERT_TRUE(child.loadFile(path(c.opened)));
        child.insertText("later ");
        EXPECT_EQ(child.saveFile(path(c.opened)), c.saved);
        EXPECT_EQ(child.currentFile(), QFileInfo(file).canonicalFilePath());
        EXPECT_EQ(readFile(file), c.saved ? QByteArray("later earlier\n") : QByteArray("earlier\n"));
        struct stat info {};
        EXPECT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(QFileInfo(path(c.opened)).isSymLink(), std::strcmp(c.opened, c.file) != 0);
        EXPECT_EQ(child.document()->isModified(), !c.saved);
        if (c.saved) {
            EXPECT_TRUE(m_prompts.notices.isEmpty()) << m_prompts.notices.join('\n').toStdString();
        } else {
            EXPECT_EQ(m_prompts.notices, QStringList(QStringLiteral("MDI|Cannot write file ") + path(c.opened) +
                                                     QStringLiteral(":\nopening: ") +
                                                     QString::fromLocal8Bit(std::strerror(EACCES)) + "."));
        }
    }
    EXPECT_EQ(QDir(path("dotfiles")).entryList(QDir::Files | QDir::Hidden), QStringList{"todo.md"});
    EXPECT_EQ(QDir(path("notes")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"todo.md"});
}

TEST_F(DocumentWindow, CancellingSaveAsKeepsTheDocumentUntitledAndModified)
{
    MdiChild child;
    child.newFile();
    const QString name = child.currentFile();
    child.insertText("text");
    // No file name is queued, so the Save As question counts as cancelled.
    EXPECT_FALSE(child.save());
    ASSERT_EQ(m_prompts.proposedNames, QStringList{name});
    EXPECT_EQ(child.currentFile(), name);
    EXPECT_TRUE(child.isWindowModified());

    // The document is still untitled, so this save asks again and now receives a name.
    m_prompts.fileNames.push_back(path("named.md"));
    EXPECT_TRUE(child.save());
    EXPECT_EQ(child.userFriendlyCurrentFile(), QStringLiteral("named.md"));
    EXPECT_EQ(readFile(path("named.md")), QByteArray("text"));
}

// One reply to the question on closing and what must follow from it. The field written is looked
// at only for a document loaded from a file, as an untitled one has no file to compare.
struct SaveQuestionCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool untitled;
    bool closes;
    bool written;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const SaveQuestionCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

class SaveQuestion : public DocumentWindow, public ::testing::WithParamInterface<SaveQuestionCase> {};

TEST_P(SaveQuestion, DecidesWhetherTheWindowCloses)
{
    // The window deletes itself on closing, so it must come from the heap. QPointer turns null
    // when that happens, which makes the deletion visible to the test.
    QPointer<MdiChild> child = new MdiChild;
    if (GetParam().untitled)
        child->newFile();
    else
        ASSERT_TRUE(child->loadFile(makeFile("q.md", "old")));
    // The cursor stands at the start after loading, so "new " goes in front of "old" and a written
    // file holds "new old".
    child->insertText("new ");
    m_prompts.answers.push_back(GetParam().answer);

    EXPECT_EQ(child->close(), GetParam().closes);
    ASSERT_EQ(m_prompts.questions.size(), 1);
    // The start and the end are checked separately because the document name between the quotes
    // differs from case to case.
    EXPECT_TRUE(m_prompts.questions[0].startsWith(QStringLiteral("MDI|'")));
    EXPECT_TRUE(m_prompts.questions[0].endsWith(QStringLiteral("' has been modified.\nDo you want to save your changes?")));
    EXPECT_EQ(m_prompts.askedButtons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (!GetParam().untitled) {
        EXPECT_EQ(readFile(path("q.md")), GetParam().written ? QByteArray("new old") : QByteArray("old"));
    }
    runDeferredDeletes();
    EXPECT_EQ(child.isNull(), GetParam().closes);
    // Frees the window when the close was refused. After a real close the pointer is null and the
    // delete does nothing.
    delete child.data();
}

const SaveQuestionCase s_saveQuestionCases[] = {
    {"Save", QMessageBox::Save, false, true, true},
    {"Discard", QMessageBox::Discard, false, true, false},
    {"Cancel", QMessageBox::Cancel, false, false, false},
    // Save on an untitled document whose Save As is cancelled refuses the close.
    {"SaveUntitled", QMessageBox::Save, true, false, false},
};

// The case name becomes the last part of the test name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion, ::testing::ValuesIn(s_saveQuestionCases),
                         [](const ::testing::TestParamInfo<SaveQuestionCase>& a_info) { return a_info.param.name; });

struct UndecodableCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const UndecodableCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

// Read as UTF-8 whatever the locale of the test run.
class UndecodableFile : public DocumentWindow, public ::testing::WithParamInterface<UndecodableCase> {
protected:
    void SetUp() override { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }
    void TearDown() override { QTextCodec::setCodecForLocale(nullptr); }
};

TEST_P(UndecodableFile, IsNamedAtOpenAndWrittenOverOnlyWhenTheUserAgrees)
{
    const QByteArray& bytes = GetParam().bytes;
    const QString file = makeFile("odd.md", bytes);
    QPointer<MdiChild> child = new MdiChild;
    ASSERT_TRUE(child->loadFile(file));
    ASSERT_EQ(m_prompts.notices.size(), 1);
    EXPECT_TRUE(m_prompts.notices[0].startsWith(QStringLiteral("MDI|") + file +
                                                QStringLiteral(" holds bytes that cannot be shown")))
        << m_prompts.notices[0].toStdString();
    EXPECT_TRUE(child->toPlainText().contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_FALSE(child->document()->isModified());

    child->insertText("edit ");
    const QString edited = child->toPlainText();
    m_prompts.answers = {QMessageBox::No};
    EXPECT_FALSE(child->save());
    ASSERT_EQ(m_prompts.questions.size(), 1);
    EXPECT_TRUE(m_prompts.questions[0].startsWith(QStringLiteral("MDI|") + child->currentFile()));
    EXPECT_EQ(m_prompts.askedButtons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_EQ(child->toPlainText(), edited);
    EXPECT_TRUE(child->document()->isModified());
    EXPECT_EQ(m_prompts.notices.size(), 1); // a refusal is no write failure

    // Save in the close question meets the same question; No keeps the window.
    m_prompts.answers = {QMessageBox::Save, QMessageBox::No};
    EXPECT_FALSE(child->close());
    EXPECT_EQ(m_prompts.questions.size(), 3);
    EXPECT_EQ(readFile(file), bytes);

    m_prompts.answers = {QMessageBox::Yes};
    EXPECT_TRUE(child->save());
    EXPECT_EQ(readFile(file), edited.toUtf8());
    EXPECT_FALSE(child->document()->isModified());

    // The file now holds what the editor shows: no more questions.
    child->insertText("more ");
    EXPECT_TRUE(child->save());
    EXPECT_EQ(m_prompts.questions.size(), 4);
    delete child.data();
}

const UndecodableCase s_undecodableCases[] = {
    {"Latin1Letter", QByteArray("caf\xE9 au lait\n")},
    {"StrayByte", QByteArray("one \x80 two\n")},
    {"BinaryFile", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\xff", 20)},
    {"CutOffAtTheEnd", QByteArray("price 5 \xE2\x82")},
};

INSTANTIATE_TEST_SUITE_P(Files, UndecodableFile, ::testing::ValuesIn(s_undecodableCases),
                         [](const ::testing::TestParamInfo<UndecodableCase>& a_info) { return a_info.param.name; });

TEST_F(DocumentWindow, AnUnmodifiedDocumentClosesWithoutAQuestion)
{
    QPointer<MdiChild> child = new MdiChild;
    child->newFile();
    EXPECT_TRUE(child->close());
    EXPECT_TRUE(m_prompts.questions.isEmpty());
    runDeferredDeletes();
    EXPECT_TRUE(child.isNull());

    // Nor does one whose edits were saved.
    QPointer<MdiChild> saved = new MdiChild;
    ASSERT_TRUE(saved->loadFile(makeFile("saved.md", "old")));
    saved->insertText("new ");
    ASSERT_TRUE(saved->save());
    EXPECT_TRUE(saved->close());
    EXPECT_TRUE(m_prompts.questions.isEmpty());
    runDeferredDeletes();
    EXPECT_TRUE(saved.isNull());
}

// Positions lie between characters: 2 and 6 in "a word b" select "word", while equal positions
// place a bare cursor. The command is a pointer to a member function, so one test body can run
// them all.
struct EditCase {
    const char* name;
    void (MdiChild::*command)();
    const char* text;
    int selectionStart;
    int selectionEnd;
    const char* expected;
};

void PrintTo(const EditCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

// With the cursor at 4 and no selection, bold takes the whole word around it. In an empty text
// there is no word, and the two pairs of asterisks are inserted alone.
const EditCase s_editCases[] = {
    {"BoldSelection", &MdiChild::bold, "a word b", 2, 6, "a **word** b"},
    {"BoldWordUnderCursor", &MdiChild::bold, "a word b", 4, 4, "a **word** b"},
    {"BoldNothing", &MdiChild::bold, "", 0, 0, "****"},
    {"Italic", &MdiChild::italic, "x", 0, 1, "*x*"},
    {"Quote", &MdiChild::quote, "x", 0, 1, "`x`"},
    {"Heading1", &MdiChild::heading1, "Title", 0, 5, "# Title #"},
    {"Heading2", &MdiChild::heading2, "Title", 0, 5, "## Title ##"},
    {"Heading3", &MdiChild::heading3, "Title", 0, 5, "### Title ###"},
    {"Heading4", &MdiChild::heading4, "Title", 0, 5, "#### Title ####"},
    {"HorizontalRule", &MdiChild::horizontalRule, "ab", 1, 1, "a----------b"},
    {"TimestampReplacesSelection", &MdiChild::timestamp, "abc", 1, 2, "a[TIMESTAMP]c"},
    {"PageNumber", &MdiChild::pageNumber, "", 0, 0, "[PAGENUM]"},
    {"PageCount", &MdiChild::pageCount, "", 0, 0, "[PAGECOUNT]"},
    {"DeleteSelection", &MdiChild::del, "abcd", 1, 3, "ad"},
};

class EditingCommands : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditingCommands, ChangeTheTextInOneUndoStep)
{
    const EditCase& edit = GetParam();
    MdiChild child;
    child.setPlainText(QString::fromUtf8(edit.text));
    QTextCursor cursor = child.textCursor();
    cursor.setPosition(edit.selectionStart);
    // The first call moves both anchor and position, and KeepAnchor then moves the position alone,
    // which spans the selection.
    cursor.setPosition(edit.selectionEnd, QTextCursor::KeepAnchor);
    child.setTextCursor(cursor);

    (child.*edit.command)();
    EXPECT_EQ(child.toPlainText(), QString::fromUtf8(edit.expected));
    // A single undo must bring the old text back. A command that recorded its opening and closing
    // marks as separate steps would leave one of them behind.
    child.undo();
    EXPECT_EQ(child.toPlainText(), QString::fromUtf8(edit.text));
}

INSTANTIATE_TEST_SUITE_P(Commands, EditingCommands, ::testing::ValuesIn(s_editCases),
                         [](const ::testing::TestParamInfo<EditCase>& a_info) { return a_info.param.name; });

TEST(DocumentWindowEditing, DeleteWithoutSelectionDoesNothing)
{
    MdiChild child;
    child.setPlainText(QStringLiteral("abc"));
    child.del();
    EXPECT_EQ(child.toPlainText(), QStringLiteral("abc"));
    // Setting the plain text empties the undo history, so a step found here could only come from
    // del().
    EXPECT_FALSE(child.document()->isUndoAvailable());
}

TEST_F(DocumentWindow, EachWindowOwnsATemporaryPdfRemovedBeforeClosingIsSignalled)
{
    // Declared outside the scope so that the names outlive the windows and can still be looked up
    // after both are destroyed.
    QString names[2];
    bool goneWhenClosing = false;
    {
        MdiChild one;
        one.newFile();
        MdiChild two;
        ASSERT_TRUE(two.loadFile(makeFile("b.md", "b")));
        names[0] = one.tmpFileName();
        names[1] = two.tmpFileName();
        for (const QString& name : names) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^/var/tmp/tmpfile-......\\.pdf$")).match(name).hasMatch())
                << name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(name));
        }
        EXPECT_NE(names[0], names[1]);
        // Looks for the file at the moment the signal arrives, not after the window is gone. The
        // flag starts false, so a signal that never comes fails the test as well.
        QObject::connect(&one, &MdiChild::closing, [&] { goneWhenClosing = !QFileInfo::exists(names[0]); });
    }
    EXPECT_TRUE(goneWhenClosing);
    EXPECT_FALSE(QFileInfo::exists(names[1]));
}

TEST_F(DocumentWindow, ATemporaryPdfThatCannotBeMadeIsReportedOnceAndTheDocumentStillWorks)
{
    CapturingLogger logger;
    MdiChild::setTemporaryFolder(path("no-such-folder"));
    MdiChild child;
    child.newFile();
    // The folder is a static setting shared by later windows, so it is put back before the first
    // fatal assertion could leave the test.
    MdiChild::setTemporaryFolder(QStringLiteral("/var/tmp"));

    EXPECT_TRUE(child.tmpFileName().isEmpty());
    ASSERT_EQ(logger.errors.size(), 1);
    EXPECT_TRUE(logger.errors[0].contains(QStringLiteral("no-such-folder")));
    child.insertText("still editable");
    m_prompts.fileNames.push_back(path("saved.md"));
    EXPECT_TRUE(child.save());
    // Still one error after saving: the missing PDF is not reported a second time.
    EXPECT_EQ(logger.errors.size(), 1);
    EXPECT_TRUE(m_prompts.notices.isEmpty());
}

TEST(DocumentWindowLook, HighlightsItsTextAsPlainCourier)
{
    MdiChild child;
    child.setPlainText(QStringLiteral("# Heading"));
    // These ranges are the additional formats that a syntax highlighter puts on the layout, so a
    // non-empty list shows that one is attached to the document.
    EXPECT_FALSE(child.document()->firstBlock().layout()->formats().isEmpty());
    EXPECT_EQ(child.styleSheet(), QStringLiteral("QTextEdit { font: 12pt \"Courier\"; }"));
    EXPECT_FALSE(child.acceptRichText());
    EXPECT_TRUE(child.testAttribute(Qt::WA_DeleteOnClose));
}

TEST(DocumentWindowSignals, ContentChangesAreRelayed)
{
    MdiChild child;
    int changes = 0;
    QObject::connect(&child, &MdiChild::documentContentsChanged, [&] { ++changes; });
    child.insertText("a");
    child.insertText("b");
    // Exactly one signal for each insertion, neither merged nor doubled.
    EXPECT_EQ(changes, 2);
}
} // namespace
