/*
 * Checks that the metadata fields of the panel and the block at the top of the document follow
 * each other. Opening a document runs the reader, which fills the fields; editing a field runs the
 * writer, which puts the block back between dotted lines. The tests compare whole document texts,
 * so spacing and key order count too. They also check that the two directions do not set each
 * other off and that a text needing no change keeps its undo history.
 */
#include "DocMetadata.h"
#include "Folders.h"
#include "PanelFixture.h"

#include <QTest>

namespace {


// One document, the field values it must show, and one edit with the text it must produce. The
// field is a pointer to a member because the table is built before any window exists; each test
// applies it to its own m_ui.
struct BlockCase {
    const char* name;
    std::string document;
    // What the panel shows for the document.
    const char* title;
    const char* author;
    const char* address;
    const char* password;
    // One field typed into, and the document's text afterwards.
    QLineEdit* Ui_MainWindow::*field;
    const char* typed;
    std::string written;
};

// A new key is padded so that its value starts at column 12, and it goes ahead of the existing
// keys. An existing key keeps its spelling and spacing, as "title: New" shows. Continuation lines
// are indented to their value: "Address: " is 9 characters long, so Springfield moves from 3
// blanks to 9. Dashed fences become dotted ones, and a blank line after the block stays.
const BlockCase kBlockCases[] = {
    {"NoBlock", "# Report\n\nBody text.\n", "", "", "", "", &Ui_MainWindow::title, "Annual Report",
     kDots + "Title:      Annual Report\n" + kDots + "# Report\n\nBody text.\n"},
    {"DashedBlock", "---\ntitle: Old\nAuthor: A. Writer\n---\n\nBody\n", "Old", "A. Writer", "", "",
     &Ui_MainWindow::title, "New", kDots + "title: New\nAuthor: A. Writer\n" + kDots + "\nBody\n"},
    {"ContinuationLines", "Title: T\nAddress: 1 Main Street\n   Springfield\n\nBody", "T", "",
     "1 Main Street\nSpringfield", "", &Ui_MainWindow::author, "B",
     kDots + "Author:     B\nTitle: T\nAddress: 1 Main Street\n         Springfield\n" + kDots + "\nBody"},
    {"Password", "Password:   " + scramblePassword("abc") + "\n\nBody", "", "", "", "abc",
     &Ui_MainWindow::password, "xyz", kDots + "Password:   " + scramblePassword("xyz") + "\n" + kDots + "\nBody"},
    {"WrittenBlockBeforeHeading", kDots + "Title:      T\n" + kDots + "## Part\ntext", "T", "", "", "",
     &Ui_MainWindow::title, "U", kDots + "Title:      U\n" + kDots + "## Part\ntext"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase. Without it, a case would be printed as raw bytes.
void PrintTo(const BlockCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

// PanelTest is a plain fixture, so the parameter comes in through WithParamInterface.
class DocumentBlock : public PanelTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(DocumentBlock, PanelAndTextStayInStep)
{
    const BlockCase& c = GetParam();
    MdiChild* child = openDocument(c.document);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(m_ui.title->text().toStdString(), c.title);
    EXPECT_EQ(m_ui.author->text().toStdString(), c.author);
    EXPECT_EQ(m_ui.address->toPlainText().toStdString(), c.address);
    EXPECT_EQ(m_ui.password->text().toStdString(), c.password);
    // Cleared so that the modified marks checked below can only come from the edit that follows.
    child->document()->setModified(false);

    (m_ui.*c.field)->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(documentText(), c.written);
    EXPECT_TRUE(child->document()->isModified());
    EXPECT_TRUE(child->isWindowModified());
    EXPECT_EQ(child->textCursor().position(), 0);
    // Writing the block drops the undo history. AnUnchangedTextIsNotRewritten relies on this:
    // there, a history that is still available shows that nothing was written.
    EXPECT_FALSE(child->document()->isUndoAvailable());
    EXPECT_EQ((m_ui.*c.field)->text().toStdString(), c.typed);

    // Read back, the written block shows what was typed and writes itself again.
    m_window->updateProjectSettingsOnTextChange();
    EXPECT_EQ((m_ui.*c.field)->text().toStdString(), c.typed);
    // A second write of the same values must change nothing, or the block would drift with each
    // refresh.
    m_window->updateProjectSettingsOnWidgetChange();
    EXPECT_EQ(documentText(), c.written);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentBlock, ::testing::ValuesIn(kBlockCases),
                         [](const ::testing::TestParamInfo<BlockCase>& a_info) { return a_info.param.name; });

using MetaPanel = PanelTest;

// Holds an edit in the undo history and clears the modified mark.
void editBody(MdiChild* a_child)
{
    QTextCursor cursor = a_child->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" more"));
    // The insertion sets the modified mark. Clearing it here, on the document and on its window,
    // means that a later mark must come from the panel.
    a_child->document()->setModified(false);
    a_child->setWindowModified(false);
}

TEST_F(MetaPanel, AnUnchangedTextIsNotRewritten)
{
    // The texts have no block, a filled block and an empty one. The empty one stays as well: its
    // dotted lines go only when an edit leads to a write, as in the next test.
    const std::string documents[] = {"Body", kDots + "Title:      T\n" + kDots + "Body", kDots + kDots + "Body"};
    writeTemplate("Letter.template", "[Page]\ncolumns=2\n");
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        MdiChild* child = openDocument(document);
        ASSERT_NE(child, nullptr);
        editBody(child);
        const std::string before = documentText();
        // A refill on a template other than the default runs the writer.
        selectTemplate("Letter.template");
        m_window->populateProjectDialogValues();
        m_window->updateProjectSettingsOnWidgetChange();
        EXPECT_EQ(documentText(), before);
        EXPECT_TRUE(child->document()->isUndoAvailable());
        EXPECT_FALSE(child->document()->isModified());
        EXPECT_FALSE(child->isWindowModified());
        // Closes the document so that the next round starts without one.
        m_ui.mdiArea->closeAllSubWindows();
    }
}

TEST_F(MetaPanel, ClearingEveryFieldLeavesNoDottedLinesBehind)
{
    openDocument("# Heading\n");
    m_ui.title->setText(QStringLiteral("T"));
    // Removing the last entry must give back the exact starting text, with no blank line left
    // above the heading.
    m_ui.title->clear();
    EXPECT_EQ(documentText(), "# Heading\n");
    m_ui.title->setText(QStringLiteral("U"));
    EXPECT_EQ(documentText(), kDots + "Title:      U\n" + kDots + "# Heading\n");
}

TEST_F(MetaPanel, TypingKeepsTheFieldAsTyped)
{
    openDocument("Body");
    // The trailing blank is written as "Annual" but stays in the field. If the reader ran after
    // each write, it would put the trimmed text back, and a second word could not be typed after a
    // space.
    m_ui.title->setText(QStringLiteral("Annual "));
    m_ui.address->setPlainText(QStringLiteral("1 Main Street\nSpringfield"));
    // The title the first write made is the document's own key now: it follows the others.
    EXPECT_EQ(documentText(),
              kDots + "Address:    1 Main Street\n            Springfield\nTitle:      Annual\n" + kDots + "Body");
    // The reader the new text starts does not run: the blank stays.
    EXPECT_EQ(m_ui.title->text(), QStringLiteral("Annual "));
}

TEST_F(MetaPanel, WithoutDocumentFieldsEmptyAndChangeNothing)
{
    MdiChild* child = openDocument("Title: T\n\nBody");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(m_ui.title->text(), QStringLiteral("T"));
    child->document()->setModified(false);
    m_ui.mdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_window->activeMdiChild(), nullptr);
    EXPECT_TRUE(m_ui.title->text().isEmpty());
    // Typing with no document open must neither fail nor create one.
    m_ui.author->setText(QStringLiteral("Nobody"));
    EXPECT_EQ(m_window->activeMdiChild(), nullptr);
}

