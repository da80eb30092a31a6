/*
 * Builds the editing widget for a property according to its value type and keeps the two in step
 * afterwards. createEditor looks the type up in a table of maker functions. A maker constructs and
 * configures its widget, then hands it to bind with two small functions, one that reads a QVariant
 * out of the widget and one that shows a QVariant in it. From then on the widget's edit signal
 * writes to the property, and the manager's valueChanged signal refreshes the widget.
 */
#include "QtPropertyBrowser.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
// Ties an editor to an entry: edits go to the entry, changes of the entry
// come back to the editor. Both connections end with the editor.
template <typename Editor, typename Signal, typename Read, typename Show>
QWidget* bind(QtVariantProperty* a_property, Editor* a_editor, Signal a_edited, Read a_read, Show a_show)
{
    // Done before the connections exist, so filling in the first value is not taken for an edit
    // and written back.
    a_show(a_editor, a_property->value());
    // A QPointer turns null when the manager is destroyed, which the lambda below relies on.
    QPointer<QtVariantPropertyManager> manager = a_property->propertyManager();
    QObject::connect(a_editor, a_edited, a_editor, [=] {
        // The order matters: a_property is a raw pointer, so the manager must be alive and still
        // own it before it is dereferenced. Otherwise the edit is dropped.
        if (manager && manager->owns(a_property))
            a_property->setValue(a_read(a_editor));
    });
    QObject::connect(manager, &QtVariantPropertyManager::valueChanged, a_editor,
                     [=](QtProperty* a_changed, const QVariant& a_value) {
                         // The signal belongs to the manager, so changes of other properties can
                         // arrive here too.
                         if (a_changed != a_property)
                             return;
                         // Without the blocker, showing a value would count as an edit. A double
                         // spin box with its default two decimals would show 0.12345 as 0.12 and
                         // write 0.12 back to the property.
                         const QSignalBlocker blocker(a_editor);
                         a_show(a_editor, a_value);
                     });
    return a_editor;
}

QWidget* intEditor(QtVariantProperty* a_property, QWidget* a_parent)
{
    auto* editor = new QSpinBox(a_parent);
    // Must precede bind: a spin box clamps to its range, by default 0 to 99, so a value of 500
    // would be shown as 99.
    editor->setRange(a_property->minimum(), a_property->maximum());
    return bind(a_property, editor, qOverload<int>(&QSpinBox::valueChanged),
                [](QSpinBox* e) { return QVariant(e->value()); },
                [](QSpinBox* e, const QVariant& v) { e->setValue(v.toInt()); });
}

QWidget* doubleEditor(QtVariantProperty* a_property, QWidget* a_parent)
{
    auto* editor = new QDoubleSpinBox(a_parent);
    // Wide enough for page geometry; the full double range makes a very wide box.
    editor->setRange(-1e9, 1e9);
    return bind(a_property, editor, qOverload<double>(&QDoubleSpinBox::valueChanged),
                [](QDoubleSpinBox* e) { return QVariant(e->value()); },
                [](QDoubleSpinBox* e, const QVariant& v) { e->setValue(v.toDouble()); });
}

QWidget* boolEditor(QtVariantProperty* a_property, QWidget* a_parent)
{
    return bind(a_property, new QCheckBox(a_parent), &QCheckBox::toggled,
                [](QCheckBox* e) { return QVariant(e->isChecked()); },
                [](QCheckBox* e, const QVariant& v) { e->setChecked(v.toBool()); });
}

QWidget* textEditor(QtVariantProperty* a_property, QWidget* a_parent)
{
    auto* editor = new QLineEdit(a_parent);
    // The limit is in place before bind shows the value. What the editor hands back is a QString
    // of at most one character, not a QChar.
    if (a_property->propertyType() == QVariant::Char)
        editor->setMaxLength(1);
    const bool isLocale = a_property->propertyType() == QVariant::Locale;
    // editingFinished comes on Return or loss of focus, so a half-typed locale name is not parsed.
    // A name that QLocale does not know becomes the C locale.
    return bind(a_property, editor, &QLineEdit::editingFinished,
                [isLocale](QLineEdit* e) { return isLocale ? QVariant(QLocale(e->text())) : QVariant(e->text()); },
                [isLocale](QLineEdit* e, const QVariant& v) {
                    // A null character in the value is removed, so an unset Char shows as an empty
                    // box.
                    e->setText(isLocale ? v.toLocale().name() : v.toString().remove(QChar()));
                });
}

QWidget* dateTimeEditor(QtVariantProperty* a_property, QWidget* a_parent)
{
    const int type = a_property->propertyType();
    QDateTimeEdit* editor = nullptr;
    if (type == QVariant::Date)
        editor = new QDateEdit(a_parent);
    else if (type == QVariant::Time)
        editor = new QTimeEdit(a_parent);
    else
        editor = new QDateTimeEdit(a_parent);
    // QDateEdit and QTimeEdit inherit this signal from QDateTimeEdit, so one connection serves the
    // three widgets.
    return bind(a_property, editor, &QDateTimeEdit::dateTimeChanged,
                [type](QDateTimeEdit* e) {
                    QVariant value(e->dateTime());
                    // The widget reports a full date and time; this narrows it to the property's
                    // own type.
                    value.convert(type);
                    return value;
                },
                [](QDateTimeEdit* e, const QVariant& v) {
                    if (v.type() == QVariant::Date)
                        e->setDate(v.toDate());
                    else if (v.type() == QVariant::Time)
                        e->setTime(v.toTime());
                    else
                        e->setDateTime(v.toDateTime());
                });
}

QWidget* keySequenceEditor(QtVariantProperty* a_property, QWidget* a_parent)
{
    return bind(a_property, new QKeySequenceEdit(a_parent), &QKeySequenceEdit::editingFinished,
                [](QKeySequenceEdit* e) { return QVariant(e->keySequence()); },
                [](QKeySequenceEdit* e, const QVariant& v) { e->setKeySequence(v.value<QKeySequence>()); });
}

struct EditorMaker {
    int type;
    QWidget* (*make)(QtVariantProperty*, QWidget*);
};

// The first row with a matching type wins. A new type needs a row here and a maker with the same
// signature.
const EditorMaker s_editorMakers[] = {
    {QVariant::Int, intEditor},           {QVariant::Double, doubleEditor},
    {QVariant::Bool, boolEditor},         {QVariant::String, textEditor},
    {QVariant::Char, textEditor},         {QVariant::Locale, textEditor},
    {QVariant::Date, dateTimeEditor},     {QVariant::Time, dateTimeEditor},
    {QVariant::DateTime, dateTimeEditor}, {QVariant::KeySequence, keySequenceEditor},
};
} // namespace

QtVariantEditorFactory::QtVariantEditorFactory(QObject* a_parent)
    : QObject(a_parent)
{
}

QtVariantEditorFactory::~QtVariantEditorFactory() = default;

QWidget* QtVariantEditorFactory::createEditor(QtVariantProperty* a_property, QWidget* a_parent) const
{
    for (const EditorMaker& maker : s_editorMakers) {
        if (maker.type == a_property->propertyType())
            return maker.make(a_property, a_parent);
    }
    // A type without a row gets no editor, so callers must expect null.
    return nullptr;
}
