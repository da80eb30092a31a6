#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>

// A one-column model over live QObjects: the roots in order and, below each,
// its QObject children. Nothing is copied and nothing is owned. Every object
// an index was made for is watched, so an object destroyed while shown reads
// "[deleted]" with no rows and the model resets instead of reaching freed
// memory.
class ObjectTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit ObjectTreeModel(QObject* parent = nullptr);
    ~ObjectTreeModel() override;

    void setRootObjects(const QList<QObject*>& objects);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int indexInParent(QObject* object) const;
    static QString displayText(QObject* object);
    // The first row standing for the object, searching each root's subtree in turn.
    QModelIndex index(QObject* object) const;
    QObject* index(QObject* object, const QList<QObject*>& list) const;

    // The object of the row, or null when it has gone.
    QObject* objectOf(const QModelIndex& index) const;

private:
    QList<QObject*> rootList() const;
    // The rows below an object: its children, minus one being destroyed.
    QList<QObject*> rowsBelow(QObject* object) const;
    bool isRoot(QObject* object) const;
    QModelIndex makeIndex(int row, int column, QObject* object) const;
    void objectDestroyed(QObject* object);
    void forgetWatched();

    QList<QPointer<QObject>> roots;
    mutable QHash<QObject*, QPointer<QObject>> m_watched;
    QObject* m_dying = nullptr;
};
