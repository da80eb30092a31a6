/*
 * Runs poppler's command-line tools as child processes and hands their output back as Qt values.
 * pdfInfo and pdfText both go through runTool, which waits for the program to end before it reads
 * what was printed.
 */
#include "PdfTools.h"

#include <QFile>
#include <QProcess>

ToolRun runTool(const QString& a_program, const QStringList& a_arguments, const QString& a_folder)
{
    QProcess process;
    if (!a_folder.isEmpty())
        process.setWorkingDirectory(a_folder);
    process.start(a_program, a_arguments);
    // A program that cannot start, or runs longer than 60 seconds, gives exit code -1 and no
    // output; a crash gives -1 too, but with what it had printed.
    if (!process.waitForFinished(60000))
        return {-1, QString(), process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

static QStringList passwordArguments(const QString& a_userPassword)
{
    return a_userPassword.isEmpty() ? QStringList() : QStringList{"-upw", a_userPassword};
}

std::map<QString, QString> pdfInfo(const QString& a_path, const QString& a_userPassword)
{
    std::map<QString, QString> fields;
    const ToolRun run = runTool("pdfinfo", passwordArguments(a_userPassword) << a_path);
    if (run.exitCode != 0)
        return fields;
    for (const QString& line : run.out.split('\n')) {
        // The first colon splits the line, so a value like 10:30 keeps its own colon.
        const int colon = line.indexOf(':');
        if (colon > 0)
            fields[line.left(colon)] = line.mid(colon + 1).trimmed();
    }
    return fields;
}

QString pdfText(const QString& a_path, const QString& a_userPassword)
{
    return runTool("pdftotext", passwordArguments(a_userPassword) << a_path << "-").out;
}

QByteArray readWholeFile(const QString& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
