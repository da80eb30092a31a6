#include "MdiWindow.h"

#include "DocMetadata.h"
#include "DocStyleTypes.h"
#include "DocTemplate.h"
#include "Folders.h"
#include "MdiChild.h"
#include "MdiWindowText.h"
#include "ui_MainWindow.h"

#include <QScopedValueRollback>
#include <QStatusBar>

#include <cstdio>
#include <cstdlib>

// The project dock's refill, the template tab and the document properties tab.

namespace {
// The A4 page that template text areas refer to, in points.
const float kPageWidth = 595.276f;
const float kPageHeight = 841.89f;
const char kDefaultTemplate[] = "Default.template";
const int kValueColumn = 1;

// The document with its block written from the fields. A block that would
// hold no entry is left out: its two dotted lines alone read as body, so the
// next write would put them behind a new block, again and again.
std::string composeDocumentBlock(const std::string& a_document, const MetadataFields& a_fields,
                                 const std::string& a_templateChoice)
{
    static const std::string s_dottedLine = std::string(55, '.') + "\n";
    const std::string written = composeMetadataBlock(a_document, a_fields, a_templateChoice);
    DocConvert::MetaData block;
    const int bodyOffset = DocConvert::ExtractMetadataValues(a_document.size(), a_document.data(), block);
    const std::string body = a_document.substr(size_t(bodyOffset));
    return written == s_dottedLine + s_dottedLine + body ? body : written;
}

// "#" or any other first character, then hexadecimal digits as strtol reads them.
uint32_t stringToColor(const std::string& a_text)
{
    if (a_text.empty())
        return 0;
    return uint32_t(std::strtoll(a_text.c_str() + 1, nullptr, 16));
}

struct PropertyRow {
    int row;
    std::string (*show)(const DocTemplateItem&);
    void (*store)(DocTemplateItem&, const std::string&);
};

// The rows of the item property table, in the order they are filled and read.
const PropertyRow kPropertyRows[] = {
    {0, [](const DocTemplateItem& a_i) { return stringFromDocItemType(a_i.type); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.type = stringToDocItemType(a_t); }},
    {1, [](const DocTemplateItem& a_i) { return stringFromTemplateRole(a_i.role); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.role = stringToTemplateRole(a_t); }},
    {13, [](const DocTemplateItem& a_i) { return stringFromAlignment(a_i.align); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.align = stringToAlignment(a_t); }},
    {3, [](const DocTemplateItem& a_i) { return stringFromPoint(a_i.pos); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.pos = stringToPoint(a_t); }},
    {7, [](const DocTemplateItem& a_i) { return stringFromPoint(a_i.size); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.size = stringToPoint(a_t); }},
    {2, [](const DocTemplateItem& a_i) { return stringFromFloat(a_i.alpha); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.alpha = stringToFloat(a_t); }},
    {8, [](const DocTemplateItem& a_i) { return stringFromColor(a_i.fillColor); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.fillColor = stringToColor(a_t); }},
    {9, [](const DocTemplateItem& a_i) { return stringFromColor(a_i.penColor); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.penColor = stringToColor(a_t); }},
    {10, [](const DocTemplateItem& a_i) { return stringFromFloat(a_i.penWidth); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.penWidth = stringToFloat(a_t); }},
    {11, [](const DocTemplateItem& a_i) { return stringFromString(a_i.font); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.font = stringToString(a_t); }},
    {12, [](const DocTemplateItem& a_i) { return stringFromFloat(a_i.fontSize); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.fontSize = stringToFloat(a_t); }},
    {15, [](const DocTemplateItem& a_i) { return stringFromAlignment(a_i.itemAlign); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.itemAlign = stringToAlignment(a_t); }},
    {4, [](const DocTemplateItem& a_i) { return stringFromString(a_i.text); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.text = stringToString(a_t); }},
    {6, [](const DocTemplateItem& a_i) { return stringFromPolygon(a_i.points); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.points = stringToPolygon(a_t); }},
    {5, [](const DocTemplateItem& a_i) { return stringFromString(a_i.file); },
     [](DocTemplateItem& a_i, const std::string& a_t) { a_i.file = stringToString(a_t); }},
};

void fillItemProperties(QTableWidget* a_table, const DocTemplateItem& a_item)
{
    for (const PropertyRow& row : kPropertyRows)
        a_table->setItem(row.row, kValueColumn, new QTableWidgetItem(fromBytes(row.show(a_item))));
}

// A missing cell reads as an empty text.
void readItemProperties(const QTableWidget* a_table, DocTemplateItem& a_item)
{
    for (const PropertyRow& row : kPropertyRows) {
        const QTableWidgetItem* cell = a_table->item(row.row, kValueColumn);
        row.store(a_item, cell ? toBytes(cell->text()) : std::string());
    }
}

// False, the reader having said why, when there is no file to edit: the
// handlers then save nothing.
bool readTemplate(const QString& a_path, DocTemplate& a_template)
{
    return !a_path.isEmpty() && a_template.ReadTemplateFile(a_path.toUtf8().constData());
}

// What the spin box shows for a stored value: clamped and cut to its decimals.
double shownValue(const QDoubleSpinBox* a_box, double a_stored)
{
    const double bounded = qBound(a_box->minimum(), a_stored, a_box->maximum());
    return QString::number(bounded, 'f', a_box->decimals()).toDouble();
}

// Only a field the user moved away from what the stored value shows as is
// taken, so a clamped or rounded field never overwrites the file's value.
void takeIfChanged(const QDoubleSpinBox* a_box, float& a_stored)
{
    if (a_box->value() != shownValue(a_box, double(a_stored)))
        a_stored = float(a_box->value());
}

void takeMarginIfChanged(const QDoubleSpinBox* a_box, float a_pageSize, float& a_corner)
{
    float margin = a_pageSize - a_corner;
    const float before = margin;
    takeIfChanged(a_box, margin);
    if (margin != before)
        a_corner = a_pageSize - margin;
}
} // namespace

