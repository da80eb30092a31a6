/*
 * Drives the main window through its actions, openFile() and drop events, then compares the open
 * documents, the status text, the recent files and the questions asked. Dialog answers are queued
 * in m_prompts before the step that asks for them, and a test that closes a document calls
 * settle() before it counts the windows. Paths are compared in canonical form, the form in which
 * the window reports them. The drop tests run one body over a table of cases, and the last test
 * builds a window without the fixture.
 */
#include "MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {
// Resolves links and ".." to one spelling of the path. Qt returns an empty string for a file that
// does not exist, so call this after the file has been created.
QString canonical(const QString& a_path)
{
    return QFileInfo(a_path).canonicalFilePath();
}

TEST_F(MainWindowTest, OpensANamedFileIntoAShownDocumentWindow)
{
    const QString file = makeFile(QStringLiteral("one.md"), "# One");
    EXPECT_TRUE(m_window->openFile(file));
    ASSERT_EQ(documentCount(), 1);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->toPlainText(), QStringLiteral("# One"));
    EXPECT_TRUE(active()->isVisible());
    EXPECT_EQ(statusText(), QStringLiteral("File loaded"));
    EXPECT_EQ(recentFiles(), QStringList{canonical(file)});
}

TEST_F(MainWindowTest, AnEmptyPathOpensNothing)
{
    EXPECT_FALSE(m_window->openFile(QString()));
    m_window->open(); // the open question is cancelled
    EXPECT_EQ(documentCount(), 0);
    EXPECT_TRUE(recentFiles().isEmpty());
}

TEST_F(MainWindowTest, TheOpenCommandOpensTheChosenFile)
{
    // The name must be queued before the trigger, because the open question is answered during it.
    m_prompts.fileNames.push_back(makeFile(QStringLiteral("chosen.md")));
    m_ui->actionOpen->trigger();
    ASSERT_EQ(documentCount(), 1);
    EXPECT_EQ(active()->userFriendlyCurrentFile(), QStringLiteral("chosen.md"));
}

TEST_F(MainWindowTest, AFileThatCannotBeReadLeavesNoWindowAndNoRecentEntry)
{
    EXPECT_FALSE(m_window->openFile(path(QStringLiteral("missing.md"))));
    settle();
    EXPECT_EQ(documentCount(), 0);
    EXPECT_EQ(m_prompts.notices.size(), 1);
    EXPECT_EQ(statusText(), QStringLiteral("Unable to load file"));
    EXPECT_TRUE(recentFiles().isEmpty());
}

TEST_F(MainWindowTest, TheSameFileUnderAnyPathGivesOneWindowAndActivatesIt)
{
    const QString first = makeFile(QStringLiteral("first.md"));
    const QString second = makeFile(QStringLiteral("second.md"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(first, path(QStringLiteral("link.md"))));
    ASSERT_TRUE(m_window->openFile(first));
    ASSERT_TRUE(m_window->openFile(second));
    ASSERT_EQ(active()->currentFile(), canonical(second));

    // Three spellings of first.md: its own path, a link to it, and a detour through sub, which has
    // to exist for ".." to resolve.
    for (const QString& other : {first, path(QStringLiteral("link.md")), path(QStringLiteral("sub/../first.md"))}) {
        // Putting second.md in front before each round makes the check on active() prove that
        // openFile() switched windows, not that first.md was still active from the round before.
        m_window->setActiveSubWindow(m_window->findMdiChild(second));
        EXPECT_TRUE(m_window->openFile(other)) << other.toStdString();
        EXPECT_EQ(documentCount(), 2);
        EXPECT_EQ(active()->currentFile(), canonical(first));
    }
    // A missing file has an empty canonical path, and the lookup must answer null for it instead
    // of one of the two open windows.
    EXPECT_EQ(m_window->findMdiChild(path(QStringLiteral("missing.md"))), nullptr);
}

TEST_F(MainWindowTest, RecentFilesHoldTheLastFiveNewestFirst)
{
    QStringList opened;
    for (int i = 1; i <= 6; ++i) {
        // Prepending gives f6, f5, f4, f3, f2, f1 after six rounds, so mid(0, 5) is f6 to f2 and
        // the oldest, f1, has dropped out.
        opened.prepend(canonical(makeFile(QStringLiteral("f%1.md").arg(i))));
        ASSERT_TRUE(m_window->openFile(opened.first()));
    }
    EXPECT_EQ(recentFiles(), opened.mid(0, 5));

    const QList<QAction*> entries = m_ui->menuFile->actions();
    QStringList shown;
    // Recent entries are told from the other actions by their data, a path inside the temporary
    // folder. Their text shows a number and the bare file name.
    for (QAction* entry : entries)
        if (entry->isVisible() && entry->data().toString().startsWith(m_dir.path()))
            shown << entry->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("&1 f6.md"), QStringLiteral("&2 f5.md"), QStringLiteral("&3 f4.md"),
                                  QStringLiteral("&4 f3.md"), QStringLiteral("&5 f2.md")}));

    // Reopening an open file activates it and leaves the order alone.
    ASSERT_TRUE(m_window->openFile(opened[3]));
    // opened[3] is f3.md, fourth in the list. Had the reopening counted as a new use, the list
    // would now read f3, f6, f5, f4, f2.
    EXPECT_EQ(recentFiles(), opened.mid(0, 5));
}

