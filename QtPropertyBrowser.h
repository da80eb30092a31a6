#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <limits>
#include <memory>
#include <vector>

class QGridLayout;
class QGroupBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QtVariantPropertyManager;
class QtVariantEditorFactory;

// A small property browser of our own: entries of Qt variant types held by a
// manager, editors made by a factory, and two browser widgets that show the
// manager's entries (a tree and nested group boxes).

// An entry: a name, sub-entries shown below it and, except for groups, a value.
class QtProperty {
public:
    virtual ~QtProperty();
    QtProperty(const QtProperty&) = delete;
    QtProperty& operator=(const QtProperty&) = delete;

    QString propertyName() const { return m_name; }
    QList<QtProperty*> subProperties() const { return m_subProperties; }
    // Shown below this entry in every browser that shows it.
    void addSubProperty(QtProperty* property);
    QtVariantPropertyManager* propertyManager() const { return m_manager; }
    virtual bool hasValue() const = 0;
    virtual QString valueText() const = 0;

protected:
    QtProperty(QtVariantPropertyManager* a_manager, const QString& a_name);

private:
    QtVariantPropertyManager* m_manager;
    QString m_name;
    QList<QtProperty*> m_subProperties;
};

class QtVariantProperty : public QtProperty {
public:
    QVariant value() const { return m_value; }
    int propertyType() const { return m_type; }
    // Converted to the entry's type; a value that does not convert is ignored,
    // an integer outside the entry's range is brought to its nearer end.
    void setValue(const QVariant& a_value);
    // The range of an integer entry: the whole int range except for the
    // parts of a colour, which take 0 to 255.
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    bool hasValue() const override;
    QString valueText() const override;

private:
    friend class QtVariantPropertyManager;
    QtVariantProperty(QtVariantPropertyManager* a_manager, const QString& a_name, int a_type);

    int m_type;
    QVariant m_value;
    // The parts of a compound value (a point's x, a colour's red, ...)
    // write through to the whole.
    QtVariantProperty* m_whole = nullptr;
    int m_part = -1;
    int m_minimum = std::numeric_limits<int>::min();
    int m_maximum = std::numeric_limits<int>::max();
};

// Owns its entries; they go with it.
class QtVariantPropertyManager : public QObject {
    Q_OBJECT

public:
    explicit QtVariantPropertyManager(QObject* a_parent = nullptr);
    ~QtVariantPropertyManager() override;

    // The type of a group entry: sub-entries and no value of its own.
    static int groupTypeId();
    bool isPropertyTypeSupported(int a_propertyType) const;
    // Null for a type the manager does not support.
    QtVariantProperty* addProperty(int a_propertyType, const QString& a_name = QString());
    QList<QtProperty*> properties() const;
    bool owns(const QtProperty* a_property) const;

signals:
    void propertyInserted(QtProperty* property, QtProperty* parent);
    void valueChanged(QtProperty* property, const QVariant& value);

private:
    friend class QtProperty;
    friend class QtVariantProperty;
    void changeValue(QtVariantProperty* a_property, const QVariant& a_value);
    void addParts(QtVariantProperty* a_whole);

    std::vector<std::unique_ptr<QtVariantProperty>> m_properties;
};

// Makes the editors of a manager's entries.
class QtVariantEditorFactory : public QObject {
    Q_OBJECT

public:
    explicit QtVariantEditorFactory(QObject* a_parent = nullptr);
    ~QtVariantEditorFactory() override;

    // An editor that shows the entry's value and writes edits back to it;
    // null for groups and compound values, which are edited through their parts.
    QWidget* createEditor(QtVariantProperty* a_property, QWidget* a_parent) const;
};

class QtAbstractPropertyBrowser : public QWidget {
    Q_OBJECT

public:
    ~QtAbstractPropertyBrowser() override;

    // The manager and the factory are not owned; they must outlive the use.
    void setFactoryForManager(QtVariantPropertyManager* a_manager, QtVariantEditorFactory* a_factory);
    void addProperty(QtProperty* a_property);
    QList<QtProperty*> properties() const { return m_topLevel; }

protected:
    explicit QtAbstractPropertyBrowser(QWidget* a_parent);
    QWidget* createEditor(QtProperty* a_property, QWidget* a_parent) const;
    // Shows a new entry with its sub-entries below the parent (null: top level).
    virtual void showProperty(QtProperty* a_property, QtProperty* a_parent) = 0;
    virtual void showValue(QtProperty* a_property) = 0;
    virtual bool isShown(QtProperty* a_property) const = 0;
    virtual void clearProperties() = 0;

private:
    void managerGone();

    QPointer<QtVariantPropertyManager> m_manager;
    QPointer<QtVariantEditorFactory> m_factory;
    QList<QtProperty*> m_topLevel;
};

class QtTreePropertyBrowser : public QtAbstractPropertyBrowser {
    Q_OBJECT

public:
    explicit QtTreePropertyBrowser(QWidget* a_parent = nullptr);
    ~QtTreePropertyBrowser() override;

    void setIndentation(int a_indentation);
    int indentation() const;
    // Marks the entries that have no value, such as groups.
    void setPropertiesWithoutValueMarked(bool a_mark);
    bool propertiesWithoutValueMarked() const { return m_markWithoutValue; }
    void setRootIsDecorated(bool a_decorated);
    bool rootIsDecorated() const;

protected:
    void showProperty(QtProperty* a_property, QtProperty* a_parent) override;
    void showValue(QtProperty* a_property) override;
    bool isShown(QtProperty* a_property) const override;
    void clearProperties() override;

private:
    QTreeWidgetItem* makeItem(QtProperty* a_property);
    void markItem(QTreeWidgetItem* a_item);
    void editItem(QTreeWidgetItem* a_current, QTreeWidgetItem* a_previous);

    QTreeWidget* m_tree;
    bool m_markWithoutValue = false;
    QHash<QtProperty*, QList<QTreeWidgetItem*>> m_items;
    QHash<QTreeWidgetItem*, QtProperty*> m_itemProperties;
};

class QtGroupBoxPropertyBrowser : public QtAbstractPropertyBrowser {
    Q_OBJECT

public:
    explicit QtGroupBoxPropertyBrowser(QWidget* a_parent = nullptr);
    ~QtGroupBoxPropertyBrowser() override;

protected:
    void showProperty(QtProperty* a_property, QtProperty* a_parent) override;
    void showValue(QtProperty* a_property) override;
    bool isShown(QtProperty* a_property) const override;
    void clearProperties() override;

private:
    // Where one entry is shown: its row and the box of its sub-entries.
    struct Place {
        QGridLayout* layout = nullptr;
        QLabel* valueLabel = nullptr;
        QGroupBox* box = nullptr;
        QGridLayout* boxLayout = nullptr;
    };
    void addRow(QtProperty* a_property, QGridLayout* a_layout);
    void addValueRow(QtProperty* a_property, QGridLayout* a_layout, Place& a_place);
    QGridLayout* subLayout(Place& a_place, QtProperty* a_property);

    QVBoxLayout* m_layout;
    std::vector<std::unique_ptr<Place>> m_places;
    QHash<QtProperty*, QList<Place*>> m_shown;
    QList<QGroupBox*> m_topBoxes;
};
