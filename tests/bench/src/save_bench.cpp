// Saving a 10 MB document: the program's writer beside QSaveFile, which the
// document window used before. Run by hand: build/bin/save-bench.
#include "FileSave.h"
#include "MdiChild.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

const int kBytes = 10 << 20;

QString longDocument()
{
    const QString line = QStringLiteral("A line of a long document, with a word or two more, caf\u00e9.\n");
    QString text;
    text.reserve(kBytes + line.size());
    while (text.size() < kBytes)
        text += line;
    return text;
}

struct Folder {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("long.md"));
};

// The document window's save before: a text stream into QSaveFile.
void BM_QSaveFile(benchmark::State& a_state)
{
    const QString text = longDocument();
    Folder folder;
    for (auto _ : a_state) {
        QSaveFile file(folder.file);
        file.setDirectWriteFallback(true);
        if (!file.open(QFile::WriteOnly | QFile::Text)) {
            a_state.SkipWithError("cannot open");
            break;
        }
        QTextStream out(&file);
        out << text;
        out.flush();
        if (out.status() != QTextStream::Ok || !file.commit()) {
            a_state.SkipWithError("cannot write");
            break;
        }
    }
    a_state.SetBytesProcessed(int64_t(a_state.iterations()) * kBytes);
}

// The same text encoded as the document window encodes it and saved by the program's writer:
// renamed into place (one name), or written over in place (two names).
void BM_WriteReplacing(benchmark::State& a_state)
{
    const QString text = longDocument();
    Folder folder;
    const QByteArray path = QFile::encodeName(folder.file);
    const QByteArray second = QFile::encodeName(folder.dir.filePath(QStringLiteral("second-name.md")));
    if (a_state.range(0)) {
        QFile(folder.file).open(QFile::WriteOnly);
        ::link(path.constData(), second.constData());
    }
    for (auto _ : a_state) {
        const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(text);
        SaveFailure failure;
        if (!writeReplacing(path.constData(), bytes.constData(), size_t(bytes.size()), failure)) {
            a_state.SkipWithError(failure.reason().c_str());
            break;
        }
    }
    a_state.SetBytesProcessed(int64_t(a_state.iterations()) * kBytes);
}

// The whole save of the document window, its text taken from the editor.
void BM_DocumentWindowSave(benchmark::State& a_state)
{
    Folder folder;
    MdiChild child;
    child.setPlainText(longDocument());
    for (auto _ : a_state) {
        if (!child.saveFile(folder.file)) {
            a_state.SkipWithError("cannot save");
            break;
        }
    }
    a_state.SetBytesProcessed(int64_t(a_state.iterations()) * kBytes);
}

BENCHMARK(BM_QSaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReplacing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentWindowSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