TEST_F(MainWindowTest, ARecentEntryOpensItsFileAgain)
{
    const QString file = canonical(makeFile(QStringLiteral("again.md")));
    ASSERT_TRUE(m_window->openFile(file));
    m_ui->actionClose->trigger();
    settle();
    ASSERT_EQ(documentCount(), 0);

    QAction* entry = nullptr;
    for (QAction* action : m_ui->menuFile->actions())
        if (action->data().toString() == file)
            entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    entry->trigger();
    ASSERT_EQ(documentCount(), 1);
    EXPECT_EQ(active()->currentFile(), file);
}

TEST_F(MainWindowTest, WithNoRecentFilesTheEntriesAndTheirSeparatorAreHidden)
{
    int visibleSeparators = 0;
    for (QAction* action : m_ui->menuFile->actions()) {
        // Reads as "if visible, then without data": the recent entries carry a path as their data,
        // the fixed actions carry none.
        EXPECT_TRUE(!action->isVisible() || action->data().isNull());
        visibleSeparators += action->isSeparator() && action->isVisible();
    }
    // A filled menu has five separators, one of them between the recent entries and Exit. With
    // nothing to list that one is hidden too, which leaves four.
    EXPECT_EQ(visibleSeparators, 4);
}

TEST_F(MainWindowTest, SavingUnderANewNamePutsItFirstAndSavingAgainMovesNothing)
{
    const QString other = canonical(makeFile(QStringLiteral("other.md")));
    ASSERT_TRUE(m_window->openFile(other));
    m_ui->actionNew->trigger();
    active()->insertText("fresh");
    // A new document has no path yet, so its first save asks for a name. The second save below has
    // one and must not ask.
    m_prompts.fileNames.push_back(path(QStringLiteral("fresh.md")));
    m_ui->actionSave->trigger();
    // Resolved after the save, since the file does not exist before it.
    const QString fresh = canonical(path(QStringLiteral("fresh.md")));
    EXPECT_EQ(statusText(), QStringLiteral("File saved"));
    EXPECT_EQ(recentFiles(), (QStringList{fresh, other}));

    m_ui->actionSave->trigger();
    EXPECT_EQ(recentFiles(), (QStringList{fresh, other}));
    EXPECT_TRUE(m_prompts.fileNames.empty());
}

TEST_F(MainWindowTest, ASaveAnsweredFromTheCloseQuestionPutsTheFileFirst)
{
    const QString named = canonical(makeFile(QStringLiteral("named.md")));
    const QString other = canonical(makeFile(QStringLiteral("other.md")));
    ASSERT_TRUE(m_window->openFile(named));
    m_ui->actionNew->trigger();
    active()->insertText("fresh");
    ASSERT_TRUE(m_window->openFile(other));
    // The untitled document is open as well but has no file, so it is missing from the list.
    ASSERT_EQ(recentFiles(), (QStringList{other, named}));

    // The untitled document, then the named one, each saved as it closes.
    m_prompts.answers = {QMessageBox::Save, QMessageBox::Save};
    // One name for two saves: the untitled document needs it, the named one is written to its own
    // path.
    m_prompts.fileNames.push_back(path(QStringLiteral("fresh.md")));
    // The list comes in order of creation by default: named.md is 0, the untitled document 1 and
    // other.md 2.
    m_window->setActiveSubWindow(m_ui->mdiArea->subWindowList()[1]);
    m_ui->actionClose->trigger();
    settle();
    const QString fresh = canonical(path(QStringLiteral("fresh.md")));
    EXPECT_EQ(recentFiles(), (QStringList{fresh, other, named}));

    m_window->setActiveSubWindow(m_window->findMdiChild(named));
    active()->insertText("changed ");
    m_ui->actionClose->trigger();
    settle();
    // named.md was last in the list and moves to the front, while fresh.md and other.md keep their
    // order.
    EXPECT_EQ(recentFiles(), (QStringList{named, fresh, other}));
    EXPECT_EQ(m_prompts.questions.size(), 2);
    EXPECT_EQ(documentCount(), 1);
}

