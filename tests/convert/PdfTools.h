#pragma once

#include <QString>
#include <QStringList>

#include <map>

// The poppler command-line tools, as a reader of the PDF would use them.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

ToolRun runTool(const QString& a_program, const QStringList& a_arguments, const QString& a_folder = QString());

// The fields "pdfinfo" prints, e.g. "Producer"; empty when it cannot open the file.
std::map<QString, QString> pdfInfo(const QString& a_path, const QString& a_userPassword = QString());

// The text of every page, as "pdftotext" extracts it.
QString pdfText(const QString& a_path, const QString& a_userPassword = QString());

QByteArray readWholeFile(const QString& a_path);
