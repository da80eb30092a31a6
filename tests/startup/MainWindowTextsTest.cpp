/*
 * Checks the wording and pictures of the main window form: action texts, tool tips, shortcuts and
 * icons, labels, tab titles, and the entries of lists and tables. Actions and simple widgets are
 * compared row by row with the tables s_actions and s_texts, looked up by object name in the
 * window shared through FormFixture. Lists whose entries are reached by position are compared in
 * full and in order. The last test builds its own window, because it changes sorting and
 * translates the form again.
 */
#include <QAction>
#include <QHeaderView>
#include <algorithm>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "StartupSupport.h"
#include "ui_MainWindow.h"

namespace {
class MainWindowTexts : public FormFixture {
protected:
    // Looks for a descendant of the window with this name and of type T. The result is null if
    // either doesn't match, so the table tests assert on it before using it.
    template <typename T>
    static T* find(const char* a_name)
    {
        return s_window->findChild<T*>(QString::fromLatin1(a_name));
    }

};

// What one action should carry. Text includes the ampersand that marks the mnemonic, so "Cu&t" and
// "Cut" are different values here.
struct ActionCase {
    const char* action;
    const char* text;
    const char* toolTip; // null: none of its own
    const char* shortcut; // the form's, null: none
    const char* icon;     // file below :/icons/icons/, null: none
};

// Rows follow the menus from File to Help, with the two actions found just on the views tool bar
// at the end. The order has no effect on the tests, as each row is looked up by name.
const ActionCase s_actions[] = {
    {"actionNew_Project", "New Project...", nullptr, nullptr, "open134.png"},
    {"actionNew", "&New...", "Create a new file", nullptr, "page10.png"},
    {"actionOpen", "&Open...", "Open an existing file", nullptr, "open131.png"},
    {"actionSave", "&Save", "Save the file to disk", nullptr, "floppy13.png"},
    {"actionSave_As", "Save &As...", "Save the file using a new name", nullptr, "floppy13.png"},
    {"actionSave_All", "Save All", "Save all open files to disk", nullptr, "floppy15.png"},
    {"actionExport", "Export...", nullptr, nullptr, nullptr},
    {"actionClose", "Cl&ose", "Close the active window", nullptr, nullptr},
    {"actionClose_All", "Close &All", "Close all the windows", nullptr, nullptr},
    {"actionExit", "Exit", "Exit the application", nullptr, nullptr},
    {"actionUndo", "Undo", nullptr, nullptr, "undo7.png"},
    {"actionRedo", "Redo", nullptr, nullptr, "redo5.png"},
    {"actionCut", "Cu&t", "Cut the selected text to the clipboard", nullptr, "cut20.png"},
    {"actionCopy", "&Copy", "Copy the selected text to the clipboard", nullptr, "document28.png"},
    {"actionPaste", "&Paste", "Paste the clipboard contents to the selection", nullptr, "paste1.png"},
    {"actionDelete", "Delete", nullptr, nullptr, "delete30.png"},
    {"actionSelect_All", "Select All", nullptr, nullptr, nullptr},
    {"actionFind", "Find", nullptr, nullptr, nullptr},
    {"actionFind_Next", "Find Next", nullptr, nullptr, nullptr},
    {"actionFind_Previous", "Find Previous", nullptr, nullptr, nullptr},
    {"actionGo_to_Line", "Go to Line", nullptr, nullptr, nullptr},
    {"actionBold", "Bold", nullptr, "Meta+B", "font8.png"},
    {"actionItalic", "Italic", nullptr, "Meta+I", "italics.png"},
    {"actionQuote", "Quote", nullptr, "Meta+Q", "quotation1.png"},
    {"actionCode", "Code", nullptr, "Meta+K", "development.png"},
    {"actionHeading_1", "Heading 1", nullptr, "Meta+1", "h1.png"},
    {"actionHeading_2", "Heading 2", nullptr, "Meta+2", "h2.png"},
    {"actionHeading_3", "Heading 3", nullptr, "Meta+3", "h3.png"},
    {"actionHeading_4", "Heading 4", nullptr, "Meta+5", "h4.png"},
    {"actionHyperlink", "Hyperlink", nullptr, nullptr, "link71.png"},
    {"actionImage", "Image", nullptr, nullptr, "squares64.png"},
    {"actionUnordered_List", "Unordered List", nullptr, "Meta+U", "list36.png"},
    {"actionOrdered_List", "Ordered List", nullptr, nullptr, "numbered5.png"},
    {"actionHorizontal_Rule", "Horizontal Rule", nullptr, nullptr, "minus25.png"},
    {"actionInsertTOC", "Table of Contents", nullptr, nullptr, nullptr},
    {"actionInsertPageCount", "Page Count", nullptr, nullptr, nullptr},
    {"actionInsertPageNumber", "Page Number", nullptr, nullptr, nullptr},
    {"actionInsertDate", "Date", nullptr, nullptr, nullptr},
    {"actionInsertTime", "Time", nullptr, nullptr, nullptr},
    {"actionInsertTimestamp", "Timestamp", nullptr, nullptr, nullptr},
    {"action_Tile_Windows", "&Tiled", "Tile windows", nullptr, nullptr},
    {"action_Windowed", "&Windowed", "Cascade windows", nullptr, nullptr},
    {"actionTabbed", "T&abbed", "Tabify windows", nullptr, nullptr},
    {"actionNext", "Ne&xt", "Next window", "Ctrl+Tab", nullptr},
    {"actionPrevious", "Pre&vious", "Previous window", "Ctrl+Shift+Backtab", nullptr},
    {"actionToolbar_Labels", "Toolbar Labels", nullptr, nullptr, nullptr},
    {"actionToolbar_Small", "Small Toolbar Icons", nullptr, nullptr, nullptr},
    {"actionRefresh_Preview", "Refresh Preview", nullptr, "Ctrl+R", nullptr},
    {"actionOptions", "Options", nullptr, nullptr, "open134.png"},
    {"actionSwitchRTL", "&Switch Layout Direction", nullptr, nullptr, nullptr},
    {"actionChoose_Palette", "Choose &Palette", "Choose a color palette", nullptr, nullptr},
    {"actionChoose_Palette_Old", "Choose Palette Old", nullptr, nullptr, nullptr},
    {"actionReport_a_bug", "Report a Bug", nullptr, nullptr, "speech66.png"},
    {"actionCheck_for_Updates", "Check for Updates", nullptr, nullptr, "window26.png"},
    {"actionSupport", "Support", nullptr, nullptr, "lifebelt.png"},
    {"actionWebsite", "Website", nullptr, nullptr, "window30.png"},
    {"actionHelp", "Help", nullptr, nullptr, "lightbulb3.png"},
    {"actionAbout", "About", "View infomation about the application", nullptr, "speech64.png"},
    {"actionProject", "Project", "Show Project Settings", nullptr, "project.png"},
    {"actionPreview", "Preview", "Preview Document", nullptr, "preview.png"},
};

TEST_F(MainWindowTexts, ActionsCarryTheirTextsToolTipsAndFormShortcuts)
{
    // Ties the table to the sixty actions of the form. Since the loop visits just the rows
    // present, a dropped row would otherwise leave its action unchecked without any failure.
    ASSERT_EQ(std::size(s_actions), 60u);
    for (const ActionCase& c : s_actions) {
        const QAction* action = find<QAction>(c.action);
        ASSERT_TRUE(action) << c.action;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.text)) << c.action;
        // An action without a tool tip of its own answers with one that Qt derives from its text,
        // so "Undo" would come back for actionUndo. Rows with null therefore skip the comparison
        // rather than expect an empty string.
        if (c.toolTip) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.toolTip)) << c.action;
        }
        // A null row expects an empty sequence and is still compared, so a shortcut added to the
        // form without a change to the table fails.
        const QKeySequence expected = c.shortcut ? QKeySequence(QString::fromLatin1(c.shortcut)) : QKeySequence();
        EXPECT_EQ(action->shortcut(), expected) << c.action;
    }
}

