// Times whole conversions, markdown to saved PDF, and reports pages per second;
// also the live preview's work for one keystroke and the one-word PDF's size.
#include "BenchDocument.h"
#include "DocConvert.h"
#include "MarkdownRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <poppler-qt5.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

int pagesOf(const QString& a_path)
{
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(a_path));
    return pdf ? pdf->numPages() : 0;
}

// One conversion as the export (or, with a_preview, the preview) makes it;
// false on failure.
bool convertOnce(benchmark::State& a_state, const std::string& a_markdown, const QByteArray& a_out,
                 bool a_preview)
{
    DocConvert driver(nullptr);
    driver.SetSourceData(a_markdown.data(), a_markdown.size());
    driver.Convert();
    if (driver.OutputPDF("", a_out.constData(), a_preview) != 0) {
        a_state.SkipWithError(driver.GetErrorMessage().c_str());
        return false;
    }
    return true;
}

void reportPages(benchmark::State& a_state, const QByteArray& a_out)
{
    const int pages = pagesOf(QString::fromUtf8(a_out));
    a_state.counters["pages"] = pages;
    a_state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(a_state.iterations()), benchmark::Counter::kIsRate);
    a_state.counters["pdf_bytes"] = double(QFileInfo(QString::fromUtf8(a_out)).size());
}

// As the export makes it: the sizes are those of the saved PDF.
void convertToPdf(benchmark::State& a_state, const std::string& a_markdown)
{
    QTemporaryDir folder;
    const QByteArray out = QDir(folder.path()).filePath("bench.pdf").toUtf8();
    for (auto _ : a_state)
        if (!convertOnce(a_state, a_markdown, out, false))
            return;
    reportPages(a_state, out);
}

void BM_ShortDocumentToPdf(benchmark::State& a_state) { convertToPdf(a_state, benchSections(3)); }
void BM_LongDocumentToPdf(benchmark::State& a_state) { convertToPdf(a_state, benchSections(1200)); }
// The 30-chapter book of the whole-process comparison.
void BM_BookToPdf(benchmark::State& a_state) { convertToPdf(a_state, benchBook(30)); }

// The smallest document: its PDF's size is mostly the embedded font.
void BM_OneWordToPdf(benchmark::State& a_state) { convertToPdf(a_state, "Word\n"); }

// The HTML tab converts on every edit.
void BM_LongDocumentToXhtml(benchmark::State& a_state)
{
    const std::string markdown = benchSections(1200);
    for (auto _ : a_state)
        benchmark::DoNotOptimize(markdownToXhtml(markdown));
    a_state.SetBytesProcessed(int64_t(markdown.size()) * int64_t(a_state.iterations()));
}

// A keystroke in a ten-page document: the editor converts the edited text
// for the HTML tab and again for the PDF preview, both on the GUI thread.
const int kTenPageChapters = 3;

void BM_TenPagesEditToXhtml(benchmark::State& a_state)
{
    const std::string markdown = benchBook(kTenPageChapters);
    const std::string edits[2] = {withOneCharacterEdit(markdown, 'a'), withOneCharacterEdit(markdown, 'b')};
    size_t next = 0;
    for (auto _ : a_state) {
        const std::string& text = edits[next++ % 2];
        DocConvert driver(nullptr);
        driver.SetSourceData(text.data(), text.size());
        driver.Convert();
        const char* html = nullptr;
        size_t length = 0;
        driver.GetHTMLData(html, length);
        benchmark::DoNotOptimize(html);
    }
}

void BM_TenPagesEditToPdf(benchmark::State& a_state)
{
    const std::string markdown = benchBook(kTenPageChapters);
    const std::string edits[2] = {withOneCharacterEdit(markdown, 'a'), withOneCharacterEdit(markdown, 'b')};
    QTemporaryDir folder;
    const QByteArray out = QDir(folder.path()).filePath("preview.pdf").toUtf8();
    size_t next = 0;
    for (auto _ : a_state)
        if (!convertOnce(a_state, edits[next++ % 2], out, true))
            return;
    reportPages(a_state, out);
}

// Pictures documents, each with its pictures in a Documents folder of its
// own (TARNIVELLE_RESOURCES), written once for every run: twenty distinct
// 3000 by 3000 pictures of flat bands, and the documents of larger
// pictures that pass the cache's old bound of 64 MiB together.
const int kPictures = 20;

struct PictureSet {
    BenchPictures look;
    int count;
};
const PictureSet kBands{BenchPictures::Bands, kPictures};
// Arguments of the large pictures' cases.
const PictureSet kLargeSets[] = {
    {BenchPictures::Screenshots, 30},    // 0: 1920 by 1080, some 3.4 MB each
    {BenchPictures::Photos, 8},          // 1: 3000 by 3000 photo-like, some 14 MB each
    {BenchPictures::HalfTransparent, 8}, // 2: the same half transparent, some 17 MB each
};

