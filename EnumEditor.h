#pragma once

#include <QMetaEnum>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QObject;
class QSpinBox;

// A stand-alone window editing one value of an enumeration by its key names:
// a multi-selection list for a flag set, a combo box for a plain enumeration.
class EnumEditor : public QWidget {
    Q_OBJECT

public:
    explicit EnumEditor(QMetaEnum metaEnum);

public slots:
    void ListSelectionChanged();
    void ComboSelectionChanged();

public:
    QListWidget* enumList = nullptr;
    QComboBox* enumCombo = nullptr;
    QSpinBox* valueSpinBox = nullptr;
    QLabel* valueLabel = nullptr;
    QMetaEnum metaEnum;
};

// Opens one editor for each enumeration of a new test object; neither is deleted.
void EnumPropertyEditorTest();

// Gives the container a margin-less layout holding the content; returns the container.
QWidget* WrapWidgetInLayout(QWidget* container, QWidget* content);

// A new object of the named Qt class without parent, or null for a name
// not in the list.
QObject* classObjectFactory(const char* className);