TEST_F(MainWindowTexts, IconsComeFromTheCompiledInPictures)
{
    for (const ActionCase& c : s_actions) {
        const QAction* action = find<QAction>(c.action);
        // Works in both directions: a row with a file needs an icon, and a row without one, such
        // as actionExport, must have none.
        EXPECT_EQ(action->icon().isNull(), c.icon == nullptr) << c.action;
        if (!c.icon)
            continue;
        // For actionUndo this gives :/icons/icons/undo7.png. Loading that file directly shows that
        // it exists and can be decoded, while the pixmap check below shows that the action's own
        // icon can be drawn at 22 by 22, the icon size of the tool bars.
        const QString path = QStringLiteral(":/icons/icons/") + QString::fromLatin1(c.icon);
        EXPECT_FALSE(QImage(path).isNull()) << c.icon;
        EXPECT_FALSE(action->icon().pixmap(22, 22).isNull()) << c.action;
    }
}

TEST_F(MainWindowTexts, EveryPictureTheFormsNameExists)
{
    // Pictures used outside the action table; open134.png is the one name that also occurs there.
    // QImage is null for a missing file and also for a format it can't read, so the two .svg
    // entries need Qt's SVG image support at run time.
    const char* const pictures[] = {
        ":/icons/icons/eye.png", ":/icons/icons/edit.png", ":/icons/icons/up.png", ":/icons/icons/down.png",
        ":/icons/icons/open134.png", ":/images/images/icon.svg", ":/images/images/logo.svg",
        ":/images/images/color-wheel-mode-1.png", ":/images/images/color-wheel-mode-5.png",
    };
    for (const char* picture : pictures)
        EXPECT_FALSE(QImage(QString::fromLatin1(picture)).isNull()) << picture;
}

