/*
 * Drives the style tab through its real widgets and checks the result both in those widgets and in
 * the style file on disk. A typical test writes Report.style, selects a palette in it, runs a
 * palette command with a scripted editor and then reads the file back through a fresh DocStyle.
 * The file has to exist before it is selected, because selecting looks its name up in the list of
 * styles. A palette travels as one packed 32-bit word, so a single comparison covers its hue,
 * spread, saturation, value and mode. Questions and notices are collected by the prompts object,
 * where the tests count or read them.
 */
#include "PanelFixture.h"

#include "ColorScheme.h"
#include "DocStyle.h"
#include "Folders.h"
#include "FileSizeLimit.h"
#include "PrivateHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Packs a palette the way the file and the editor hold it: one byte each for hue, spread and
// saturation, then five bits of value and three of mode. Nothing is masked, so a value above 31 or
// a mode above 7 would spill into the field to its left. For kWarm the last byte is 28 * 8 + 2 =
// 226, which gives 0x141EDCE2.
uint32_t storedWord(int a_hue, int a_spread, int a_saturation, int a_value, int a_mode)
{
    return uint32_t(a_hue) << 24 | uint32_t(a_spread) << 16 | uint32_t(a_saturation) << 8 | uint32_t(a_value) << 3 |
           uint32_t(a_mode);
}

// Base hues of 128 and more are held in the file as negative numbers.
const uint32_t kWarm = storedWord(20, 30, 220, 28, 2);
// Hue 170 sets the top bit, so this word is negative when read as a signed number, while kWarm is
// positive. The two together cover both signs in the file.
const uint32_t kCold = storedWord(170, 90, 160, 24, 3);
const char kStyleName[] = "Report.style";

// Answers questions and notices from the script, so nothing is shown.
class StylePrompts : public PanelPrompts {
public:
    // Keeps title and text in one string, joined by a bar, so a test can count the notices or look
    // into one.
    void tell(QWidget*, QMessageBox::Icon, const QString& a_title, const QString& a_text) override
    {
        notices << a_title + QLatin1Char('|') + a_text;
    }
    QStringList notices;
};

