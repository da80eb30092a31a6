/*
 * Shows a manager's entries as a two-column tree or as nested group boxes and follows the
 * manager's signals to keep them current. The base class holds the connections and the top-level
 * list, and leaves the drawing to four virtual methods. Both browsers map an entry to a list of
 * places, because the same entry can appear under several parents and each appearance needs
 * updating. setFactoryForManager should come before addProperty: the group box browser asks for
 * its editors while it builds the rows, the tree only when a row becomes current.
 */
#include "QtPropertyBrowser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget* a_parent)
    : QWidget(a_parent)
{
}

QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser() = default;

void QtAbstractPropertyBrowser::setFactoryForManager(QtVariantPropertyManager* a_manager,
                                                     QtVariantEditorFactory* a_factory)
{
    // Drops the connections to the former manager. Without this, setting the same manager twice
    // would run the handlers twice for each signal.
    if (m_manager)
        m_manager->disconnect(this);
    m_manager = a_manager;
    m_factory = a_factory;
    if (!a_manager)
        return;
    connect(a_manager, &QtVariantPropertyManager::propertyInserted, this,
            [this](QtProperty* a_property, QtProperty* a_parent) {
                // A sub-entry whose parent is not shown is skipped here. It appears later with the
                // parent, because showing an entry walks through its subProperties.
                if (isShown(a_parent))
                    showProperty(a_property, a_parent);
            });
    connect(a_manager, &QtVariantPropertyManager::valueChanged, this,
            [this](QtProperty* a_property) { showValue(a_property); });
    // destroyed is emitted from the QObject destructor, when the manager's entries are already
    // freed. Whatever managerGone calls may drop pointers to entries but must not read through
    // them.
    connect(a_manager, &QObject::destroyed, this, &QtAbstractPropertyBrowser::managerGone);
}

void QtAbstractPropertyBrowser::addProperty(QtProperty* a_property)
{
    if (!a_property || m_topLevel.contains(a_property))
        return;
    m_topLevel.append(a_property);
    showProperty(a_property, nullptr);
}

QWidget* QtAbstractPropertyBrowser::createEditor(QtProperty* a_property, QWidget* a_parent) const
{
    // An entry of a different manager gets no editor. The cast below holds because a manager
    // creates its entries as QtVariantProperty.
    if (!m_factory || !m_manager || a_property->propertyManager() != m_manager)
        return nullptr;
    return m_factory->createEditor(static_cast<QtVariantProperty*>(a_property), a_parent);
}

// The entries went with their manager; nothing may point at them any more.
void QtAbstractPropertyBrowser::managerGone()
{
    m_topLevel.clear();
    clearProperties();
}

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* a_parent)
    : QtAbstractPropertyBrowser(a_parent), m_tree(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->setAlternatingRowColors(true);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &QtTreePropertyBrowser::editItem);
}

QtTreePropertyBrowser::~QtTreePropertyBrowser() = default;

void QtTreePropertyBrowser::setIndentation(int a_indentation)
{
    m_tree->setIndentation(a_indentation);
}

int QtTreePropertyBrowser::indentation() const
{
    return m_tree->indentation();
}

// Restyles the rows that exist; rows made later take the setting from makeItem.
void QtTreePropertyBrowser::setPropertiesWithoutValueMarked(bool a_mark)
{
    m_markWithoutValue = a_mark;
    for (QTreeWidgetItem* item : m_itemProperties.keys())
        markItem(item);
}

void QtTreePropertyBrowser::setRootIsDecorated(bool a_decorated)
{
    m_tree->setRootIsDecorated(a_decorated);
}

bool QtTreePropertyBrowser::rootIsDecorated() const
{
    return m_tree->rootIsDecorated();
}

void QtTreePropertyBrowser::showProperty(QtProperty* a_property, QtProperty* a_parent)
{
    if (!a_parent) {
        m_tree->addTopLevelItem(makeItem(a_property));
        return;
    }
    // The loop runs over a copy of the list, which matters because makeItem inserts into m_items.
    // Each appearance of the parent gets an item of its own, as a tree item can have only one
    // parent.
    for (QTreeWidgetItem* parentItem : m_items.value(a_parent)) {
        parentItem->addChild(makeItem(a_property));
        parentItem->setExpanded(true);
    }
}

QTreeWidgetItem* QtTreePropertyBrowser::makeItem(QtProperty* a_property)
{
    auto* item = new QTreeWidgetItem({a_property->propertyName(), a_property->valueText()});
    m_items[a_property].append(item);
    // Has to precede markItem, which looks the entry up in this map and dereferences it unchecked.
    m_itemProperties.insert(item, a_property);
    markItem(item);
    for (QtProperty* sub : a_property->subProperties())
        item->addChild(makeItem(sub));
    item->setExpanded(true);
    return item;
}

void QtTreePropertyBrowser::markItem(QTreeWidgetItem* a_item)
{
    const bool marked = m_markWithoutValue && !m_itemProperties.value(a_item)->hasValue();
    // The empty brush and the non-bold font return a row to its normal look, so the same code both
    // marks and unmarks.
    const QBrush brush = marked ? palette().brush(QPalette::Dark) : QBrush();
    QFont font = a_item->font(0);
    font.setBold(marked);
    for (int column = 0; column < 2; ++column) {
        a_item->setBackground(column, brush);
        a_item->setFont(column, font);
    }
}