TEST_F(MainWindowTest, AFailedSaveSaysNothingOfSuccessAndKeepsTheRecentFiles)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("gone")));
    ASSERT_TRUE(m_window->openFile(makeFile(QStringLiteral("gone/doc.md"))));
    const QStringList before = recentFiles();
    // The document stays open while its folder disappears, so the next save has nowhere to write.
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());
    active()->insertText("unsaved ");

    m_ui->actionSave->trigger();
    EXPECT_NE(statusText(), QStringLiteral("File saved"));
    EXPECT_EQ(m_prompts.notices.size(), 1);
    // The document must stay marked as modified, or closing it later would lose the text without a
    // question.
    EXPECT_TRUE(active()->document()->isModified());
    EXPECT_EQ(recentFiles(), before);

    m_ui->actionSave_As->trigger(); // cancelled
    EXPECT_NE(statusText(), QStringLiteral("File saved"));
}

// Names the files drop0.md, drop1.md and so on, matching those the test creates. The cast is
// needed because event() is public in QObject but protected in the widget classes; being virtual,
// it still runs the window's own handler.
void dropUrls(MdiWindow& a_window, int a_count, const QString& a_folder)
{
    QList<QUrl> urls;
    for (int i = 0; i < a_count; ++i)
        urls << QUrl::fromLocalFile(a_folder + QStringLiteral("/drop%1.md").arg(i));
    // The event holds a mere pointer to this object, so it has to live until event() has returned.
    QMimeData data;
    data.setUrls(urls);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Delivered straight to the window: outside a real drag the application
    // routes drops only to the target of a drag in progress.
    static_cast<QObject&>(a_window).event(&drop);
}

struct DropCase {
    const char* name;
    int files;
    std::vector<QMessageBox::StandardButton> answers;
    int questions;
    int opened;
};

// GoogleTest finds this by argument lookup and prints the case by name instead of as raw bytes, so
// it must stay in the namespace of DropCase.
void PrintTo(const DropCase& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

// WithParamInterface adds the parameter without a second test base class, which TestWithParam
// would bring in beside MainWindowTest.
class DroppedFiles : public MainWindowTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedFiles, AreOpenedWithOneQuestionAfterTheTenth)
{
    for (int i = 0; i < GetParam().files; ++i)
        makeFile(QStringLiteral("drop%1.md").arg(i));
    m_prompts.answers.assign(GetParam().answers.begin(), GetParam().answers.end());
    dropUrls(*m_window, GetParam().files, m_dir.path());
    EXPECT_EQ(m_prompts.questions.size(), GetParam().questions);
    if (GetParam().questions) {
        EXPECT_EQ(m_prompts.questions[0],
                  QStringLiteral("Confirm Opening|Do you want to continue opening more dragged files?"));
        EXPECT_EQ(m_prompts.askedButtons, QMessageBox::Yes | QMessageBox::No);
    }
    EXPECT_EQ(documentCount(), GetParam().opened);
}

// Ten files is the largest drop that passes without a question. With twelve, the question comes
// after the tenth: Yes opens the last two as well, No stops at ten.
const DropCase s_dropCases[] = {
    {"TenFiles", 10, {}, 0, 10},
    {"TwelveFilesAllOpened", 12, {QMessageBox::Yes}, 1, 12},
    {"TwelveFilesTenOpened", 12, {QMessageBox::No}, 1, 10},
};

INSTANTIATE_TEST_SUITE_P(Counts, DroppedFiles, ::testing::ValuesIn(s_dropCases),
                         [](const ::testing::TestParamInfo<DropCase>& a_info) { return a_info.param.name; });

TEST_F(MainWindowTest, OnlyDragsCarryingAddressesAreAccepted)
{
    QMimeData withUrls;
    withUrls.setUrls({QUrl::fromLocalFile(path(QStringLiteral("x.md")))});
    QMimeData withText;
    withText.setText(QStringLiteral("x"));
    for (QMimeData* data : {&withUrls, &withText}) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so an accepted event can only be the window's doing.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(m_window, &enter);
        EXPECT_EQ(enter.isAccepted(), data == &withUrls);
    }
}
} // namespace

namespace {
// Uses the window as its constructor leaves it. Opening must be refused and the active document
// must be null.
TEST(MainWindowBeforeInit, OpensNothing)
{
    MdiWindow window;
    EXPECT_FALSE(window.openFile(QStringLiteral("/tmp/notes.md")));
    EXPECT_EQ(window.activeMdiChild(), nullptr);
}
} // namespace
