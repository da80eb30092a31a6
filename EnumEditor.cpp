/*
 * Builds small windows that turn the key names of a Qt enumeration into its number and text. The
 * constructor reads the keys from the QMetaEnum and creates either a list or a combo box. A change
 * of selection runs the matching slot, which has the QMetaEnum convert the names and passes the
 * results to the spin box and the label. Separate helpers fill a container widget and create Qt
 * objects by class name.
 */
#include "EnumEditor.h"

#include "Objects.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

namespace {
// The makers are lambdas without captures, so they convert to plain function pointers.
struct ClassMaker {
    const char* name;
    QObject* (*make)();
};

const ClassMaker s_classMakers[] = {
    {"QObject", [] { return new QObject; }},
    {"QWidget", []() -> QObject* { return new QWidget; }},
    {"QTableView", []() -> QObject* { return new QTableView; }},
    {"QTableWidget", []() -> QObject* { return new QTableWidget; }},
    {"QLabel", []() -> QObject* { return new QLabel; }},
    {"QPushButton", []() -> QObject* { return new QPushButton; }},
    {"QVBoxLayout", []() -> QObject* { return new QVBoxLayout; }},
    {"QHBoxLayout", []() -> QObject* { return new QHBoxLayout; }},
    {"QAction", []() -> QObject* { return new QAction(nullptr); }},
    {"QActionGroup", []() -> QObject* { return new QActionGroup(nullptr); }},
    {"QButtonGroup", []() -> QObject* { return new QButtonGroup; }},
    {"QThread", []() -> QObject* { return new QThread; }},
    {"QTimer", []() -> QObject* { return new QTimer; }},
};
} // namespace

EnumEditor::EnumEditor(QMetaEnum a_metaEnum)
    : metaEnum(a_metaEnum)
{
    auto* layout = new QGridLayout;
    layout->addWidget(new QLabel(tr("Name")), 0, 0);
    layout->addWidget(new QLabel(QString::fromLatin1(metaEnum.name())), 0, 1);
    layout->addWidget(new QLabel(tr("Enum")), 1, 0);
    QStringList keys;
    for (int i = 0; i < metaEnum.keyCount(); ++i)
        keys.append(QString::fromLatin1(metaEnum.valueToKey(metaEnum.value(i))));
    // Only one of enumList and enumCombo is created and the other stays null; each slot is
    // connected only to the widget it reads.
    if (metaEnum.isFlag()) {
        enumList = new QListWidget;
        enumList->setSelectionMode(QAbstractItemView::MultiSelection);
        enumList->addItems(keys);
        connect(enumList, &QListWidget::itemSelectionChanged, this, &EnumEditor::ListSelectionChanged);
        layout->addWidget(enumList, 1, 1);
    } else {
        enumCombo = new QComboBox;
        for (const QString& key : keys)
            enumCombo->addItem(key, QVariant());
        // Connected after the items: the first key shows while the value stays unset.
        connect(enumCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &EnumEditor::ComboSelectionChanged);
        layout->addWidget(enumCombo, 1, 1);
    }
    layout->addWidget(new QLabel(tr("Value")), 2, 0);
    valueSpinBox = new QSpinBox;
    layout->addWidget(valueSpinBox, 2, 1);
    layout->addWidget(new QLabel(tr("String")), 3, 0);
    valueLabel = new QLabel;
    layout->addWidget(valueLabel, 3, 1);
    // Setting the layout makes this window the parent of the widgets added above, which are then
    // deleted with it.
    setLayout(layout);
    show();
}

void EnumEditor::ListSelectionChanged()
{
    const QList<QListWidgetItem*> selected = enumList->selectedItems();
    // With nothing selected, the number and text of the previous selection stay.
    if (selected.isEmpty())
        return;
    QStringList texts;
    for (const QListWidgetItem* item : selected)
        texts.append(item->text());
    // keysToValue combines the names joined by "|" with a bitwise or, so keys worth 1 and 4 give
    // 5; valueToKeys turns that back into names.
    const int value = metaEnum.keysToValue(texts.join(QStringLiteral(" | ")).toLocal8Bit().constData());
    valueSpinBox->setValue(value);
    valueLabel->setText(QString::fromLatin1(metaEnum.valueToKeys(value)));
}

void EnumEditor::ComboSelectionChanged()
{
    const QString text = enumCombo->currentText();
    valueSpinBox->setValue(metaEnum.keysToValue(text.toLocal8Bit().constData()));
    valueLabel->setText(text);
}

void EnumPropertyEditorTest()
{
    const QMetaObject* meta = (new MyObjectTest)->metaObject();
    // Counting from 0 includes enumerations inherited from base classes.
    for (int i = 0; i < meta->enumeratorCount(); ++i)
        new EnumEditor(meta->enumerator(i));
}

QWidget* WrapWidgetInLayout(QWidget* container, QWidget* content)
{
    auto* layout = new QVBoxLayout;
    // The container must not have a layout yet, because QWidget keeps an existing one.
    container->setLayout(layout);
    layout->addWidget(content, 0);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return container;
}

QObject* classObjectFactory(const char* className)
{
    for (const ClassMaker& maker : s_classMakers) {
        // The match is exact and case-sensitive. A null name matches no entry and ends in the
        // message and a null result.
        if (className && std::strcmp(maker.name, className) == 0)
            return maker.make();
    }
    std::printf("Unrecognized class name, ignoring\n");
    return nullptr;
}