class PictureFolder {
public:
    explicit PictureFolder(const PictureSet& a_set) : m_count(a_set.count)
    {
        m_ready = QDir(m_folder.path()).mkpath("Documents") &&
                  writeBenchPictures(QDir(m_folder.path()).filePath("Documents").toStdString(), m_count, a_set.look);
    }
    bool ready() const { return m_ready; }
    int count() const { return m_count; }
    // Makes the document's pictures those a conversion finds.
    void use() const { qputenv("TARNIVELLE_RESOURCES", QFile::encodeName(m_folder.path())); }
    // Gives the files a time long past that they never had: a conversion
    // takes them as new files.
    bool renew()
    {
        ++m_generation;
        const struct timespec times[2] = {{1000000000 + m_generation, 0}, {1000000000 + m_generation, 0}};
        for (int i = 0; i < m_count; ++i) {
            const QByteArray path =
                QFile::encodeName(QDir(m_folder.path()).filePath("Documents/" + QString::fromStdString(benchPictureName(i))));
            if (utimensat(AT_FDCWD, path.constData(), times, 0) != 0)
                return false;
        }
        return true;
    }
    // What a conversion reads is remembered for the next only once the
    // files' change is some seconds old, as their own are in use.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

private:
    QTemporaryDir m_folder;
    int m_count;
    bool m_ready = false;
    long m_generation = 0;
};

PictureFolder& pictureFolder(const PictureSet& a_set)
{
    static std::map<BenchPictures, std::unique_ptr<PictureFolder>> folders;
    std::unique_ptr<PictureFolder>& folder = folders[a_set.look];
    if (!folder)
        folder.reset(new PictureFolder(a_set));
    folder->use();
    return *folder;
}

// The first conversion of a pictures document: no picture was read before.
void picturesToPdf(benchmark::State& a_state, const PictureSet& a_set, bool a_preview)
{
    PictureFolder& pictures = pictureFolder(a_set);
    if (!pictures.ready()) {
        a_state.SkipWithError("cannot write the pictures");
        return;
    }
    const std::string markdown = benchPictureDocument(pictures.count());
    QTemporaryDir folder;
    const QByteArray out = QDir(folder.path()).filePath("pictures.pdf").toUtf8();
    for (auto _ : a_state) {
        a_state.PauseTiming();
        const bool timed = pictures.renew();
        a_state.ResumeTiming();
        if (!timed) {
            a_state.SkipWithError("cannot set the pictures' times");
            return;
        }
        if (!convertOnce(a_state, markdown, out, a_preview))
            return;
    }
    reportPages(a_state, out);
}

// A keystroke in a pictures document after a first conversion, as the
// preview converts it.
void picturesEditToPdf(benchmark::State& a_state, const PictureSet& a_set)
{
    PictureFolder& pictures = pictureFolder(a_set);
    if (!pictures.ready() || !pictures.renew()) {
        a_state.SkipWithError("cannot write the pictures");
        return;
    }
    PictureFolder::settle();
    const std::string markdown = benchPictureDocument(pictures.count());
    const std::string edits[2] = {withOneCharacterEdit(markdown, 'a'), withOneCharacterEdit(markdown, 'b')};
    QTemporaryDir folder;
    const QByteArray out = QDir(folder.path()).filePath("preview.pdf").toUtf8();
    if (!convertOnce(a_state, markdown, out, true))
        return;
    size_t next = 0;
    for (auto _ : a_state)
        if (!convertOnce(a_state, edits[next++ % 2], out, true))
            return;
    reportPages(a_state, out);
}

// Argument 1 converts as the preview does.
void BM_TwentyPicturesToPdf(benchmark::State& a_state) { picturesToPdf(a_state, kBands, a_state.range(0) != 0); }
void BM_TwentyPicturesEditToPdf(benchmark::State& a_state) { picturesEditToPdf(a_state, kBands); }

// The argument picks the document of kLargeSets; both convert as the
// preview does, so that the two compare.
void BM_LargePicturesToPdf(benchmark::State& a_state) { picturesToPdf(a_state, kLargeSets[a_state.range(0)], true); }
void BM_LargePicturesEditToPdf(benchmark::State& a_state)
{
    picturesEditToPdf(a_state, kLargeSets[a_state.range(0)]);
}

BENCHMARK(BM_ShortDocumentToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongDocumentToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LongDocumentToXhtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWordToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenPagesEditToXhtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenPagesEditToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyPicturesToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyPicturesEditToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePicturesToPdf)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePicturesEditToPdf)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
