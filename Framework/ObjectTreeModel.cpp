/*
 * Presents trees of live QObjects to Qt item views, with each index carrying its object's address.
 * Indexes are made in makeIndex, which also records the object in m_watched and connects to its
 * destroyed signal. The way back goes through objectOf, which trusts an address only while it is
 * in that table. When a watched object dies or the roots change, the table is emptied within a
 * model reset, so older indexes resolve to null until their objects are indexed again.
 */
#include "ObjectTreeModel.h"

#include <QScopedValueRollback>

ObjectTreeModel::ObjectTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

ObjectTreeModel::~ObjectTreeModel()
{
    forgetWatched();
}

void ObjectTreeModel::setRootObjects(const QList<QObject*>& objects)
{
    beginResetModel();
    // Must come before the roots are replaced for good: indexes of the old tree stop resolving,
    // and the new objects are watched as views ask for them.
    forgetWatched();
    roots.clear();
    for (QObject* object : objects)
        roots.append(object);
    endResetModel();
}

QModelIndex ObjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    QList<QObject*> list;
    if (!parent.isValid())
        list = rootList();
    else if (QObject* object = objectOf(parent))
        list = rowsBelow(object);
    // An index whose object has gone leaves the list empty, so it ends here too.
    if (row < 0 || column != 0 || row >= list.size())
        return QModelIndex();
    return makeIndex(row, column, list.at(row));
}

QModelIndex ObjectTreeModel::parent(const QModelIndex& index) const
{
    QObject* object = objectOf(index);
    // A root is top level even when it has a QObject parent of its own, which keeps the walk
    // upwards inside the shown tree.
    if (!object || isRoot(object) || !object->parent())
        return QModelIndex();
    QObject* parentObject = object->parent();
    return makeIndex(indexInParent(parentObject), index.column(), parentObject);
}

int ObjectTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rootList().size();
    QObject* object = objectOf(parent);
    return object ? rowsBelow(object).size() : 0;
}

int ObjectTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ObjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    QObject* object = objectOf(index);
    return object ? displayText(object) : QStringLiteral("[deleted]");
}

QVariant ObjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Object");
    return QAbstractItemModel::headerData(section, orientation, role);
}

// Counts in the same lists that index() reads, so the row matches; an object missing from its list
// gives -1.
int ObjectTreeModel::indexInParent(QObject* object) const
{
    if (!object->parent() || isRoot(object))
        return rootList().indexOf(object);
    return rowsBelow(object->parent()).indexOf(object);
}

QString ObjectTreeModel::displayText(QObject* object)
{
    QString text = QString::fromLatin1(object->metaObject()->className());
    // A QTimer named "poll" reads "QTimer[poll]"; without a name it reads "QTimer".
    if (!object->objectName().isEmpty())
        text += QLatin1Char('[') + object->objectName() + QLatin1Char(']');
    return text;
}

QModelIndex ObjectTreeModel::index(QObject* object) const
{
    QObject* found = index(object, rootList());
    return found ? makeIndex(indexInParent(found), 0, found) : QModelIndex();
}

QObject* ObjectTreeModel::index(QObject* object, const QList<QObject*>& list) const
{
    for (QObject* candidate : list) {
        // The wanted pointer is only compared, not followed, so asking for an object that is no
        // longer in the tree is harmless to the search and finds nothing.
        if (candidate == object)
            return candidate;
        if (QObject* found = index(object, rowsBelow(candidate)))
            return found;
    }
    return nullptr;
}

QObject* ObjectTreeModel::objectOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // The pointer is only a key: it may point at an object that has gone.
    QObject* key = static_cast<QObject*>(index.internalPointer());
    const auto watched = m_watched.constFind(key);
    if (watched == m_watched.constEnd() || key == m_dying)
        return nullptr;
    return watched->data();
}

QList<QObject*> ObjectTreeModel::rootList() const
{
    QList<QObject*> list;
    for (const QPointer<QObject>& root : roots) {
        if (root && root != m_dying)
            list.append(root.data());
    }
    return list;
}

QList<QObject*> ObjectTreeModel::rowsBelow(QObject* object) const
{
    QList<QObject*> list = object->children();
    // With children A, B and C and A dying, B becomes row 0 for the length of the reset.
    if (m_dying)
        list.removeAll(m_dying);
    return list;
}

bool ObjectTreeModel::isRoot(QObject* object) const
{
    return rootList().contains(object);
}

QModelIndex ObjectTreeModel::makeIndex(int row, int column, QObject* object) const
{
    // Connecting once per object matters, because a second connection would run a second reset
    // when it dies.
    if (!m_watched.contains(object)) {
        m_watched.insert(object, object);
        connect(object, &QObject::destroyed, this, &ObjectTreeModel::objectDestroyed);
    }
    return createIndex(row, column, object);
}

// Runs while the object is still in its parent's children list, so it is
// left out of every row until the reset is over.
void ObjectTreeModel::objectDestroyed(QObject* object)
{
    // Stays set through endResetModel, when views may already read rows again, and is put back on
    // return.
    QScopedValueRollback<QObject*> dying(m_dying, object);
    beginResetModel();
    forgetWatched();
    endResetModel();
}

void ObjectTreeModel::forgetWatched()
{
    for (auto it = m_watched.constBegin(); it != m_watched.constEnd(); ++it) {
        // A null pointer here means the object is already going, and Qt drops its connections with
        // it.
        if (it.value())
            disconnect(it.value().data(), &QObject::destroyed, this, &ObjectTreeModel::objectDestroyed);
    }
    m_watched.clear();
}
