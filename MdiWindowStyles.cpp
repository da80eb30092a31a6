/*
 * Fills the style tab from the selected style file and stores edited palettes back into it. A
 * palette is a single 32-bit word from which its colours are computed by index, so swatches, text
 * roles and the editor dialog all work from that word. The new and edit commands load the shared
 * dialog and set paletteIsNew, which has to be right before the result is stored, because storing
 * uses it to tell an added palette from a renamed one. Storing reads the file afresh, checks the
 * name, writes the file and then refills the whole dock. The selected palette and role live only
 * in the widgets, so a refill reads them before clearing anything.
 */
#include "MdiWindow.h"

#include "ColorScheme.h"
#include "DocStyle.h"
#include "Folders.h"
#include "MdiWindowText.h"
#include "Prompts.h"
#include "ui.h"
#include "ui_MainWindow.h"

#include <QFile>
#include <QScopedValueRollback>
#include <QStatusBar>

#include <algorithm>
#include <cstdio>

// The style tab: a style's palettes, its 24 colours and text roles, and the
// palette commands, which are the only way the tab changes a style file.

namespace {
const int kSwatchCount = PaletteColorCount;

struct FontLook {
    int weight;
    bool italic;
};

// By font style; anything past the table draws as Normal.
const FontLook kFontLooks[] = {
    {QFont::Normal, false}, {QFont::Normal, true},  {QFont::Bold, false},  {QFont::Bold, true},
    {QFont::Normal, false}, {QFont::Normal, false}, {QFont::Light, false}, {QFont::Light, true},
    {QFont::Medium, false}, {QFont::Medium, true},
};

// The table is indexed by the numeric value of the font style, so its order has to follow that
// enum. Strike-out and underline are separate font flags and are set beside it.
QFont roleFont(const TextRoleProperties& a_role)
{
    const int style = int(a_role.fontStyle);
    // The table has ten entries, so 0 to 9 are looked up, while -1 or 10 gets the normal look.
    const bool known = style >= 0 && style < int(sizeof kFontLooks / sizeof kFontLooks[0]);
    const FontLook look = known ? kFontLooks[style] : FontLook{QFont::Normal, false};
    // The cast drops the fraction: a size of 10.5 is drawn at 10.
    QFont font(fromBytes(a_role.fontFamily), int(a_role.fontSize), look.weight, look.italic);
    font.setStrikeOut(a_role.fontStyle == FontStyle::StrikeThrough);
    font.setUnderline(a_role.fontStyle == FontStyle::Underline);
    return font;
}

// The labels of one swatch row by palette colour index: X0-X3, P0-P3, S0-S15.
std::vector<QLabel*> swatchRow(const QWidget* a_tab, const char* a_row)
{
    std::vector<QLabel*> row;
    const QString prefix = QString::fromLatin1(a_row);
    for (int i = 0; i < kSwatchCount; ++i) {
        // With "fg", index 3 gives "fgX3", 5 gives "fgP1" and 23 gives "fgS15". These have to
        // match the object names in the form.
        const QString name = i < PaletteFirstColumnIndex ? QStringLiteral("%1X%2").arg(prefix).arg(i)
                             : i < PaletteFirstShadeIndex
                                 ? QStringLiteral("%1P%2").arg(prefix).arg(i - PaletteFirstColumnIndex)
                                 : QStringLiteral("%1S%2").arg(prefix).arg(i - PaletteFirstShadeIndex);
        // A label that is not found is kept as null, so that positions still equal colour indices.
        // Users of the row test for null.
        row.push_back(a_tab->findChild<QLabel*>(name));
    }
    return row;
}

void frameSwatch(const std::vector<QLabel*>& a_row, int a_index)
{
    // The index comes from the style file, so one outside the palette marks nothing.
    if (a_index >= 0 && a_index < kSwatchCount && a_row[size_t(a_index)])
        a_row[size_t(a_index)]->setFrameShape(QFrame::Box);
}

bool hasPalette(const DocStyle& a_style, const std::string& a_name)
{
    const std::vector<std::string> names = a_style.paletteList();
    return std::find(names.begin(), names.end(), a_name) != names.end();
}

void fillPaletteCombo(QComboBox* a_combo, const DocStyle& a_style, const QString& a_selected)
{
    a_combo->clear();
    for (const std::string& name : a_style.paletteList())
        a_combo->addItem(fromBytes(name));
    // Qt selects the first entry added to an empty combo box, so the selection is set explicitly.
    // A name that is no longer there gives -1, which leaves nothing selected.
    a_combo->setCurrentIndex(a_combo->findText(a_selected, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
} // namespace

void MdiWindow::populateStyleValues(int a_styleIndex)
{
    // Both selections are read first, because the refills below clear the widgets that hold them.
    const int row = ui->textFormatSelector->currentRow();
    const QString paletteName = ui->paletteCombo->currentText();
    uiContext->uiPaletteEditor.schemeNameEdit->setText(paletteName);
    const QString path = styleFilePath(a_styleIndex);
    // Without a style file the tab keeps what it showed; only the name in the editor has been
    // updated.
    if (path.isEmpty())
        return;
    DocStyle style;
    style.readStyleFile(toBytes(path));
    fillPaletteCombo(ui->paletteCombo, style, paletteName);

    const uint32_t word = style.palette(toBytes(paletteName));
    const std::vector<QLabel*> foreground = swatchRow(ui->tabWidget, "fg");
    const std::vector<QLabel*> background = swatchRow(ui->tabWidget, "bg");
    for (int i = 0; i < kSwatchCount; ++i) {
        const QColor colour = colorFromPaletteAndIndex(word, i);
        for (QLabel* swatch : {foreground[size_t(i)], background[size_t(i)]})
            if (swatch) {
                swatch->setPalette(QPalette(colour, colour));
                // Removes the frames of the previously shown role before the current role's two
                // colours are framed below.
                swatch->setFrameShape(QFrame::NoFrame);
            }
    }
    uiContext->paletteEditorDialog.SetColorScheme(word);

    fillTextRoles(style, word);
    // Clearing the list dropped the selection, so the row read at the start is set again.
    ui->textFormatSelector->setCurrentRow(row);
    const TextRoleProperties current = style.textProperties(TextRole(row));
    frameSwatch(foreground, current.foregroundColor);
    frameSwatch(background, current.backgroundColor);
    showTextRole(current);
}

void MdiWindow::fillTextRoles(const DocStyle& a_style, uint32_t a_word)
{
    // Each row has its own font and may differ in height, so the list must not assume one size for
    // all.
    ui->textFormatSelector->setUniformItemSizes(false);
    ui->textFormatSelector->clear();
    for (int role = 0; role < TextRoleCount; ++role) {
        const TextRoleProperties properties = a_style.textProperties(TextRole(role));
        QListWidgetItem* item = new QListWidgetItem(fromBytes(properties.name));
        item->setFont(roleFont(properties));
        item->setForeground(QBrush(colorFromPaletteAndIndex(a_word, properties.foregroundColor)));
        item->setBackground(QBrush(colorFromPaletteAndIndex(a_word, properties.backgroundColor)));
        // The list takes ownership of the item.
        ui->textFormatSelector->addItem(item);
    }
}

// The role's size and alignment are not shown.
void MdiWindow::showTextRole(const TextRoleProperties& a_role)
{
    ui->fontCombo->setCurrentFont(QFont(fromBytes(a_role.fontFamily)));
    // This index and the bullet type's are enum values, so the entries of both combo boxes have to
    // stay in enum order.
    ui->fontStyleCombo->setCurrentIndex(int(a_role.fontStyle));
    ui->textIndent->setValue(double(a_role.textIndent));
    ui->bulletIndent->setValue(double(a_role.bulletIndent));
    ui->bulletType->setCurrentIndex(int(a_role.bulletType));
    ui->lineSpacing->setValue(double(a_role.lineSpacing));
    ui->spacing->setValue(double(a_role.spacing));
}

void MdiWindow::newPalette()
{
    // Set before the dialog runs, because storePalette reads it to decide whether the selected
    // palette is being replaced.
    paletteIsNew = true;
    uiContext->uiPaletteEditor.schemeNameEdit->setText(QStringLiteral("New Palette"));
    uiContext->paletteEditorDialog.SetColorScheme(0);
    uiContext->paletteEditorDialog.exec();
}

// The editor is loaded here, not only by the last refill: after a cancelled
// New it would still hold the new palette's colours.
void MdiWindow::editPalette()
{
    paletteIsNew = false;
    const QString name = ui->paletteCombo->currentText();
    uiContext->uiPaletteEditor.schemeNameEdit->setText(name);
    // Word 0 is shown when no style file is selected.
    uint32_t word = 0;
    const QString path = styleFilePath(ui->styleSelector->currentIndex());
    if (!path.isEmpty()) {
        DocStyle style;
        style.readStyleFile(toBytes(path));
        word = style.palette(toBytes(name));
    }
    uiContext->paletteEditorDialog.SetColorScheme(word);
    uiContext->paletteEditorDialog.exec();
}

void MdiWindow::paletteChanged()
{
    const QString path = styleFilePath(ui->styleSelector->currentIndex());
    if (path.isEmpty())
        return;
    // The reader gives an empty style for a file it cannot read; writing
    // that back would replace the roles of a style that still exists.
    if (!QFile(path).open(QIODevice::ReadOnly)) {
        Prompts::current().tell(this, QMessageBox::Warning, tr("MDI"),
                                tr("Cannot read the style %1; the palette was not stored.").arg(path));
        return;
    }
    DocStyle style;
    style.readStyleFile(toBytes(path));
    const QString newName = uiContext->uiPaletteEditor.schemeNameEdit->text();
    const uint32_t word = uiContext->paletteEditorDialog.GetColorScheme();
    if (!storePalette(style, toBytes(ui->paletteCombo->currentText()), toBytes(newName), word))
        return;
    {
        // Refilling the combo box changes its selection, and the flag makes a dock refill
        // triggered by that return at once. The block ends before populateProjectDialogValues
        // below, which would otherwise do nothing. Selecting the new name here matters too, since
        // that refill takes the palette to show from the combo box.
        QScopedValueRollback<bool> guard(populatingPanels, true);
        fillPaletteCombo(ui->paletteCombo, style, newName);
    }
    if (!style.writeStyleFile(toBytes(path)))
        statusBar()->showMessage(tr("Could not save the style %1").arg(path), 2000);
    // Reads the file again, so after a failed write the tab shows what is on disk and not the
    // attempted change.
    populateProjectDialogValues();
}

// False, the user having been told or asked, when the style stays as it was.
bool MdiWindow::storePalette(DocStyle& a_style, const std::string& a_oldName, const std::string& a_newName,
                             uint32_t a_word)
{
    const std::string problem = DocStyle::paletteNameProblem(a_newName);
    if (!problem.empty()) {
        const QString text =
            tr("The palette cannot be named \"%1\": %2.").arg(fromBytes(a_newName), fromBytes(problem));
        Prompts::current().tell(this, QMessageBox::Warning, tr("MDI"), text);
        return false;
    }
    // Editing "Blue" and saving it as "Sky" is a rename, so "Blue" is removed. A new palette "Sky"
    // made while "Blue" is selected is not, and "Blue" stays.
    const bool renamed = !paletteIsNew && a_oldName != a_newName;
    // The question comes up only when a different palette would be overwritten; saving under the
    // same name goes straight through. It is asked before anything is removed, so answering No
    // leaves the style untouched.
    if ((paletteIsNew || renamed) && hasPalette(a_style, a_newName) &&
        Prompts::current().ask(this, QMessageBox::Question, tr("Replace Palette"),
                               tr("The style already has a palette \"%1\". Replace it?").arg(fromBytes(a_newName)),
                               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    if (renamed)
        a_style.removePalette(a_oldName);
    a_style.editPalette(a_newName, a_word);
    return true;
}

void MdiWindow::newStyle()
{
    announceNewFile("Enter New Style Name", "style");
}

void MdiWindow::deleteStyle()
{
    announceDelete(styleFilePath(ui->styleSelector->currentIndex()));
}

// The new and delete commands of both tabs: each names the file it would
// make or remove, then refills the dock.
void MdiWindow::announceNewFile(const char* a_label, const char* a_kind)
{
    std::string name;
    if (!AskUserForName(a_label, name))
        return;
    // The kind doubles as the file extension: "Plain" with "style" becomes "Plain.style".
    name += std::string(".") + a_kind;
    std::printf("New %s name will be: %s\n", a_kind, name.c_str());
    populateProjectDialogValues();
}

void MdiWindow::announceDelete(const QString& a_path)
{
    // An empty path, as when nothing is selected, returns before the user is asked to confirm.
    if (a_path.isEmpty() || !ConfirmDelete(a_path.toUtf8().constData()))
        return;
    std::printf("will delete it\n");
    populateProjectDialogValues();
}
