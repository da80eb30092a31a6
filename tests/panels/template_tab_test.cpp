/*
 * Tests the template tab by writing a small template file, selecting it, working the real spin
 * boxes, table cells and buttons, and reading the file back. Most groups of cases are tables of
 * structs that feed one parameterised test, each row giving an action and the state expected after
 * it. Apart from the file, the tests watch previewCalls, which tells an edit from a mere refill:
 * showing a template must neither save it nor ask for a preview. A template must be written before
 * it is selected, and the counter is reset after selecting so that it counts the edit alone.
 */
#include "FileSizeLimit.h"
#include "Folders.h"
#include "PanelFixture.h"

#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <functional>

namespace {

// Label has no font of its own, so what its cells show comes from Defaults. The page's right edge
// is 60 + 475.276 = 535.276 and its lower edge 120 + 661.89 = 781.89. Page is a section but not an
// item, which leaves five items.
const char kItemsTemplate[] =
    "[Defaults]\nfont=Avenir Next\nfontSize=10\nbgColor=#00F0F0F0\nfontColor=#00333333\npenStyle=Dashed\n\n"
    "[Label]\npos=10,20\ntext=Label one\n\n[Box]\nsize=100,50\n\n[Circle]\npos=5,5\n\n[Line]\npoints=0,0,10,10\n\n"
    "[Page]\npos=60,120\nsize=475.276001,661.890015\ncolumns=1\ncspacing=20\n";

// Values the spin boxes cannot show: they clamp and round them.
const char kOutOfRangeTemplate[] = "[Page]\npos=60.123,-5\nsize=700,661.890015\ncolumns=0\ncspacing=120\n";

// Gives the items' types in file order, so one comparison covers count, order and type.
std::vector<std::string> typeNames(const DocTemplate& a_template)
{
    std::vector<std::string> names;
    for (const DocTemplateItem& item : a_template.Items())
        names.push_back(stringFromDocItemType(item.type));
    return names;
}

QStringList listedNames(const QListWidget* a_list)
{
    QStringList names;
    for (int i = 0; i < a_list->count(); ++i)
        names << a_list->item(i)->text();
    return names;
}

// Fixture of the tests below. The window, the prompts and the helpers that write, select and read
// templates come from PanelTest.
class TemplateTab : public PanelTest {
protected:
    std::string cell(int a_row) const
    {
        const QTableWidgetItem* item = m_ui.templateItemProperties->item(a_row, 1);
        return item ? item->text().toStdString() : std::string("<none>");
    }
    void selectItem(int a_row)
    {
        m_ui.templateItems->setCurrentRow(a_row);
        // Reset after the row has changed, so that only what the test does next is counted. Row -1
        // selects nothing.
        m_window->previewCalls = 0;
    }
};

TEST_F(TemplateTab, RefillShowsTheTemplate)
{
    writeTemplate("Items.template", kItemsTemplate);
    ::testing::internal::CaptureStdout();
    selectTemplate("Items.template");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("mdi set col: 1\n"), std::string::npos);
    EXPECT_EQ(m_ui.leftMargin->value(), 60);
    EXPECT_EQ(m_ui.headerHeight->value(), 120);
    // The margins on this side are distances from the page's far edges: 595.276 - 535.276 = 60,
    // and for the footer 841.89 - 781.89 = 60.
    EXPECT_EQ(m_ui.rightMargin->value(), 60);
    EXPECT_EQ(m_ui.footerHeight->value(), 60);
    EXPECT_EQ(m_ui.columns->value(), 1);
    EXPECT_EQ(m_ui.columnSpacing->value(), 20);
    EXPECT_EQ(listedNames(m_ui.templateItems),
              QStringList({"Defaults", "Label", "Box", "Circle", "Line"}));
    // Row 0 is Defaults, so row 1 is the Label item.
    m_ui.templateItems->setCurrentRow(1);
    EXPECT_EQ(cell(0), "Label");
    EXPECT_EQ(cell(3), "10,20");
    EXPECT_EQ(cell(4), "Label one");
    // Font and size are not set in the Label section; they are taken over from Defaults.
    EXPECT_EQ(cell(11), "Avenir Next");
    EXPECT_EQ(cell(12), "10");
    EXPECT_EQ(m_window->previewCalls, 0);
}