// Fixture for the style tab. GoogleTest builds a new one for each test, so the notices start out
// empty, but cases looped over inside one test share the window and must clear what they count.
class StyleTab : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        detachContextWindow();
    }
    // The context's own main window answers the editor too; it shows the
    // resource folder's first style, which these tests must not change.
    void detachContextWindow()
    {
        // A null signal and a null slot act as wildcards here: every connection from the editor to
        // that window is cut, while the window under test stays connected. Each new context makes
        // its own connections, so this has to be repeated whenever the context is replaced.
        QObject::disconnect(&m_context->paletteEditorDialog, nullptr, &m_context->mainWindow, nullptr);
    }
    static std::string stylePath(const char* a_name)
    {
        return (dataLocation() + QStringLiteral("/Styles/") + QString::fromUtf8(a_name)).toStdString();
    }
    // A style in the data folder with the palettes Warm and Cold and two roles of its own.
    static void writeReportStyle()
    {
        DocStyle style;
        style.setName("Report");
        style.addPalette("Warm", kWarm);
        style.addPalette("Cold", kCold);
        TextRoleProperties heading = DefaultTextRoleProperties();
        heading.fontFamily = "Liberation Serif";
        heading.fontStyle = FontStyle::MediumItalics;
        // The fraction is deliberate: the list shows whole point sizes, so the test can see 18.7
        // become 18.
        heading.fontSize = 18.7f;
        heading.foregroundColor = 5;
        heading.backgroundColor = 23;
        heading.textIndent = 4;
        heading.bulletType = BulletType(2);
        heading.lineSpacing = 1.5f;
        style.setTextProperties(TextRole::Heading1, heading);
        TextRoleProperties struck = DefaultTextRoleProperties();
        struck.fontStyle = FontStyle::StrikeThrough;
        // Lies outside the palette's indices 0 to 23, to show what the tab does with a colour it
        // cannot look up.
        struck.foregroundColor = 99;
        style.setTextProperties(TextRole::Strikethrough, struck);
        // A failed assertion leaves only this helper, not the test that called it, so the test
        // runs on and fails in its later checks as well.
        ASSERT_TRUE(style.writeStyleFile(stylePath(kStyleName)));
    }
    void selectStyle(const char* a_name, const char* a_palette)
    {
        // Fills the selectors again first, so that a file written a moment ago is among the
        // entries.
        m_window->populateProjectDialogValues();
        // The position in stylesList() is used directly as the selector's index, so both must keep
        // the same order. When two folders hold a style of the same name the later entry is taken,
        // which the data folder test relies on.
        const int index = stylesList().lastIndexOf(QString::fromUtf8(a_name));
        ASSERT_GE(index, 0) << a_name;
        m_ui.styleSelector->setCurrentIndex(index);
        // Looked up by text because the combo box does not keep the order in which palettes were
        // added: Cold comes before Warm although it was added second.
        const int palette = m_ui.paletteCombo->findText(QString::fromUtf8(a_palette));
        ASSERT_GE(palette, 0) << a_palette;
        m_ui.paletteCombo->setCurrentIndex(palette);
        m_window->populateProjectDialogValues();
    }
    // Runs a palette command; the editor is handled by a_edit once it is open
    // and accepted or rejected.
    void runEditor(void (MdiWindow::*a_command)(), const QString& a_name, bool a_accept,
                   const std::function<void(PaletteEditorDialog&)>& a_edit = nullptr)
    {
        PaletteEditorDialog& editor = m_context->paletteEditorDialog;
        // The timer is set before the command starts, since the command returns only after the
        // editor has closed. A zero timer fires on the next pass of the event loop, which is the
        // one running while the editor is open. The captures by reference depend on this, as they
        // point at this call's arguments.
        QTimer::singleShot(0, &editor, [&] {
            if (a_edit)
                a_edit(editor);
            // A null name leaves the field as the editor filled it, whereas an empty but non-null
            // name is typed in. It is set after a_edit, so it wins over a name that a_edit may
            // have put there.
            if (!a_name.isNull())
                m_context->uiPaletteEditor.schemeNameEdit->setText(a_name);
            a_accept ? editor.accept() : editor.reject();
        });
        (m_window.get()->*a_command)();
    }
    // Reads the file anew on each call, so the answer comes from disk and not from what the window
    // remembers.
    uint32_t storedPalette(const char* a_name)
    {
        DocStyle style;
        style.readStyleFile(stylePath(kStyleName));
        return style.palette(a_name);
    }
    std::vector<std::string> storedNames()
    {
        DocStyle style;
        style.readStyleFile(stylePath(kStyleName));
        return style.paletteList();
    }
    QLabel* swatch(const QString& a_name) { return m_window->findChild<QLabel*>(a_name); }
    void restart()
    {
        // The window goes first because it was initialised with a pointer to the context. Both are
        // emptied before the new ones are built, since reset(new ...) on its own would construct
        // the new object while the old one still lives.
        m_window.reset();
        m_context.reset();
        m_context.reset(new UiContext);
        m_context->setupUi();
        m_window.reset(new CountingWindow);
        m_ui.setupUi(m_window.get());
        m_window->init(&m_ui, m_context.get());
        detachContextWindow();
    }

    StylePrompts m_stylePrompts;
};

// Takes the colour from the label's palette instead of from drawn pixels, so the label need not be
// painted.
QColor swatchColour(const QLabel* a_label)
{
    return a_label->palette().color(QPalette::Active, QPalette::Window);
}

// The label of palette colour index a_index in row "fg" or "bg".
QString swatchName(const char* a_row, int a_index)
{
    const QString row = QString::fromLatin1(a_row);
    // The 24 colours fall into three groups, each counted from zero: 0 to 3 are X, 4 to 7 are P
    // and 8 to 23 are S. Index 4 in row fg therefore gives fgP0, and index 23 gives fgS15.
    if (a_index < 4)
        return QStringLiteral("%1X%2").arg(row).arg(a_index);
    if (a_index < 8)
        return QStringLiteral("%1P%2").arg(row).arg(a_index - 4);
    return QStringLiteral("%1S%2").arg(row).arg(a_index - 8);
}