// One expected string property of a widget in the main window. Reading it by property name lets
// one loop cover label texts, group box titles and tool tips alike.
struct TextCase {
    const char* object;
    const char* property;
    const char* text;
};

// Spaces at either end, as in "New " and " Prompt:", are part of the expected text. Rows with an
// empty text state that the widget shows no words, so giving it a caption in the form needs a
// change here.
const TextCase s_texts[] = {
    {"label_12", "text", "Document Properties"},
    {"groupBox_9", "title", "Metadata"},
    {"label_21", "text", "Title"},
    {"label_10", "text", "Subtitle"},
    {"label_18", "text", "Version"},
    {"label_16", "text", "Author"},
    {"label_20", "text", "Company"},
    {"label_22", "text", "Copyright"},
    {"label_2", "text", "Address"},
    {"label_24", "text", "Comments"},
    {"label", "text", "PDF Password"},
    {"viewPassword", "toolTip", "View Password"},
    {"viewPassword", "text", ""},
    {"pushButton", "text", "Export..."},
    {"label_7", "text", "Style"},
    {"newStyle", "text", "..."},
    {"deleteStyle", "text", "..."},
    {"label_6", "text", "Style Properties"},
    {"groupBox_4", "title", "Palette"},
    {"newPalette", "text", "New "},
    {"editPalette", "text", "..."},
    {"toolButton", "text", "PushButton"},
    {"groupBox_2", "title", "Text Format"},
    {"groupBox", "title", "Font"},
    {"label_28", "text", "Size:"},
    {"groupBox_6", "title", "Alignment and Spacing"},
    {"label_25", "text", "Text Indent:"},
    {"label_27", "text", "Align:"},
    {"toolButton_6", "text", "L"},
    {"toolButton_7", "text", "C"},
    {"toolButton_10", "text", "R"},
    {"toolButton_5", "text", "J"},
    {"label_23", "text", "Bullet indent:"},
    {"label_5", "text", "Bullet type:"},
    {"label_26", "text", "Line Spacing:"},
    {"label_29", "text", "Spacing:"},
    {"groupBox_5", "title", "Foreground Color"},
    {"groupBox_3", "title", "Background Color"},
    {"fgS7", "text", ""},
    {"bgX2", "text", ""},
    {"label_8", "text", "Template"},
    {"newTemplate", "text", ""},
    {"deleteTemplate", "text", ""},
    {"label_9", "text", "Template Properties"},
    {"groupBox_11", "title", "Page"},
    {"label_17", "text", "Header height:"},
    {"label_4", "text", "Margins:"},
    {"label_14", "text", ""},
    {"label_19", "text", "Footer height:"},
    {"label_31", "text", "Columns:"},
    {"label_32", "text", "Column Spacing:"},
    {"groupBox_7", "title", "Template Objects List"},
    {"enableCoverPage", "text", "Enable Cover Page"},
    {"moveTemplateItemUp", "text", "move up"},
    {"moveTemplateItemDown", "text", "move down"},
    {"addTemplateItem", "text", "+"},
    {"removeTemplateItem", "text", "-"},
    {"groupBox_8", "title", "Template Object Properties"},
    {"previewAutoRefresh", "text", "Auto refresh"},
    {"previewRefresh", "text", "Refresh"},
    {"applyButton", "text", "Publish..."},
    {"promptLabel", "text", " Prompt:"},
    {"propertiesObject", "text", ""},
    {"toolButton_12", "text", ""},
    {"label_30", "text", "Project"},
    {"toolButton_13", "text", "..."},
    {"toolButton_11", "text", "..."},
};