void MdiWindow::populateProjectDialogValues()
{
    if (populatingPanels)
        return;
    QScopedValueRollback<bool> guard(populatingPanels, true);
    const int styleIndex = ui->styleSelector->currentIndex();
    const int templateIndex = ui->templateSelector->currentIndex();
    ui->styleSelector->clear();
    ui->styleSelector->addItems(stylesList());
    ui->styleSelector->setCurrentIndex(styleIndex);
    const QStringList templates = templatesList();
    ui->templateSelector->clear();
    ui->templateSelector->addItems(templates);
    ui->templateSelector->setCurrentIndex(templateIndex);

    populateStyleValues(styleIndex);
    if (templateIndex >= 0 && templateIndex < templates.size())
        populateTemplateValues(templateIndex);
}

void MdiWindow::populateTemplateValues(int a_templateIndex)
{
    DocTemplate pageTemplate;
    pageTemplate.ReadTemplateFile(templateFilePath(a_templateIndex).toUtf8().constData());
    if (ui->templateSelector->itemText(a_templateIndex) != QLatin1String(kDefaultTemplate))
        updateProjectSettingsOnWidgetChange();
    // The choice reaches the block only where it names a template, and never
    // for the default; the preview follows it all the same, but is not
    // rendered again by a refill that left it as it is.
    if (activeMdiChild() && selectedTemplatePath() != previewTemplatePath)
        updatePreview();

    Point topLeft, bottomRight;
    pageTemplate.PageBounds(topLeft, bottomRight);
    int columns = 0;
    float spacing = 0;
    pageTemplate.Columns(columns, spacing);
    ui->leftMargin->setValue(double(topLeft.x));
    ui->headerHeight->setValue(double(topLeft.y));
    ui->rightMargin->setValue(double(kPageWidth - bottomRight.x));
    ui->footerHeight->setValue(double(kPageHeight - bottomRight.y));
    std::printf("mdi set col: %i\n", columns);
    ui->columns->setValue(columns);
    ui->columnSpacing->setValue(double(spacing));

    const int row = ui->templateItems->currentRow();
    const std::vector<DocTemplateItem>& items = pageTemplate.Items();
    fillTemplateItemList(items, row);
    if (row >= 0 && size_t(row) < items.size())
        fillItemProperties(ui->templateItemProperties, items[size_t(row)]);
}

