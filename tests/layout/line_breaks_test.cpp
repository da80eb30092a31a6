// Words wider than the column: East Asian runs break between characters
// without a hyphen, keeping closing marks off the start of a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "DocWordBreaks.h"
#include "LayoutHarness.h"

namespace {

// The text lines of the file, from the word boxes, without the closing line
// at the foot of each page.
std::vector<std::string> textLines(const PdfProbe& a_probe)
{
    // Faces differ in their boxes' depth, so a line gathers the words whose
    // middles lie within a few points of each other.
    std::vector<PdfProbe::Word> words;
    for (const PdfProbe::Word& word : a_probe.words())
        if (word.box.top() <= 790)
            words.push_back(word);
    std::sort(words.begin(), words.end(), [](const PdfProbe::Word& a_one, const PdfProbe::Word& a_other) {
        return std::make_pair(a_one.page, a_one.box.center().y()) <
               std::make_pair(a_other.page, a_other.box.center().y());
    });
    std::vector<std::string> result;
    for (size_t first = 0; first < words.size();) {
        std::map<double, QString> line;
        size_t end = first;
        for (; end < words.size() && words[end].page == words[first].page &&
               words[end].box.center().y() - words[first].box.center().y() < 6;
             ++end)
            line[words[end].box.left()] += words[end].text;
        QString text;
        for (const auto& word : line)
            text += word.second;
        result.push_back(text.toStdString());
        first = end;
    }
    return result;
}

std::string joined(const std::vector<std::string>& a_lines)
{
    std::string text;
    for (const std::string& line : a_lines)
        text += line;
    return text;
}

std::string withoutBlanks(const std::string& a_text)
{
    std::string text;
    for (char c : a_text)
        if (c != ' ' && c != '\n')
            text += c;
    return text;
}

// A paragraph of a_count ideographs closed by a full stop, repeated with
// a_count running over a_first..a_last: one of them ends right at the edge.
std::string stopsAtEveryPlace(int a_first, int a_last)
{
    std::string xhtml;
    for (int count = a_first; count <= a_last; ++count) {
        xhtml += "<p>";
        for (int i = 0; i < count; ++i)
            xhtml += (i % 2) ? "\xE5\xAD\x97" : "\xE6\xBC\xA2"; // 字 漢
        xhtml += "\xE3\x80\x82</p>";                          // 。
    }
    return xhtml;
}

struct RunCase {
    const char* name;
    std::string xhtml;
};

void PrintTo(const RunCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class EastAsianRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(EastAsianRun, BreaksBetweenCharactersWithoutHyphens)
{
    const RunCase& c = GetParam();
    const LayoutRun run = layOut(c.xhtml, QString("east-asian-") + c.name);
    ASSERT_EQ(run.saveStatus, 0);
    PdfProbe probe(run.pdfPath);
    const std::vector<std::string> lines = textLines(probe);
    std::string source;
    for (size_t i = 0; i < c.xhtml.size(); ++i)
        if (c.xhtml[i] == '<')
            i = c.xhtml.find('>', i);
        else
            source += c.xhtml[i];
    // Every character, in order, and nothing added: no hyphen at the breaks.
    EXPECT_EQ(withoutBlanks(joined(lines)), withoutBlanks(source));
    for (const std::string& line : lines)
        for (const char* closing : {"\xE3\x80\x82", "\xE3\x80\x81", "\xEF\xBC\x8C", "\xE3\x83\xBC", "\xE3\x82\x87"})
            EXPECT_NE(line.rfind(closing, 0), 0u) << "a line starts with a closing mark: " << line;
    EXPECT_GT(lines.size(), 3u) << "the runs were broken";
    expectInsideTheTextArea(probe);
}

std::string repeated(const char* a_piece, int a_times)
{
    std::string text;
    for (int i = 0; i < a_times; ++i)
        text += a_piece;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, EastAsianRun,
    ::testing::Values(
        RunCase{"FullStopsAtTheEdge", stopsAtEveryPlace(34, 44)},
        // 中文的文字，没有空格、很长。
        RunCase{"ChineseWithCommas",
                "<p>" + repeated("\xE4\xB8\xAD\xE6\x96\x87\xE7\x9A\x84\xE6\x96\x87\xE5\xAD\x97\xEF\xBC\x8C\xE6\xB2\xA1"
                                 "\xE6\x9C\x89\xE7\xA9\xBA\xE6\xA0\xBC\xE3\x80\x81\xE5\xBE\x88\xE9\x95\xBF\xE3\x80\x82",
                                 12) +
                    "</p>"},
        // ちょっとコーヒーを飲みます。
        RunCase{"JapaneseWithSmallKana",
                "<p>" + repeated("\xE3\x81\xA1\xE3\x82\x87\xE3\x81\xA3\xE3\x81\xA8\xE3\x82\xB3\xE3\x83\xBC\xE3\x83\x92"
                                 "\xE3\x83\xBC\xE3\x82\x92\xE9\xA3\xB2\xE3\x81\xBF\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82",
                                 12) +
                    "</p>"},
        // Latin words before and after the run keep their place on the line.
        RunCase{"AfterLatinWords", "<p>Some words first " +
                                       repeated("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xAE\xE6\x9C\xAC\xE3\x80\x82", 30) +
                                       " and after</p>"}),
    [](const ::testing::TestParamInfo<RunCase>& a_info) { return a_info.param.name; });

struct PiecesCase {
    const char* name;
    std::string word;
    std::vector<std::string> pieces;
};

void PrintTo(const PiecesCase& a_case, std::ostream* a_out) { *a_out << a_case.name; }

class Pieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(Pieces, FallWhereALineMayBreakWithoutAHyphen)
{
    EXPECT_EQ(WordPieces(GetParam().word), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Pieces,
    ::testing::Values(
        PiecesCase{"LatinStaysWhole", "abcdef", {"abcdef"}},
        // 漢字。: the full stop stays with the character before it.
        PiecesCase{"FullStopKeepsItsCharacter", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x82",
                   {"\xE6\xBC\xA2", "\xE5\xAD\x97\xE3\x80\x82"}},
        // 「漢字」: brackets stay with what they enclose.
        PiecesCase{"BracketsHoldOn", "\xE3\x80\x8C\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x8D",
                   {"\xE3\x80\x8C\xE6\xBC\xA2", "\xE5\xAD\x97\xE3\x80\x8D"}},
        // ちょっと: small kana never start a piece.
        PiecesCase{"SmallKana", "\xE3\x81\xA1\xE3\x82\x87\xE3\x81\xA3\xE3\x81\xA8",
                   {"\xE3\x81\xA1\xE3\x82\x87\xE3\x81\xA3", "\xE3\x81\xA8"}},
        // コーヒー: nor does the prolonged sound mark, after katakana too.
        PiecesCase{"ProlongedSoundMark", "\xE3\x82\xB3\xE3\x83\xBC\xE3\x83\x92\xE3\x83\xBC",
                   {"\xE3\x82\xB3\xE3\x83\xBC", "\xE3\x83\x92\xE3\x83\xBC"}},
        // ab漢字cd: a line may break after an ideograph, not after a letter.
        PiecesCase{"LatinAroundIdeographs", "ab\xE6\xBC\xA2\xE5\xAD\x97" "cd",
                   {"ab\xE6\xBC\xA2", "\xE5\xAD\x97", "cd"}}),
    [](const ::testing::TestParamInfo<PiecesCase>& a_info) { return a_info.param.name; });

TEST(LongLatinWord, StillBreaksWithHyphens)
{
    const std::string word(300, 'x');
    PdfProbe probe(layOut("<p>" + word + "</p>", "long-latin-word").pdfPath);
    const std::string text = joined(textLines(probe));
    EXPECT_NE(text.find('-'), std::string::npos) << text;
    std::string letters = text;
    letters.erase(std::remove(letters.begin(), letters.end(), '-'), letters.end());
    EXPECT_EQ(letters, word);
}

} // namespace