TEST_F(MainWindowTexts, LabelsButtonsAndGroupsReadAsWritten)
{
    for (const TextCase& c : s_texts) {
        const QObject* object = find<QObject>(c.object);
        // Stops at the first missing object, because the next line reads a property through the
        // pointer.
        ASSERT_TRUE(object) << c.object;
        EXPECT_EQ(object->property(c.property).toString(), QString::fromUtf8(c.text)) << c.object << "." << c.property;
    }
}

// The pages of one tab widget, as object names separated by spaces and as titles separated by
// bars, both from left to right.
struct TabCase {
    const char* tabs;
    const char* pages;
    const char* titles;
};

TEST_F(MainWindowTexts, TabsAreTitledInOrder)
{
    const TabCase cases[] = {
        {"tabWidget", "metaTab styleTab templateTab", "Meta|Style|Template"},
        {"tabbedPreview", "htmlPreview pdfPreview", "HTML|PDF"},
    };
    for (const TabCase& c : cases) {
        const QTabWidget* tabs = find<QTabWidget>(c.tabs);
        QStringList pages, titles;
        // Gathers names and titles in the same pass, so that position i in one list belongs to
        // position i in the other. Comparing the joined strings checks count, order and wording at
        // once.
        for (int i = 0; i < tabs->count(); ++i) {
            pages << tabs->widget(i)->objectName();
            titles << tabs->tabText(i);
        }
        EXPECT_EQ(pages.join(QLatin1Char(' ')), QString::fromLatin1(c.pages));
        EXPECT_EQ(titles.join(QLatin1Char('|')), QString::fromLatin1(c.titles));
    }
}

// Lists the entries in index order; an empty combo box gives an empty list.
QStringList comboTexts(const QComboBox* a_combo)
{
    QStringList texts;
    for (int i = 0; i < a_combo->count(); ++i)
        texts << a_combo->itemText(i);
    return texts;
}