TEST_F(TemplateTab, RefillNeverWritesTheFile)
{
    const std::string path = writeTemplate("Wide.template", kOutOfRangeTemplate);
    selectTemplate("Wide.template");
    // The stored 120 is cut to the largest value the box can show, the header's -5 becomes 0 and
    // the 0 columns become 1. Each of these changes a spin box while the tab is being filled,
    // which must not count as an edit by the user.
    EXPECT_EQ(m_ui.columnSpacing->value(), 99.99);
    EXPECT_EQ(m_ui.headerHeight->value(), 0);
    EXPECT_EQ(m_ui.columns->value(), 1);
    // Filled a second time, now that the boxes already hold the clamped values, to show that these
    // do not leak into the file either.
    m_window->populateProjectDialogValues();
    EXPECT_EQ(fileText(path), kOutOfRangeTemplate);
    EXPECT_EQ(m_window->previewCalls, 0);
}

// One change to a page field. The second function applies the same change to the values read
// beforehand, so everything it leaves alone is expected to stay as stored.
struct GeometryEdit {
    const char* name;
    std::function<void(Ui_MainWindow&)> edit;
    std::function<void(Point&, Point&, int&, float&)> expect;  // applied to the stored values
};

// Right margin and footer are stored as edges, so a margin of 50 means 595.276 - 50 = 545.276.
// Moving the left margin must leave the right edge in place, so the width has to change with it.
// ColumnsNeverZero sets 2 first because the box already shows 1 for the stored 0: setting 0 at
// once would be clamped to 1, change nothing and send no signal.
const GeometryEdit kGeometryEdits[] = {
    {"LeftMargin", [](Ui_MainWindow& a_ui) { a_ui.leftMargin->setValue(70); },
     [](Point& a_tl, Point&, int&, float&) { a_tl.x = 70; }},
    {"RightMargin", [](Ui_MainWindow& a_ui) { a_ui.rightMargin->setValue(50); },
     [](Point&, Point& a_br, int&, float&) { a_br.x = 595.276f - 50.f; }},
    {"FooterHeight", [](Ui_MainWindow& a_ui) { a_ui.footerHeight->setValue(40); },
     [](Point&, Point& a_br, int&, float&) { a_br.y = 841.89f - 40.f; }},
    {"Columns", [](Ui_MainWindow& a_ui) { a_ui.columns->setValue(3); },
     [](Point&, Point&, int& a_columns, float&) { a_columns = 3; }},
    {"ColumnsNeverZero", [](Ui_MainWindow& a_ui) { a_ui.columns->setValue(2); a_ui.columns->setValue(0); },
     [](Point&, Point&, int& a_columns, float&) { a_columns = 1; }},
    {"Spacing", [](Ui_MainWindow& a_ui) { a_ui.columnSpacing->setValue(12.5); },
     [](Point&, Point&, int&, float& a_spacing) { a_spacing = 12.5f; }},
};

// GoogleTest finds this by its name and argument types and uses it to print a failing case;
// without it the struct would be shown as raw bytes.
void PrintTo(const GeometryEdit& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class GeometryEditTest : public TemplateTab, public ::testing::WithParamInterface<GeometryEdit> {};

// Only the edited value reaches the file; clamped and rounded ones keep theirs.
TEST_P(GeometryEditTest, WritesOnlyTheValueThatChanged)
{
    writeTemplate("Wide.template", kOutOfRangeTemplate);
    selectTemplate("Wide.template");
    // The expected values start from the file as it is read, not from the boxes, which show
    // clamped numbers such as 99.99 for a spacing of 120.
    DocTemplate before = readTemplate("Wide.template");
    Point tl, br;
    before.PageBounds(tl, br);
    int columns = 0;
    float spacing = 0;
    before.Columns(columns, spacing);
    GetParam().expect(tl, br, columns, spacing);

    m_window->previewCalls = 0;
    GetParam().edit(m_ui);
    DocTemplate after = readTemplate("Wide.template");
    Point tl2, br2;
    after.PageBounds(tl2, br2);
    int columns2 = 0;
    float spacing2 = 0;
    after.Columns(columns2, spacing2);
    // Compared with a tolerance because the edges go through decimal text and through sums of
    // position and size.
    EXPECT_FLOAT_EQ(tl2.x, tl.x);
    EXPECT_FLOAT_EQ(tl2.y, tl.y);
    EXPECT_FLOAT_EQ(br2.x, br.x);
    EXPECT_FLOAT_EQ(br2.y, br.y);
    EXPECT_EQ(columns2, columns);
    EXPECT_FLOAT_EQ(spacing2, spacing);
    // At least one and not exactly one, because the case that sets the columns twice may ask for
    // two previews.
    EXPECT_GE(m_window->previewCalls, 1);
}

// The case name becomes part of the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Fields, GeometryEditTest, ::testing::ValuesIn(kGeometryEdits),
                         [](const ::testing::TestParamInfo<GeometryEdit>& a_info) { return a_info.param.name; });

