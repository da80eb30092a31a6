// Times whole conversions, markdown to saved PDF, and reports pages per second.
#include "DocConvert.h"
#include "MarkdownRenderer.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <poppler-qt5.h>

#include <memory>

namespace {

std::string section(int a_index)
{
    const std::string number = std::to_string(a_index);
    return "## Section " + number + "\n\nThis paragraph of section " + number +
           " has *emphasis*, **strong words**, `code` and a [link](https://example.com/" + number +
           ") so that every kind of run is set.\nA second line follows the break.\n\n"
           "- first point of the list\n- second point, a little longer than the first\n\n"
           "| Name | Count |\n|:-----|------:|\n| ants | " + number + " |\n\n";
}

std::string document(int a_sections)
{
    std::string markdown = "Title: Benchmark\nAuthor: Tarnivelle\n\n[%TOC]\n\n# Benchmark\n\n";
    for (int i = 0; i < a_sections; ++i)
        markdown += section(i);
    return markdown;
}

int pagesOf(const QString& a_path)
{
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(a_path));
    return pdf ? pdf->numPages() : 0;
}

void convertToPdf(benchmark::State& a_state, int a_sections)
{
    const std::string markdown = document(a_sections);
    QTemporaryDir folder;
    const QByteArray out = QDir(folder.path()).filePath("bench.pdf").toUtf8();
    for (auto _ : a_state) {
        DocConvert driver(nullptr);
        driver.SetSourceData(markdown.data(), markdown.size());
        driver.Convert();
        if (driver.OutputPDF("", out.constData(), true) != 0) {
            a_state.SkipWithError(driver.GetErrorMessage().c_str());
            return;
        }
    }
    const int pages = pagesOf(QString::fromUtf8(out));
    a_state.counters["pages"] = pages;
    a_state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(a_state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ShortDocumentToPdf(benchmark::State& a_state) { convertToPdf(a_state, 3); }
void BM_LongDocumentToPdf(benchmark::State& a_state) { convertToPdf(a_state, 1200); }

// The HTML tab converts on every edit.
void BM_LongDocumentToXhtml(benchmark::State& a_state)
{
    const std::string markdown = document(1200);
    for (auto _ : a_state)
        benchmark::DoNotOptimize(markdownToXhtml(markdown));
    a_state.SetBytesProcessed(int64_t(markdown.size()) * int64_t(a_state.iterations()));
}

BENCHMARK(BM_ShortDocumentToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongDocumentToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LongDocumentToXhtml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
