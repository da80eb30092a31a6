#pragma once

#include "ObjectVisitor.h"

#include <QTemporaryDir>

// Points the objects view's dump into a private folder while it lives, so
// tests never touch the shared file of a real run.
class PrivateObjectDump {
public:
    PrivateObjectDump() : m_saved(objectDumpPath()) { setObjectDumpPath(path()); }
    ~PrivateObjectDump() { setObjectDumpPath(m_saved); }
    PrivateObjectDump(const PrivateObjectDump&) = delete;
    PrivateObjectDump& operator=(const PrivateObjectDump&) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("object-dump.txt")); }

private:
    QTemporaryDir m_dir;
    QString m_saved;
};