// One text typed into a value cell, the check on the item read back from the file, and the text
// the cell must show afterwards. The last two can differ from what was typed, since the table is
// filled again from the parsed value.
struct CellEdit {
    const char* name;
    int row;
    const char* text;
    std::function<bool(const DocTemplateItem&)> stored;
    const char* shown;  // the cell after the table is filled again
};

// Text that is no number reads as 0, but a leading number counts, so "5nan" gives 5. A colour
// loses its first character whatever it is: "FF0000" is read as F0000 and shown as #000F0000. The
// size 535.276 comes back as 535.276001, because the nearest float is written with six decimals.
// Unknown names fall back to Unknown for the type and Both for the role.
const CellEdit kCellEdits[] = {
    {"AlphaNotANumber", 2, "abc", [](const DocTemplateItem& a_i) { return a_i.alpha == 0; }, "0"},
    {"AlphaNumber", 2, "0.5", [](const DocTemplateItem& a_i) { return a_i.alpha == 0.5f; }, "0.5"},
    {"FillColorHash", 8, "#FF0000", [](const DocTemplateItem& a_i) { return a_i.fillColor == 0xFF0000; },
     "#00FF0000"},
    {"FillColorFirstCharacterSkipped", 8, "FF0000",
     [](const DocTemplateItem& a_i) { return a_i.fillColor == 0x0F0000; }, "#000F0000"},
    {"PenColorEmpty", 9, "", [](const DocTemplateItem& a_i) { return a_i.penColor == 0; }, "#00000000"},
    {"Size", 7, "535.276,10", [](const DocTemplateItem& a_i) { return a_i.size == Point(535.276f, 10); },
     "535.276001,10"},
    {"TypeUnknownName", 0, "Lable", [](const DocTemplateItem& a_i) { return a_i.type == DocItemType::Unknown; },
     "Unknown"},
    {"RoleUnknownName", 1, "Cover", [](const DocTemplateItem& a_i) { return a_i.role == TemplateRole::Both; },
     "Both"},
    {"Alignment", 13, "right,bottom",
     [](const DocTemplateItem& a_i) { return int32_t(a_i.align) == (Align::Right | Align::Bottom); },
     "right,bottom"},
    {"Points", 6, "1,2,3,4",
     [](const DocTemplateItem& a_i) { return a_i.points == std::vector<Point>{{1, 2}, {3, 4}}; }, "1,2,3,4"},
    {"Text", 4, "Draft \xc3\xa9", [](const DocTemplateItem& a_i) { return a_i.text == "Draft \xc3\xa9"; },
     "Draft \xc3\xa9"},
    // Numbers no page can hold read as no number, as in the file.
    {"AlphaNotFinite", 2, "nan", [](const DocTemplateItem& a_i) { return a_i.alpha == 0; }, "0"},
    {"PenWidthInfinite", 10, "inf", [](const DocTemplateItem& a_i) { return a_i.penWidth == 0; }, "0"},
    {"FontSizeOverflow", 12, "1e999", [](const DocTemplateItem& a_i) { return a_i.fontSize == 0; }, "0"},
    {"PositionNotFinite", 3, "NaN,5nan", [](const DocTemplateItem& a_i) { return a_i.pos == Point(0, 5); },
     "0,5"},
    {"SizeHexOverflow", 7, "0x1p9999,-inf", [](const DocTemplateItem& a_i) { return a_i.size == Point(0, 0); },
     "0,0"},
    {"PointsNotFinite", 6, "-inf,2,3,infinity",
     [](const DocTemplateItem& a_i) { return a_i.points == std::vector<Point>{{0, 2}, {3, 0}}; }, "0,2,3,0"},
};