void MdiWindow::fillTemplateItemList(const std::vector<DocTemplateItem>& a_items, int a_row)
{
    ui->templateItems->clear();
    for (const DocTemplateItem& item : a_items)
        ui->templateItems->addItem(fromBytes(stringFromDocItemType(item.type)));
    ui->templateItems->setCurrentRow(a_row);
}

void MdiWindow::templateChanged()
{
    static bool avoidReentry = false;
    if (avoidReentry)
        return;
    QScopedValueRollback<bool> guard(avoidReentry, true);
    if (populatingPanels)
        return;
    const QString path = selectedTemplatePath();
    DocTemplate pageTemplate;
    if (!readTemplate(path, pageTemplate))
        return;
    const int row = ui->templateItems->currentRow();
    const std::vector<DocTemplateItem>& items = pageTemplate.Items();
    if (row < 0 || size_t(row) >= items.size())
        return;
    DocTemplateItem item = items[size_t(row)];
    readItemProperties(ui->templateItemProperties, item);
    pageTemplate.UpdateItem(row, item);
    saveTemplateFile(pageTemplate, path);
    updatePreview();
    // The row change refills the dock, and so the table, from the saved file.
    fillTemplateItemList(pageTemplate.Items(), row);
}

void MdiWindow::pageMarginsChanged()
{
    if (populatingPanels)
        return;
    const QString path = selectedTemplatePath();
    DocTemplate pageTemplate;
    if (!readTemplate(path, pageTemplate))
        return;
    Point topLeft, bottomRight;
    pageTemplate.PageBounds(topLeft, bottomRight);
    int columns = 0;
    float spacing = 0;
    pageTemplate.Columns(columns, spacing);

    takeIfChanged(ui->leftMargin, topLeft.x);
    takeIfChanged(ui->headerHeight, topLeft.y);
    takeMarginIfChanged(ui->rightMargin, kPageWidth, bottomRight.x);
    takeMarginIfChanged(ui->footerHeight, kPageHeight, bottomRight.y);
    const int shownColumns = qBound(ui->columns->minimum(), columns, ui->columns->maximum());
    // The layout divides the text width by the column count.
    if (ui->columns->value() != shownColumns)
        columns = qMax(1, ui->columns->value());
    takeIfChanged(ui->columnSpacing, spacing);

    pageTemplate.SetPageBounds(topLeft, bottomRight);
    pageTemplate.SetColumns(columns, spacing);
    saveTemplateFile(pageTemplate, path);
    updatePreview();
}

void MdiWindow::removeTemplateItem()
{
    const int row = ui->templateItems->currentRow();
    const QString path = selectedTemplatePath();
    DocTemplate pageTemplate;
    if (!readTemplate(path, pageTemplate))
        return;
    // The defaults item at row 0 stays.
    if (row <= 0)
        return;
    pageTemplate.DeleteItem(row);
    saveTemplateFile(pageTemplate, path);
    ui->templateItems->setCurrentRow(row - 1);
    populateProjectDialogValues();
    updatePreview();
}

void MdiWindow::addTemplateItem()
{
    const QString path = selectedTemplatePath();
    DocTemplate pageTemplate;
    if (!readTemplate(path, pageTemplate))
        return;
    pageTemplate.AddItem(DocItemType::Unknown);
    saveTemplateFile(pageTemplate, path);
    populateProjectDialogValues();
    updatePreview();
    ui->templateItems->setCurrentRow(int(pageTemplate.Items().size()) - 1);
}

void MdiWindow::moveTemplateItemUp() { moveTemplateItem(&DocTemplate::MoveItemUp); }

void MdiWindow::moveTemplateItemDown() { moveTemplateItem(&DocTemplate::MoveItemDown); }