TEST_F(StyleTab, ShowsTheSelectedPaletteAndTheRolesOfAStyle)
{
    writeReportStyle();
    selectStyle(kStyleName, "Warm");
    ASSERT_EQ(m_ui.paletteCombo->count(), 2);
    EXPECT_EQ(m_ui.paletteCombo->itemText(0), QStringLiteral("Cold"));
    EXPECT_EQ(m_ui.paletteCombo->currentText(), QStringLiteral("Warm"));
    EXPECT_EQ(m_context->uiPaletteEditor.schemeNameEdit->text(), QStringLiteral("Warm"));
    EXPECT_EQ(m_context->paletteEditorDialog.GetColorScheme(), kWarm);
    for (int i = 0; i < 24; ++i)
        for (const char* row : {"fg", "bg"})
            EXPECT_EQ(swatchColour(swatch(swatchName(row, i))), colorFromPaletteAndIndex(kWarm, i)) << row << i;
    // No role selected: the defaults' black on white.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(swatch(swatchName("fg", i))->frameShape(), i == 0 ? QFrame::Box : QFrame::NoFrame) << i;
        EXPECT_EQ(swatch(swatchName("bg", i))->frameShape(), i == 1 ? QFrame::Box : QFrame::NoFrame) << i;
    }

    ASSERT_EQ(m_ui.textFormatSelector->count(), 24);
    // Roles are listed in the order of their enumerators, so a role's number is also its row.
    const QListWidgetItem* heading = m_ui.textFormatSelector->item(int(TextRole::Heading1));
    EXPECT_EQ(heading->text().toStdString(), stringFromTextRole(TextRole::Heading1));
    EXPECT_EQ(heading->font().weight(), int(QFont::Medium));
    EXPECT_TRUE(heading->font().italic());
    EXPECT_EQ(heading->font().pointSize(), 18);
    EXPECT_EQ(heading->foreground().color(), colorFromPaletteAndIndex(kWarm, 5));
    EXPECT_EQ(heading->background().color(), colorFromPaletteAndIndex(kWarm, 23));
    EXPECT_TRUE(m_ui.textFormatSelector->item(int(TextRole::Strikethrough))->font().strikeOut());
    // Colour 99 is not in the palette, so the entry falls back to black.
    EXPECT_EQ(m_ui.textFormatSelector->item(int(TextRole::Strikethrough))->foreground().color(), QColor(Qt::black));
}

TEST_F(StyleTab, TheCurrentRoleFramesItsColoursAndShowsItsFields)
{
    writeReportStyle();
    selectStyle(kStyleName, "Cold");
    m_ui.textFormatSelector->setCurrentRow(int(TextRole::Heading1));
    EXPECT_EQ(m_ui.textFormatSelector->currentRow(), int(TextRole::Heading1));
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(swatch(swatchName("fg", i))->frameShape(), i == 5 ? QFrame::Box : QFrame::NoFrame) << i;
        EXPECT_EQ(swatch(swatchName("bg", i))->frameShape(), i == 23 ? QFrame::Box : QFrame::NoFrame) << i;
    }
    // The combo boxes have one entry per enumerator in the same order, so the index can be
    // compared with the enum value.
    EXPECT_EQ(m_ui.fontStyleCombo->currentIndex(), int(FontStyle::MediumItalics));
    EXPECT_EQ(m_ui.textIndent->value(), 4.0);
    EXPECT_EQ(m_ui.bulletType->currentIndex(), 2);
    EXPECT_EQ(m_ui.lineSpacing->value(), 1.5);

    // A colour index outside the palette frames nothing.
    m_ui.textFormatSelector->setCurrentRow(int(TextRole::Strikethrough));
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(swatch(swatchName("fg", i))->frameShape(), QFrame::NoFrame) << i;
}

