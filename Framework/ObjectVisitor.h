#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdio>

class QObject;

// Walks a QObject tree through its meta-object alone: each object, then each
// of its properties, then each of its children, depth first.
class Visitor {
public:
    virtual ~Visitor();
    virtual void enterObject(const char* className, const char* objectName) = 0;
    // The object, its properties and its whole subtree are done.
    virtual void leaveObject(const char* className, const char* objectName) = 0;
    // The class name is that of the class declaring the property.
    virtual void visit(const char* className, const char* propertyName, QVariant::Type type, QVariant& value) = 0;
    // A writing visitor supplies each property's new value through the variant.
    virtual bool isWriting();
};

void Visit(Visitor& visitor, QObject* object);

// Where the objects view writes its dump.
QString objectDumpPath();
// Tests point the dump into a private folder.
void setObjectDumpPath(const QString& a_path);

// Writes the walk as an INI-like text. The text goes to a private file beside
// the path and replaces the path only when it was written whole, so a link
// planted at the path is replaced, never followed, and another user's file
// there is left alone. A dump that cannot be written is skipped with a line
// on standard output.
class SerializeVisitor : public Visitor {
public:
    explicit SerializeVisitor(const char* path);
    ~SerializeVisitor() override;
    SerializeVisitor(const SerializeVisitor&) = delete;
    SerializeVisitor& operator=(const SerializeVisitor&) = delete;

    void enterObject(const char* className, const char* objectName) override;
    void leaveObject(const char* className, const char* objectName) override;
    void visit(const char* className, const char* propertyName, QVariant::Type type, QVariant& value) override;

    // False once the dump is known to be lost.
    bool isOpen() const { return dumpFile != nullptr; }

private:
    const char* replaceDump();
    void skip(const char* reason);
    void discard(const char* reason);

    FILE* dumpFile = nullptr;
    QList<QByteArray> pathStack;
    QByteArray m_path;
    QByteArray m_temporaryPath;
};
