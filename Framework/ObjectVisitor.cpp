/*
 * Walks a QObject tree and hands each object and property to a Visitor, which either receives the
 * values or supplies them. SerializeVisitor turns the walk into text: its constructor opens a
 * temporary file, the callbacks append to it, and its destructor moves it to the final path. The
 * dump therefore appears only once the visitor is destroyed. If the file cannot be opened, the
 * callbacks still run but write nothing.
 */
#include "ObjectVisitor.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& dumpPathSetting()
{
    static QString s_path = QStringLiteral("/tmp/object-dump.txt");
    return s_path;
}

// Names too short to tell objects apart give way to the object's address.
QByteArray visitName(QObject* a_object)
{
    // The limit counts bytes: "a" is replaced by the address in decimal, while "ok" stays.
    const QByteArray name = a_object->objectName().toLocal8Bit();
    if (name.size() >= 2)
        return name;
    return QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(a_object)));
}
} // namespace

Visitor::~Visitor() = default;

bool Visitor::isWriting()
{
    return false;
}

void Visit(Visitor& visitor, QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    // Taken once, so enterObject and leaveObject get the same text even if a writing visitor
    // changes objectName in between.
    const QByteArray name = visitName(object);
    visitor.enterObject(meta->className(), name.constData());
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const char* declaringClass = property.enclosingMetaObject()->className();
        // When writing, the variant starts empty and is stored after the visitor fills it; when
        // reading, the visitor gets a copy and its changes are lost.
        if (visitor.isWriting()) {
            QVariant value;
            visitor.visit(declaringClass, property.name(), property.type(), value);
            property.write(object, value);
        } else {
            QVariant value = property.read(object);
            visitor.visit(declaringClass, property.name(), property.type(), value);
        }
    }
    for (QObject* child : object->children())
        Visit(visitor, child);
    visitor.leaveObject(meta->className(), name.constData());
}

QString objectDumpPath()
{
    return dumpPathSetting();
}

void setObjectDumpPath(const QString& a_path)
{
    dumpPathSetting() = a_path;
}

SerializeVisitor::SerializeVisitor(const char* path)
    : m_path(path), m_temporaryPath(m_path + ".XXXXXX")
{
    // mkstemp makes a new file, readable by its owner only.
    const int descriptor = mkstemp(m_temporaryPath.data());
    if (descriptor < 0) {
        // No file exists yet, so there is nothing for discard to remove.
        skip(std::strerror(errno));
        return;
    }
    dumpFile = fdopen(descriptor, "wb");
    if (!dumpFile) {
        close(descriptor);
        discard(std::strerror(errno));
    }
}

SerializeVisitor::~SerializeVisitor()
{
    if (!dumpFile)
        return;
    if (const char* failure = replaceDump())
        discard(failure);
}

// Null once the new dump stands at the path, else why it could not.
const char* SerializeVisitor::replaceDump()
{
    bool written = std::fflush(dumpFile) == 0 && !std::ferror(dumpFile);
    // fclose stands first so that it runs even after a failed flush; it can also report a late
    // write error itself.
    written = std::fclose(dumpFile) == 0 && written;
    dumpFile = nullptr;
    if (!written)
        return "the file could not be written";
    struct stat existing;
    // lstat looks at a link itself, not its target. When nothing is at the path it fails and the
    // rename goes ahead.
    if (lstat(m_path.constData(), &existing) == 0 && existing.st_uid != geteuid())
        return "it belongs to another user";
    // A link at the path is replaced by the new file, never followed.
    if (std::rename(m_temporaryPath.constData(), m_path.constData()) != 0)
        return std::strerror(errno);
    return nullptr;
}

void SerializeVisitor::skip(const char* reason)
{
    std::printf("Object dump %s skipped: %s\n", m_path.constData(), reason);
    std::fflush(stdout);
}

void SerializeVisitor::discard(const char* reason)
{
    unlink(m_temporaryPath.constData());
    skip(reason);
}

void SerializeVisitor::enterObject(const char* className, const char* objectName)
{
    // Nested names are joined with slashes: "panel" inside "main" gives [main/panel]. The stack
    // grows even without a file, so each leaveObject has an entry to remove.
    QByteArray path = objectName;
    if (!pathStack.isEmpty())
        path = pathStack.last() + '/' + path;
    pathStack.append(path);
    if (!dumpFile)
        return;
    std::fprintf(dumpFile, "[%s]\n", path.constData());
    std::fprintf(dumpFile, "class=%s\n", className);
}

void SerializeVisitor::leaveObject(const char*, const char* objectName)
{
    if (dumpFile)
        std::fprintf(dumpFile, "; end of %s\n\n", objectName);
    if (!pathStack.isEmpty())
        pathStack.removeLast();
}

void SerializeVisitor::visit(const char*, const char* propertyName, QVariant::Type, QVariant& value)
{
    if (dumpFile)
        std::fprintf(dumpFile, "%s=%s\n", propertyName, value.toString().toLocal8Bit().constData());
}