TEST_F(StyleTab, ADesignedPaletteIsStoredAndFoundAfterARestart)
{
    writeReportStyle();
    selectStyle(kStyleName, "Warm");
    // Tetradic, the base hue dragged a quarter turn back (193), the marker
    // put at value 16 and saturation 128.
    const uint32_t designed = storedWord(193, 0, 128, 16, 4);
    runEditor(&MdiWindow::newPalette, QStringLiteral("Sunset"), true, [&](PaletteEditorDialog&) {
        Ui_PaletteEditor& editor = m_context->uiPaletteEditor;
        QTest::mousePress(editor.schemeButton5, Qt::LeftButton);
        QTest::mouseRelease(editor.schemeButton5, Qt::LeftButton);
        // The press at (200, 125) and the release at (125, 40) lie a quarter turn apart around the
        // point (125, 125).
        QTest::mousePress(editor.colorWheel, Qt::LeftButton, Qt::NoModifier, QPoint(200, 125));
        // A move event is not caused by a button, so the first button argument is NoButton; the
        // left button goes into the second, which tells the wheel that it is held down.
        QMouseEvent drag(QEvent::MouseMove, QPointF(125, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.colorWheel, &drag);
        QTest::mouseRelease(editor.colorWheel, Qt::LeftButton, Qt::NoModifier, QPoint(125, 40));
        QTest::mouseClick(editor.toneGradient, Qt::LeftButton, Qt::NoModifier, QPoint(95, 75));
    });
    // Guards the test itself: with a positive word the check of the signed text below would prove
    // nothing.
    ASSERT_LT(int32_t(designed), 0);
    EXPECT_EQ(m_ui.paletteCombo->currentText(), QStringLiteral("Sunset"));
    EXPECT_NE(fileText(stylePath(kStyleName)).find("Sunset=" + std::to_string(int32_t(designed))), std::string::npos);
    EXPECT_EQ(swatchColour(swatch(QStringLiteral("fgP0"))), colorFromPaletteAndIndex(designed, 4));

    // From here on nothing is left in memory from the edit, so the colours can only come from the
    // file.
    restart();
    selectStyle(kStyleName, "Sunset");
    EXPECT_EQ(m_context->paletteEditorDialog.GetColorScheme(), designed);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(swatchColour(swatch(swatchName("bg", i))), colorFromPaletteAndIndex(designed, i)) << i;
    EXPECT_EQ(storedPalette("Warm"), kWarm);
    EXPECT_EQ(storedPalette("Cold"), kCold);
}

TEST_F(StyleTab, EditingKeepsOrRenamesThePalette)
{
    writeReportStyle();
    selectStyle(kStyleName, "Warm");
    const uint32_t edited = storedWord(9, 8, 7, 6, 1);
    runEditor(&MdiWindow::editPalette, QString(), true,
              [&](PaletteEditorDialog& a_editor) { a_editor.SetColorScheme(edited); });
    EXPECT_EQ(storedPalette("Warm"), edited);
    EXPECT_EQ(m_ui.paletteCombo->currentText(), QStringLiteral("Warm"));

    // No edit is passed, so the new name must take over the word that the editor loaded. Warm has
    // to vanish from the file, otherwise the rename would have made a copy.
    runEditor(&MdiWindow::editPalette, QStringLiteral("Hot"), true);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Cold", "Hot"}));
    EXPECT_EQ(storedPalette("Hot"), edited);
    EXPECT_EQ(m_ui.paletteCombo->currentText(), QStringLiteral("Hot"));
}

// A cancelled New leaves the editor on the zero word; Edit must not store it.
TEST_F(StyleTab, EditLoadsTheSelectedPaletteAfterACancelledNew)
{
    writeReportStyle();
    selectStyle(kStyleName, "Cold");
    runEditor(&MdiWindow::newPalette, QString(), false);
    // Starts as the zero word, so the check fails both when the editor was not reloaded and when
    // the lambda did not run.
    uint32_t shown = 0;
    runEditor(&MdiWindow::editPalette, QString(), true,
              [&](PaletteEditorDialog& a_editor) { shown = a_editor.GetColorScheme(); });
    EXPECT_EQ(shown, kCold);
    EXPECT_EQ(storedPalette("Cold"), kCold);
}

// One way of giving a palette a name that is already taken, with the answer to the question and
// what the file must hold afterwards. Replacing through a rename leaves a single palette, because
// Warm moves onto Cold; replacing through New keeps Warm beside it.
struct ClashCase {
    const char* name;
    void (MdiWindow::*command)();
    QMessageBox::StandardButton answer;
    std::vector<std::string> namesAfter;
    uint32_t coldAfter;
};

TEST_F(StyleTab, TakingTheNameOfAnotherPaletteAsksFirst)
{
    const uint32_t designed = storedWord(1, 2, 3, 4, 0);
    const ClashCase cases[] = {
        {"new, refused", &MdiWindow::newPalette, QMessageBox::No, {"Cold", "Warm"}, kCold},
        {"new, replacing", &MdiWindow::newPalette, QMessageBox::Yes, {"Cold", "Warm"}, designed},
        {"rename, refused", &MdiWindow::editPalette, QMessageBox::No, {"Cold", "Warm"}, kCold},
        {"rename, replacing", &MdiWindow::editPalette, QMessageBox::Yes, {"Cold"}, designed},
    };
    for (const ClashCase& c : cases) {
        // Earlier cases may have changed the file, so each one starts from a newly written style
        // and a cleared list of questions.
        writeReportStyle();
        selectStyle(kStyleName, "Warm");
        m_stylePrompts.questions.clear();
        m_stylePrompts.confirm = c.answer;
        runEditor(c.command, QStringLiteral("Cold"), true,
                  [&](PaletteEditorDialog& a_editor) { a_editor.SetColorScheme(designed); });
        EXPECT_EQ(m_stylePrompts.questions.size(), 1) << c.name;
        EXPECT_EQ(storedNames(), c.namesAfter) << c.name;
        EXPECT_EQ(storedPalette("Cold"), c.coldAfter) << c.name;
        // Checked on refusal only, since a rename that replaces Cold leaves no Warm to read.
        if (c.answer == QMessageBox::No) {
            EXPECT_EQ(storedPalette("Warm"), kWarm) << c.name;
        }
    }
}

TEST_F(StyleTab, ANameTheFileCannotHoldIsRefusedAndThePaletteKept)
{
    writeReportStyle();
    selectStyle(kStyleName, "Warm");
    const std::string before = fileText(stylePath(kStyleName));
    // Palettes are stored as name=number lines, so a name with an equals sign could not be told
    // from a shorter one. Each refusal leaves Warm selected, which lets the next name start from
    // the same state.
    for (const char* name : {"[Warm", "Wa=rm", "", " Warm"}) {
        m_stylePrompts.notices.clear();
        runEditor(&MdiWindow::editPalette, QString::fromUtf8(name), true);
        EXPECT_EQ(m_stylePrompts.notices.size(), 1) << name;
        EXPECT_EQ(fileText(stylePath(kStyleName)), before) << name;
    }
    runEditor(&MdiWindow::newPalette, QStringLiteral("New=Palette"), true);
    EXPECT_EQ(fileText(stylePath(kStyleName)), before);
}

// The data folder's own file is used, never the resource folder's of the
// same name.
TEST_F(StyleTab, AStyleOfTheDataFolderIsReadAndWrittenThere)
{
    const std::string resourceStyle = (resourcesLocation() + QStringLiteral("/Styles/Default.style")).toStdString();
    const std::string resourceBefore = fileText(resourceStyle);
    // An empty text here would make the last comparison pass without proving anything.
    ASSERT_FALSE(resourceBefore.empty());
    DocStyle mine;
    // This palette is only in the data folder's file, so selecting it by name already shows which
    // of the two files was read.
    mine.addPalette("Mine", kWarm);
    ASSERT_TRUE(mine.writeStyleFile(stylePath("Default.style")));
    selectStyle("Default.style", "Mine");
    runEditor(&MdiWindow::editPalette, QString(), true,
              [&](PaletteEditorDialog& a_editor) { a_editor.SetColorScheme(kCold); });
    DocStyle stored;
    stored.readStyleFile(stylePath("Default.style"));
    EXPECT_EQ(stored.paletteList(), std::vector<std::string>{"Mine"});
    EXPECT_EQ(stored.palette("Mine"), kCold);
    EXPECT_EQ(fileText(resourceStyle), resourceBefore);
}

TEST_F(StyleTab, AStyleFileThatCannotBeReadIsNeverWrittenOver)
{
    writeReportStyle();
    selectStyle(kStyleName, "Warm");
    QFile file(QString::fromStdString(stylePath(kStyleName)));
    const std::string before = fileText(stylePath(kStyleName));
    // Only reading is taken away. Writing stays allowed, so the file can survive only if the
    // command itself declines to write.
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));
    if (file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads files whatever their permissions";
    runEditor(&MdiWindow::newPalette, QStringLiteral("Fresh"), true);
    // Reading must be allowed again before the comparison, which opens the file too.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(m_stylePrompts.notices.size(), 1);
    EXPECT_EQ(fileText(stylePath(kStyleName)), before);
}

