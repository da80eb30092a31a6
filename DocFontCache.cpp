/*
 * Keeps the resolved font files in one text file in the user's cache folder and reads them back.
 * The text holds a format line, a digest of settings and environment, a stamped line for each
 * watched path and a line for each font. Reading checks them from the top and gives up at the
 * first mismatch, so a partly read entry never reaches the caller. There is room for one entry,
 * and a write under another key replaces it.
 */
#include "DocFontCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <cstdlib>

namespace {

// Compared whole on reading, so a change to the line layout needs a new text here, or old entries
// would be parsed by the new rules.
const char kFirstLine[] = "tarnivelle font files 1";
// What fontconfig reads besides its files: where it looks and which
// languages it prefers.
const char* const kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "FC_LANG",
                                    "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE"};

QString cacheFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/pdf-font-files");
}

QByteArray keyDigest(const std::vector<std::string>& a_key)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Each value goes in with its terminating null, so {"ab", "c"} and {"a", "bc"} give different
    // digests.
    for (const std::string& value : a_key)
        hash.addData(value.c_str(), int(value.size() + 1));
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        hash.addData(name, int(qstrlen(name) + 1));
        // An unset variable is hashed as the byte 1, which keeps it apart from one set to an empty
        // string.
        hash.addData(value ? value : "\x01", int(qstrlen(value ? value : "\x01") + 1));
    }
    return hash.result().toHex();
}

// A path's modification time and size, or "-" for a path that is not there.
QByteArray stamp(const std::string& a_path)
{
    // A missing path has a stamp of its own, so a watched file that appears later makes the entry
    // stale just as a changed one does.
    struct stat status;
    if (::stat(a_path.c_str(), &status) != 0)
        return "-";
    return QByteArray::number(qlonglong(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(status.st_mtim.tv_nsec)) + ':' + QByteArray::number(qlonglong(status.st_size));
}

// Tabs and line breaks separate fields and lines, so a text containing one could not be read back.
bool plain(const std::string& a_text) { return a_text.find_first_of("\t\n\r") == std::string::npos; }

QByteArray rangesText(const DocCharRanges& a_ranges)
{
    QByteArray text;
    for (const auto& range : a_ranges)
        text += QByteArray::number(uint(range.first), 16) + '-' + QByteArray::number(uint(range.second), 16) + ' ';
    return text;
}

// Reads "41-5a 61-7a " back as (0x41, 0x5a) and (0x61, 0x7a); the blank at the end yields an empty
// part, which is skipped. a_ok is only ever cleared here, so an earlier failure of the caller
// survives.
std::shared_ptr<const DocCharRanges> rangesOf(const QByteArray& a_text, bool& a_ok)
{
    auto ranges = std::make_shared<DocCharRanges>();
    for (const QByteArray& range : a_text.split(' ')) {
        const int dash = range.indexOf('-');
        if (range.isEmpty() || dash < 0)
            continue;
        bool first = false, last = false;
        ranges->emplace_back(char32_t(range.left(dash).toUInt(&first, 16)), char32_t(range.mid(dash + 1).toUInt(&last, 16)));
        a_ok = a_ok && first && last;
    }
    return ranges;
}

// "f" face role path [ranges], one line per font, faces first.
bool readFont(const QList<QByteArray>& a_fields, DocFontFiles& a_files)
{
    if (a_fields.size() != 6 || (a_fields[1] != "face" && a_fields[1] != "chain"))
        return false;
    DocFontFile file;
    bool ok = true;
    file.face = a_fields[2].toInt(&ok);
    file.role = a_fields[3].toStdString();
    file.path = a_fields[4].toStdString();
    // "?" leaves the coverage null, meaning unknown, while an empty field gives a set without
    // characters; mayHave answers true for the first and false for the second.
    if (a_fields[5] != "?")
        file.coverage = rangesOf(a_fields[5], ok);
    (a_fields[1] == "face" ? a_files.faces : a_files.chain).push_back(file);
    return ok;
}

} // namespace

bool readCachedFontFiles(const std::vector<std::string>& a_key, DocFontFiles& a_files)
{
    QFile file(cacheFile());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0] != kFirstLine || lines[1] != keyDigest(a_key))
        return false;
    DocFontFiles files;
    // The text ends with a line break, so the last element is empty; it matches neither "w" nor
    // "f" and is passed over.
    for (int i = 2; i < lines.size(); i++) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields[0] == "w" && (fields.size() != 3 || stamp(fields[2].toStdString()) != fields[1]))
            return false; // changed since, or unreadable
        if (fields[0] == "f" && !readFont(fields, files))
            return false;
    }
    if (files.faces.empty())
        return false;
    a_files = std::move(files);
    return true;
}

void writeCachedFontFiles(const std::vector<std::string>& a_key, const DocFontFiles& a_files,
                          const std::vector<std::string>& a_watched)
{
    const QString path = cacheFile();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return;
    QByteArray text = QByteArray(kFirstLine) + '\n' + keyDigest(a_key) + '\n';
    for (const std::string& watched : a_watched) {
        if (!plain(watched))
            return;
        text += "w\t" + stamp(watched) + '\t' + QByteArray::fromStdString(watched) + '\n';
    }
    for (const auto* list : {&a_files.faces, &a_files.chain}) {
        for (const DocFontFile& font : *list) {
            if (!plain(font.path) || !plain(font.role))
                return;
            text += QByteArray(list == &a_files.faces ? "f\tface\t" : "f\tchain\t") + QByteArray::number(font.face) +
                    '\t' + QByteArray::fromStdString(font.role) + '\t' + QByteArray::fromStdString(font.path) + '\t' +
                    (font.coverage ? rangesText(*font.coverage) : QByteArray("?")) + '\n';
        }
    }
    // Written aside and renamed: a process reading meanwhile sees the old
    // entry or the new one, never half of one.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size())
        out.commit();
}
