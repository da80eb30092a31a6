#pragma once

#include <QString>
#include <string>

// The dock panels hand names and paths to the engine as UTF-8 bytes.
inline std::string toBytes(const QString& a_text) { return a_text.toUtf8().toStdString(); }
inline QString fromBytes(const std::string& a_text) { return QString::fromUtf8(a_text.data(), int(a_text.size())); }