TEST_F(MainWindowTexts, ComboBoxEntriesFollowTheirEnumerations)
{
    EXPECT_EQ(comboTexts(s_ui->styleSelector), QStringList({"Default", "Sample"}));
    EXPECT_EQ(comboTexts(s_ui->paletteCombo), QStringList({"Default"}));
    EXPECT_EQ(comboTexts(s_ui->templateSelector), QStringList({"Default"}));
    // Comparing the whole list fixes the index of each entry: "Normal" is 0, "Bold" is 2 and
    // "Fixed Width" is 10. An entry inserted in the middle would shift all those after it.
    EXPECT_EQ(comboTexts(s_ui->fontStyleCombo),
              QStringList({"Normal", "Italic", "Bold", "Bold Italic", "Strikethrough", "Underline", "Light",
                           "Light Italic", "Medium", "Medium Italic", "Fixed Width"}));
    // The last four entries differ just in the mark after the digit and sit at indexes 5 to 8.
    EXPECT_EQ(comboTexts(s_ui->bulletType),
              QStringList({"None", "Circle", "Dot", "Dash", "Point", "1", "1.", "1)", "1/"}));
}

TEST_F(MainWindowTexts, TextRolesAreListedInRoleOrder)
{
    // Twenty-four roles, and the position in the list is what counts: "Normal" is row 0, "Heading
    // 1" is row 5 and "Code" is row 23. The order is not alphabetical, so sorting the list would
    // break it.
    const QStringList roles = {"Normal", "Strong", "Emphasis", "Strong Emphasis", "Paragraph", "Heading 1",
                               "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6",
                               "List Item - Level 1", "List Item - Level 2", "List Item - Level 3",
                               "List Item - Level 4", "Numbered List Item - Level 1",
                               "Numbered List Item - Level 2", "Numbered List Item - Level 3",
                               "Numbered List Item - Level 4", "Strikethrough", "Underline", "Quote", "Block Quote",
                               "Code"};
    const QListWidget* list = s_ui->textFormatSelector;
    // Settles the count before the loop, which then asks for rows that exist; item returns null
    // for a row past the end.
    ASSERT_EQ(list->count(), roles.size());
    for (int i = 0; i < roles.size(); ++i)
        EXPECT_EQ(list->item(i)->text(), roles[i]);
}

TEST_F(MainWindowTexts, TemplateItemTableNamesEachPropertyTwice)
{
    // Seventeen names, each expected both as the row's header and as the text in column 0, so a
    // renamed property has to change in both places of the form.
    const QStringList properties = {"Type", "Role", "Alpha", "Position", "Text", "Image File", "Points", "Size",
                                    "Fill Color", "Pen Color", "Pen Width", "Font", "Font Size", "Page VAlign",
                                    "Page HAlign", "Text Relative HAlign", "Text Relative VAlign"};
    const QTableWidget* table = s_ui->templateItemProperties;
    ASSERT_EQ(table->columnCount(), 2);
    ASSERT_EQ(table->rowCount(), properties.size());
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    for (int row = 0; row < properties.size(); ++row) {
        EXPECT_EQ(table->verticalHeaderItem(row)->text(), properties[row]);
        ASSERT_TRUE(table->item(row, 0));
        EXPECT_EQ(table->item(row, 0)->text(), properties[row]);
        // The form puts an item in the value column just for row 0, "Type", and row 13, "Page
        // VAlign". The other value cells have no item at all, so code that reads them has to
        // expect null.
        EXPECT_EQ(table->item(row, 1) != nullptr, row == 0 || row == 13) << row;
    }
    // The row headers carry the names but stay hidden, which leaves column 0 as the visible copy.
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    // The header never goes below its style's minimum section size.
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), std::max(23, table->verticalHeader()->minimumSectionSize()));
}

TEST_F(MainWindowTexts, RetranslatingKeepsListSortingAsItWas)
{
    // A separate window keeps the sorting change away from s_window, whose list other tests expect
    // in role order.
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    // The two widgets get opposite settings on purpose. Retranslating turns sorting off while it
    // writes texts by position, then puts the earlier setting back; leaving it off would fail for
    // the list, and switching it on regardless would fail for the table.
    ui.textFormatSelector->setSortingEnabled(true);
    ui.templateItemProperties->setSortingEnabled(false);
    ui.retranslateUi(&window);
    EXPECT_TRUE(ui.textFormatSelector->isSortingEnabled());
    EXPECT_FALSE(ui.templateItemProperties->isSortingEnabled());
}
} // namespace