void QtTreePropertyBrowser::showValue(QtProperty* a_property)
{
    for (QTreeWidgetItem* item : m_items.value(a_property))
        item->setText(1, a_property->valueText());
}

bool QtTreePropertyBrowser::isShown(QtProperty* a_property) const
{
    return m_items.contains(a_property);
}

void QtTreePropertyBrowser::clearProperties()
{
    // The maps are emptied before the tree. Clearing the tree can change the current item and so
    // call editItem, which then finds no entry and does not touch the freed ones.
    m_items.clear();
    m_itemProperties.clear();
    m_tree->clear();
}

// The current row gets the editor; the one it leaves shows text again.
void QtTreePropertyBrowser::editItem(QTreeWidgetItem* a_current, QTreeWidgetItem* a_previous)
{
    // showValue keeps the item's text current beneath the editor, so removing the widget is enough
    // to show the latest value.
    if (a_previous && m_itemProperties.contains(a_previous))
        m_tree->removeItemWidget(a_previous, 1);
    if (!a_current || !m_itemProperties.contains(a_current))
        return;
    // Without an editor, as for groups and compound values, the row simply keeps its text.
    if (QWidget* editor = createEditor(m_itemProperties.value(a_current), m_tree->viewport()))
        m_tree->setItemWidget(a_current, 1, editor);
}

QtGroupBoxPropertyBrowser::QtGroupBoxPropertyBrowser(QWidget* a_parent)
    : QtAbstractPropertyBrowser(a_parent), m_layout(new QVBoxLayout(this))
{
}

QtGroupBoxPropertyBrowser::~QtGroupBoxPropertyBrowser() = default;

void QtGroupBoxPropertyBrowser::showProperty(QtProperty* a_property, QtProperty* a_parent)
{
    if (!a_parent) {
        auto* box = new QGroupBox(a_property->propertyName(), this);
        auto* boxLayout = new QGridLayout(box);
        m_layout->addWidget(box);
        m_topBoxes.append(box);
        // The layout stays null for a top-level entry. subLayout never needs it, because the box
        // layout is already set and is returned at once.
        m_places.emplace_back(new Place{nullptr, nullptr, box, boxLayout});
        Place* place = m_places.back().get();
        m_shown[a_property].append(place);
        if (a_property->hasValue())
            addValueRow(a_property, boxLayout, *place);
        for (QtProperty* sub : a_property->subProperties())
            addRow(sub, boxLayout);
        return;
    }
    const QList<Place*> places = m_shown.value(a_parent);
    // The parent may be shown in several places; subLayout creates the box for sub-entries at
    // those that have none yet.
    for (Place* place : places)
        addRow(a_property, subLayout(*place, a_parent));
}

// A label and an editor, or the value as text when the entry has no editor;
// the entry's own sub-entries follow in a box of their own.
void QtGroupBoxPropertyBrowser::addRow(QtProperty* a_property, QGridLayout* a_layout)
{
    m_places.emplace_back(new Place{a_layout, nullptr, nullptr, nullptr});
    // The raw pointer kept in m_shown stays valid while m_places grows, because the vector moves
    // only the unique_ptrs and not the Place objects.
    Place* place = m_places.back().get();
    m_shown[a_property].append(place);
    addValueRow(a_property, a_layout, *place);
    for (QtProperty* sub : a_property->subProperties())
        addRow(sub, subLayout(*place, a_property));
}

void QtGroupBoxPropertyBrowser::addValueRow(QtProperty* a_property, QGridLayout* a_layout, Place& a_place)
{
    QWidget* container = a_layout->parentWidget();
    // Read once, before the label is added, since adding it raises the count and the editor
    // belongs in the same row. An empty grid already reports one row, so the first entry goes into
    // row 1.
    const int row = a_layout->rowCount();
    a_layout->addWidget(new QLabel(a_property->propertyName(), container), row, 0);
    QWidget* editor = createEditor(a_property, container);
    // valueLabel is set only when there is no editor, and showValue uses that to pass over rows
    // that have one.
    if (!editor)
        editor = a_place.valueLabel = new QLabel(a_property->valueText(), container);
    a_layout->addWidget(editor, row, 1);
}

QGridLayout* QtGroupBoxPropertyBrowser::subLayout(Place& a_place, QtProperty* a_property)
{
    if (a_place.boxLayout)
        return a_place.boxLayout;
    // Only places made by addRow get this far, and those have a layout. The new box goes below the
    // rows in use and spans the name and value columns.
    QWidget* container = a_place.layout->parentWidget();
    a_place.box = new QGroupBox(a_property->propertyName(), container);
    a_place.boxLayout = new QGridLayout(a_place.box);
    a_place.layout->addWidget(a_place.box, a_place.layout->rowCount(), 0, 1, 2);
    return a_place.boxLayout;
}

void QtGroupBoxPropertyBrowser::showValue(QtProperty* a_property)
{
    for (Place* place : m_shown.value(a_property)) {
        if (place->valueLabel)
            place->valueLabel->setText(a_property->valueText());
    }
}

bool QtGroupBoxPropertyBrowser::isShown(QtProperty* a_property) const
{
    return m_shown.contains(a_property);
}

void QtGroupBoxPropertyBrowser::clearProperties()
{
    // Deleting the top boxes also deletes their child labels, editors and nested boxes. The places
    // then hold dangling pointers, so they are dropped right after, m_shown first because it
    // points into m_places.
    qDeleteAll(m_topBoxes);
    m_topBoxes.clear();
    m_shown.clear();
    m_places.clear();
}