TEST_F(StyleTab, AFailedWriteIsShownAndKeepsTheFile)
{
    writeReportStyle();
    selectStyle(kStyleName, "Warm");
    const std::string before = fileText(stylePath(kStyleName));
    {
        // The limit is far below what the style needs, so the write fails partway. The block ends
        // the limit before the file is read and the message is checked.
        FileSizeLimit full(64);
        runEditor(&MdiWindow::newPalette, QStringLiteral("Fresh"), true);
    }
    EXPECT_TRUE(m_window->statusBar()->currentMessage().startsWith(QStringLiteral("Could not save the style")));
    EXPECT_EQ(fileText(stylePath(kStyleName)), before);
}

TEST_F(StyleTab, NewAndDeleteStyleOnlySayWhatTheyWouldDo)
{
    writeReportStyle();
    selectStyle(kStyleName, "Warm");
    m_prompts.acceptName = true;
    m_prompts.name = QStringLiteral("Letter");
    // Both prompt objects get the same name, so the result does not depend on which of them is
    // asked.
    m_stylePrompts.acceptName = true;
    m_stylePrompts.name = QStringLiteral("Letter");
    m_stylePrompts.confirm = QMessageBox::Yes;
    testing::internal::CaptureStdout();
    m_window->newStyle();
    m_window->deleteStyle();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("New style name will be: Letter.style\n"), std::string::npos);
    EXPECT_NE(printed.find("will delete it\n"), std::string::npos);
    // The question must end with the full path, so it names the file in the data folder and not
    // just the style.
    EXPECT_TRUE(m_stylePrompts.questions.last().endsWith(QString::fromStdString(stylePath(kStyleName))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(stylePath("Letter.style"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(stylePath(kStyleName))));
}
} // namespace