// Saves even when nothing moved, which rewrites the file as the writer writes it.
void MdiWindow::moveTemplateItem(int (DocTemplate::*a_move)(int))
{
    const int row = ui->templateItems->currentRow();
    const QString path = selectedTemplatePath();
    DocTemplate pageTemplate;
    if (!readTemplate(path, pageTemplate))
        return;
    ui->templateItems->setCurrentRow((pageTemplate.*a_move)(row));
    saveTemplateFile(pageTemplate, path);
    populateProjectDialogValues();
    updatePreview();
}

// The user sees a template that could not be written; the old file stays.
bool MdiWindow::saveTemplateFile(DocTemplate& a_template, const QString& a_path)
{
    if (a_template.WriteTemplateFile(a_path.toUtf8().constData()))
        return true;
    statusBar()->showMessage(tr("Could not save the template %1").arg(a_path), 2000);
    return false;
}

// Neither command makes or removes a file yet.
void MdiWindow::newTemplate()
{
    announceNewFile("Enter New Template Name", "template");
}

void MdiWindow::deleteTemplate()
{
    announceDelete(selectedTemplatePath());
}

void MdiWindow::updateProjectSettingsOnWidgetChange()
{
    MdiChild* child = activeMdiChild();
    if (!child || updatingMetadata)
        return;
    QScopedValueRollback<bool> guard(updatingMetadata, true);
    MetadataFields fields;
    fields.title = toBytes(ui->title->text());
    fields.subtitle = toBytes(ui->subtitle->text());
    fields.version = toBytes(ui->version->text());
    fields.author = toBytes(ui->author->text());
    fields.company = toBytes(ui->company->text());
    fields.address = toBytes(ui->address->toPlainText());
    fields.copyright = toBytes(ui->copyright->text());
    fields.password = toBytes(ui->password->text());
    fields.comment = toBytes(ui->comments->toPlainText());
    const std::string document = toBytes(child->toPlainText());
    const std::string written = composeDocumentBlock(document, fields, toBytes(ui->templateSelector->currentText()));
    // An unchanged text keeps the editor's undo history and modified state.
    if (written == document)
        return;
    child->setPlainText(fromBytes(written));
    child->document()->setModified(true);
    child->setWindowModified(true);
}

void MdiWindow::updateProjectSettingsOnTextChange()
{
    if (updatingMetadata)
        return;
    QScopedValueRollback<bool> guard(updatingMetadata, true);
    DocConvert::MetaData block;
    std::string password;
    if (MdiChild* child = activeMdiChild()) {
        const QByteArray text = child->toPlainText().toUtf8();
        DocConvert::ExtractMetadataValues(static_cast<unsigned long>(text.size()), text.constData(), block);
        password = DocConvert::CryptPassword(block.values["password"].value);
    }
    // A missing key reads as an empty value.
    ui->title->setText(fromBytes(block.values["title"].value));
    ui->subtitle->setText(fromBytes(block.values["subtitle"].value));
    ui->version->setText(fromBytes(block.values["version"].value));
    ui->author->setText(fromBytes(block.values["author"].value));
    ui->company->setText(fromBytes(block.values["company"].value));
    ui->address->setPlainText(fromBytes(block.values["address"].value));
    ui->copyright->setText(fromBytes(block.values["copyright"].value));
    ui->comments->setPlainText(fromBytes(block.values["comment"].value));
    // The reader runs at every key stroke; the folders are listed only when needed.
    const std::string& templateName = block.values["template"].value;
    const int templateIndex = templateName.empty() ? -1 : templatesList().indexOf(fromBytes(templateName));
    if (templateIndex >= 0)
        ui->templateSelector->setCurrentIndex(templateIndex);
    ui->password->setText(fromBytes(password));
}

void MdiWindow::passwordShow()
{
    ui->password->setEchoMode(QLineEdit::Normal);
}

void MdiWindow::passwordHide()
{
    ui->password->setEchoMode(QLineEdit::Password);
}