void PrintTo(const CellEdit& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class CellEditTest : public TemplateTab, public ::testing::WithParamInterface<CellEdit> {};

TEST_P(CellEditTest, ReachesTheFileAndThePreview)
{
    const CellEdit& c = GetParam();
    writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    selectItem(1);
    // Held by value, because the template it is taken from is a temporary that is gone at the end
    // of this line.
    const DocTemplateItem before = readTemplate("Items.template").Items()[1];

    m_ui.templateItemProperties->item(c.row, 1)->setText(QString::fromUtf8(c.text));
    // Exactly one: the edit makes the table fill again, and those changes to the cells must not be
    // taken for further edits.
    EXPECT_EQ(m_window->previewCalls, 1);
    const DocTemplate after = readTemplate("Items.template");
    // Fatal, because the next line indexes into the list.
    ASSERT_EQ(after.Items().size(), 5u);
    const DocTemplateItem& item = after.Items()[1];
    EXPECT_TRUE(c.stored(item));
    // Members without a row keep their values through the edit.
    EXPECT_EQ(item.bgColor, before.bgColor);
    EXPECT_EQ(item.fontColor, before.fontColor);
    EXPECT_EQ(item.penStyle, PenStyle::Dashed);
    // The edit refills the lists too, so the selection has to be put back on the same row.
    EXPECT_EQ(m_ui.templateItems->currentRow(), 1);
    EXPECT_EQ(m_ui.templateItems->count(), 5);
    EXPECT_EQ(cell(c.row), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cells, CellEditTest, ::testing::ValuesIn(kCellEdits),
                         [](const ::testing::TestParamInfo<CellEdit>& a_info) { return a_info.param.name; });

TEST_F(TemplateTab, MissingCellReadsAsEmptyText)
{
    writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    selectItem(1);
    // takeItem hands the item over to the caller, who must delete it.
    delete m_ui.templateItemProperties->takeItem(4, 1);
    m_ui.templateItemProperties->item(3, 1)->setText(QStringLiteral("1,2"));
    const DocTemplateItem item = readTemplate("Items.template").Items()[1];
    EXPECT_EQ(item.text, "");
    EXPECT_EQ(item.pos, Point(1, 2));
    EXPECT_EQ(cell(4), "");
}

// One click on a button with a given row selected, and the list, selection and file expected after
// it. The button is a pointer to member because the cases are built before any window exists. A
// row or selection of -1 means none.
struct ItemCommand {
    const char* name;
    QToolButton* Ui_MainWindow::*button;
    int row;
    std::vector<std::string> types;  // after the command
    int selected;
    bool saved;
};

// The order of an untouched template. It has to stay above the cases that copy it, since objects
// in one source file are initialised from top to bottom.
const std::vector<std::string> kTypes = {"Defaults", "Label", "Box", "Circle", "Line"};

// Removing row 3 selects row 2, the one before it. Add ignores the selected row and appends, so
// the new item is row 5. Defaults stays at row 0: it cannot be removed, and the item at row 1 does
// not move above it. A move that is blocked at either end keeps the order but still saves, hence
// true with kTypes.
const ItemCommand kItemCommands[] = {
    {"RemoveMiddle", &Ui_MainWindow::removeTemplateItem, 3, {"Defaults", "Label", "Box", "Line"}, 2, true},
    {"RemoveDefaults", &Ui_MainWindow::removeTemplateItem, 0, kTypes, 0, false},
    {"RemoveNothingSelected", &Ui_MainWindow::removeTemplateItem, -1, kTypes, -1, false},
    {"Add", &Ui_MainWindow::addTemplateItem, 2, {"Defaults", "Label", "Box", "Circle", "Line", "Unknown"}, 5, true},
    {"UpMiddle", &Ui_MainWindow::moveTemplateItemUp, 3, {"Defaults", "Label", "Circle", "Box", "Line"}, 2, true},
    {"UpFirstItem", &Ui_MainWindow::moveTemplateItemUp, 1, kTypes, 1, true},
    {"DownMiddle", &Ui_MainWindow::moveTemplateItemDown, 2, {"Defaults", "Label", "Circle", "Box", "Line"}, 3, true},
    {"DownLastItem", &Ui_MainWindow::moveTemplateItemDown, 4, kTypes, 4, true},
};

void PrintTo(const ItemCommand& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class ItemCommandTest : public TemplateTab, public ::testing::WithParamInterface<ItemCommand> {};

TEST_P(ItemCommandTest, ChangesFileListAndSelection)
{
    const ItemCommand& c = GetParam();
    const std::string path = writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    selectItem(c.row);
    (m_ui.*c.button)->click();

    const DocTemplate after = readTemplate("Items.template");
    EXPECT_EQ(typeNames(after), c.types);
    QStringList listed;
    for (const std::string& type : c.types)
        listed << QString::fromStdString(type);
    EXPECT_EQ(listedNames(m_ui.templateItems), listed);
    EXPECT_EQ(m_ui.templateItems->currentRow(), c.selected);
    // Compares text and not content, so a save that keeps the order still shows: the rewritten
    // file is not laid out like the handwritten one.
    EXPECT_EQ(fileText(path) != kItemsTemplate, c.saved);
    EXPECT_EQ(m_window->previewCalls, c.saved ? 1 : 0);
    // With nothing selected the index would be -1, which becomes a huge number as size_t; row 0 is
    // left out as well.
    if (c.selected > 0) {
        EXPECT_EQ(cell(0), c.types[size_t(c.selected)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ItemCommandTest, ::testing::ValuesIn(kItemCommands),
                         [](const ::testing::TestParamInfo<ItemCommand>& a_info) { return a_info.param.name; });

TEST_F(TemplateTab, AddedItemShowsTheDefaults)
{
    writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    // The new item is selected at once, so the table shows it without a further click: its type is
    // Unknown, and its font and size come from Defaults.
    m_ui.addTemplateItem->click();
    EXPECT_EQ(cell(0), "Unknown");
    EXPECT_EQ(cell(11), "Avenir Next");
    EXPECT_EQ(cell(12), "10");
}

// The entry stands for the file of the data folder; nothing goes elsewhere.
TEST_F(TemplateTab, DataFolderTemplateIsReadAndSavedThere)
{
    const std::string path = writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    EXPECT_EQ(m_ui.templateItems->count(), 5);
    // The header height is the upper edge of the page area, so 100 must come back as tl.y in place
    // of the stored 120.
    m_ui.headerHeight->setValue(100);
    Point tl, br;
    readTemplate("Items.template").PageBounds(tl, br);
    EXPECT_EQ(tl.y, 100);
    EXPECT_FALSE(QFile::exists(resourcesLocation() + QStringLiteral("/Templates/Items.template")));
}

TEST_F(TemplateTab, AFailedSaveIsShownAndKeepsTheFile)
{
    const std::string path = writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    {
        // Too small for the template, so the save fails. The limit ends with the block, before the
        // file is compared.
        FileSizeLimit full(16);
        m_ui.addTemplateItem->click();
    }
    EXPECT_TRUE(m_window->statusBar()->currentMessage().startsWith(QStringLiteral("Could not save the template")));
    EXPECT_EQ(fileText(path), kItemsTemplate);
}

TEST_F(TemplateTab, HandlersDoNothingWhenTheFileIsGone)
{
    const std::string path = writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    selectItem(2);
    // The file goes after the tab has been filled, so boxes, table and buttons still work on what
    // they showed. Each handler has to notice the loss by itself and must not create the file
    // again from the widgets. Standard error is captured to keep its messages out of the test
    // output.
    QFile::remove(QString::fromStdString(path));
    ::testing::internal::CaptureStderr();
    m_ui.leftMargin->setValue(10);
    m_ui.templateItemProperties->item(4, 1)->setText(QStringLiteral("lost"));
    for (QToolButton* button : {m_ui.addTemplateItem, m_ui.removeTemplateItem, m_ui.moveTemplateItemUp,
                                m_ui.moveTemplateItemDown})
        button->click();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(m_window->previewCalls, 0);
}

TEST_F(TemplateTab, NewTemplateOnlyNamesTheFile)
{
    m_prompts.acceptName = true;
    m_prompts.name = QStringLiteral("Report");
    ::testing::internal::CaptureStdout();
    m_ui.newTemplate->click();
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("New template name will be: Report.template\n"),
              std::string::npos);
    // Checked before the second click, as questions pile up in the list.
    EXPECT_EQ(m_prompts.questions, QStringList{QStringLiteral("Enter New Template Name")});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(templatePath("Report.template"))));

    // With the name prompt cancelled, not even the line on standard output may appear.
    m_prompts.acceptName = false;
    ::testing::internal::CaptureStdout();
    m_ui.newTemplate->click();
    EXPECT_EQ(::testing::internal::GetCapturedStdout().find("New template name"), std::string::npos);
}

TEST_F(TemplateTab, DeleteTemplateAsksAndKeepsTheFile)
{
    const std::string path = writeTemplate("Items.template", kItemsTemplate);
    selectTemplate("Items.template");
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        m_prompts.confirm = answer;
        // Cleared for each answer, so the comparison below also proves that exactly one question
        // was asked.
        m_prompts.questions.clear();
        ::testing::internal::CaptureStdout();
        m_ui.deleteTemplate->click();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("will delete it\n") != std::string::npos, answer == QMessageBox::Yes);
        EXPECT_EQ(m_prompts.questions,
                  QStringList{QStringLiteral("Confirm Delete|Are you sure you want to delete ") +
                              QString::fromStdString(path)});
        // The file stays whatever the answer is; a Yes only adds the printed line.
        EXPECT_EQ(fileText(path), kItemsTemplate);
    }
}

} // namespace