TEST_F(MetaPanel, TemplateEntrySelectsAListedTemplateExactly)
{
    writeTemplate("Letter.template", "[Page]\ncolumns=2\n");
    writeTemplate("Memo.template", "[Page]\ncolumns=3\n");
    selectTemplate("Letter.template");
    const int memo = templatesList().lastIndexOf(QStringLiteral("Memo.template"));
    // The name differs from the listed one only in its first letter's case. The match is exact, so
    // the selector stays on Letter.template.
    openDocument("Template: memo.template\n\nBody");
    EXPECT_EQ(m_ui.templateSelector->currentText(), QStringLiteral("Letter.template"));
    openDocument("Template: Memo.template\n\nBody");
    EXPECT_EQ(m_ui.templateSelector->currentIndex(), memo);
    // The value 3 comes from the file of Memo.template, so the selector's change did load the
    // template and not just its name.
    EXPECT_EQ(m_ui.columns->value(), 3);
    // The refill the reader starts runs the writer, which stays out while the reader runs.
    EXPECT_EQ(documentText(), "Template: Memo.template\n\nBody");
    // The entry follows the selector; a document without one never gets one.
    selectTemplate("Letter.template");
    EXPECT_EQ(documentText(), kDots + "Template: Letter.template\n" + kDots + "\nBody");
    openDocument("Title: T\n\nBody");
    selectTemplate("Memo.template");
    // The edit forces a write while Memo.template is selected, which shows that the writer adds no
    // Template key of its own accord.
    m_ui.title->setText(QStringLiteral("U"));
    EXPECT_EQ(documentText(), kDots + "Title: U\n" + kDots + "\nBody");
}

TEST_F(MetaPanel, PasswordShowsOnlyWhileTheButtonIsHeld)
{
    EXPECT_EQ(m_ui.password->echoMode(), QLineEdit::Password);
    // Press and release are sent separately so that the echo mode can be checked while the button
    // is down.
    QTest::mousePress(m_ui.viewPassword, Qt::LeftButton);
    EXPECT_EQ(m_ui.password->echoMode(), QLineEdit::Normal);
    QTest::mouseRelease(m_ui.viewPassword, Qt::LeftButton);
    EXPECT_EQ(m_ui.password->echoMode(), QLineEdit::Password);
}

} // namespace
