#include "MdiWindow.h"

#include "EnumEditor.h"
#include "ObjectTreeModel.h"
#include "ObjectVisitor.h"
#include "Objects.h"
#include "QtPropertyBrowser.h"
#include "ui.h"

#include <QHeaderView>
#include <QMap>
#include <QMetaProperty>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeView>

namespace {
// The view's model, made on its first update; later updates only swap the
// roots. True when the model was made now.
bool showRoot(QTreeView* a_view, QObject* a_object)
{
    auto* model = qobject_cast<ObjectTreeModel*>(a_view->model());
    const bool created = model == nullptr;
    if (created)
        model = new ObjectTreeModel(a_view);
    model->setRootObjects({a_object});
    if (created)
        a_view->setModel(model);
    a_view->header()->hide();
    return created;
}

QObject* objectAt(const QModelIndex& a_index)
{
    auto* model = qobject_cast<const ObjectTreeModel*>(a_index.model());
    return model ? model->objectOf(a_index) : nullptr;
}

// One group per declaring class, in the order the classes are met (base
// classes first); a property of a type the browser cannot show is left out.
void fillProperties(QtVariantPropertyManager* a_manager, QObject* a_object,
                    const QList<QtAbstractPropertyBrowser*>& a_browsers)
{
    QMap<QByteArray, QtProperty*> groups;
    const QMetaObject* meta = a_object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray className = property.enclosingMetaObject()->className();
        QtProperty*& group = groups[className];
        if (!group) {
            group = a_manager->addProperty(QtVariantPropertyManager::groupTypeId(), QString::fromLatin1(className));
            for (QtAbstractPropertyBrowser* browser : a_browsers)
                browser->addProperty(group);
        }
        QtVariantProperty* entry = a_manager->addProperty(property.type(), QString::fromLatin1(property.name()));
        if (!entry)
            continue;
        entry->setValue(property.read(a_object));
        group->addSubProperty(entry);
    }
}

QWidget* wrapped(QWidget* a_content)
{
    return WrapWidgetInLayout(new QWidget, a_content);
}
} // namespace

void MdiWindow::updateObjectTree(QObject* a_object)
{
    SerializeVisitor visitor(objectDumpPath().toLocal8Bit().constData());
    Visit(visitor, a_object);
    if (showRoot(ui->objectsView, a_object)) {
        connect(ui->objectsView, &QTreeView::doubleClicked, this, &MdiWindow::changeRootObject);
        connect(ui->objectsView, &QTreeView::clicked, this, &MdiWindow::changePropertiesObject);
    }
}

void MdiWindow::changeProjectTree(QObject* a_object)
{
    // A click here re-roots the objects view, not this one.
    if (showRoot(ui->projectsView, a_object))
        connect(ui->projectsView, &QTreeView::clicked, this, &MdiWindow::changeRootObject);
}

void MdiWindow::changeRootObject(const QModelIndex& index)
{
    if (QObject* object = objectAt(index))
        updateObjectTree(object);
}

void MdiWindow::changePropertiesObject(const QModelIndex& index)
{
    if (QObject* object = objectAt(index))
        updatePropertiesView(object);
}

void MdiWindow::updatePropertiesView(QObject* a_object)
{
    auto* manager = new QtVariantPropertyManager;
    auto* factory = new QtVariantEditorFactory;
    auto* groupBrowser = new QtGroupBoxPropertyBrowser;
    auto* treeBrowser = new QtTreePropertyBrowser;
    groupBrowser->setFactoryForManager(manager, factory);
    treeBrowser->setFactoryForManager(manager, factory);
    fillProperties(manager, a_object, {groupBrowser, treeBrowser});
    treeBrowser->setIndentation(30);
    treeBrowser->setPropertiesWithoutValueMarked(true);
    treeBrowser->setRootIsDecorated(false);

    auto* scrollArea = new QScrollArea;
    scrollArea->setWidget(groupBrowser);
    auto* tabs = new QTabWidget;
    tabs->addTab(wrapped(treeBrowser), tr("Property List"));
    tabs->addTab(wrapped(scrollArea), tr("Grouped"));
    // The tab widget owns what its browsers use; its stack of pages, and the
    // browsers with it, goes before these two.
    manager->setParent(tabs);
    factory->setParent(tabs);

    QWidget* view = ui->propertiesView;
    for (QWidget* old : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    if (view->layout())
        view->layout()->addWidget(tabs);
    else
        WrapWidgetInLayout(view, tabs);
}

// The inspector's sample trees; both live for the whole run.
void MdiWindow::showSampleTrees()
{
    updateObjectTree(MakeTestObjectTree());
    changeProjectTree(MakeSampleProject());
}

// Projects are not saved yet; nothing is connected here.
void MdiWindow::saveProject() {}
