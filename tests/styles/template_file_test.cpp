/*
 * Feeds small INI-like texts to DocTemplate through real files in a temporary folder and checks
 * the items, page values, stderr messages and rewritten text that result. A test usually goes
 * through the fixture's read(), looks at Items(), PageBounds() and Columns(), then calls written()
 * to see the text produced. Round trips read that output into a second template and compare the
 * two with expectSameTemplate. DocTemplate::m_currentFile is static, so all templates share the
 * path that Save() writes to, and the order of reads decides which file is replaced. The last
 * tests cover reads and writes that fail.
 */
#include "DocTemplate.h"
#include "StylesTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <utility>

namespace {

// gtest builds a new fixture object for each test, so each starts with an empty folder of its own
// and file names may repeat between tests.
class TemplateFile : public ::testing::Test {
protected:
    QTemporaryDir m_dir;

    // The path is static and would otherwise outlive a test; a template that has read nothing
    // could then save over a path left by an earlier one.
    void SetUp() override { DocTemplate::m_currentFile.clear(); }
    std::string path(const char* a_name) const { return m_dir.filePath(a_name).toStdString(); }

    // Reads the text as a file into the template; gives what went to stderr.
    std::string read(DocTemplate& a_template, const std::string& a_text, const char* a_name = "t.template")
    {
        // The file stays in the folder after the call, and a second call with the same name
        // replaces it. Tests that need two sources side by side pass their own names.
        writeAll(path(a_name), a_text);
        ::testing::internal::CaptureStderr();
        // A non-fatal check, so the capture below is still ended when the read fails; gtest allows
        // just one stderr capture at a time.
        EXPECT_TRUE(a_template.ReadTemplateFile(path(a_name).c_str()));
        return ::testing::internal::GetCapturedStderr();
    }

    std::string written(const DocTemplate& a_template)
    {
        // Writes under a name that read() does not use by default, so the source survives. The
        // file is left behind for a test that wants to read it again.
        EXPECT_TRUE(a_template.WriteTemplateFile(path("out.template").c_str()));
        return readAll(path("out.template"));
    }
};

// Goes field by field so that a failure names the field. Float fields such as alpha and penWidth
// are compared exactly, so the written text must carry enough digits to give back the same float.
void expectSameItem(const DocTemplateItem& a_actual, const DocTemplateItem& a_expected, size_t a_index)
{
    SCOPED_TRACE("item " + std::to_string(a_index));
    EXPECT_EQ(a_actual.type, a_expected.type);
    EXPECT_EQ(a_actual.role, a_expected.role);
    EXPECT_EQ(a_actual.alpha, a_expected.alpha);
    EXPECT_EQ(a_actual.bgColor, a_expected.bgColor);
    EXPECT_EQ(a_actual.pos, a_expected.pos);
    EXPECT_EQ(a_actual.size, a_expected.size);
    EXPECT_EQ(a_actual.font, a_expected.font);
    EXPECT_EQ(a_actual.fontSize, a_expected.fontSize);
    EXPECT_EQ(a_actual.fontColor, a_expected.fontColor);
    EXPECT_EQ(a_actual.fillColor, a_expected.fillColor);
    EXPECT_EQ(a_actual.penColor, a_expected.penColor);
    EXPECT_EQ(a_actual.penWidth, a_expected.penWidth);
    EXPECT_EQ(a_actual.penStyle, a_expected.penStyle);
    EXPECT_EQ(int32_t(a_actual.align), int32_t(a_expected.align));
    EXPECT_EQ(int32_t(a_actual.itemAlign), int32_t(a_expected.itemAlign));
    EXPECT_EQ(a_actual.text, a_expected.text);
    EXPECT_EQ(a_actual.points, a_expected.points);
    EXPECT_EQ(a_actual.file, a_expected.file);
}

void expectSameTemplate(const DocTemplate& a_actual, const DocTemplate& a_expected)
{
    // Fatal, because the loop indexes both lists with one counter. It ends this helper only; the
    // calling test carries on.
    ASSERT_EQ(a_actual.Items().size(), a_expected.Items().size());
    for (size_t i = 0; i < a_actual.Items().size(); ++i)
        expectSameItem(a_actual.Items()[i], a_expected.Items()[i], i);
    // Page bounds and columns are not among the items, so they need a comparison of their own.
    Point tl1, br1, tl2, br2;
    a_actual.PageBounds(tl1, br1);
    a_expected.PageBounds(tl2, br2);
    EXPECT_EQ(tl1, tl2);
    EXPECT_EQ(br1, br2);
    int columns1 = 0, columns2 = 0;
    float spacing1 = 0, spacing2 = 0;
    a_actual.Columns(columns1, spacing1);
    a_expected.Columns(columns2, spacing2);
    EXPECT_EQ(columns1, columns2);
    EXPECT_EQ(spacing1, spacing2);
}

TEST_F(TemplateFile, EmptyFileGivesTheDefaultAndOneUnknownItem)
{
    DocTemplate empty;
    EXPECT_EQ(read(empty, ""), "");
    // Item 0 holds the defaults even when the file has no such section. The second is the item
    // that was open for keys before any header.
    ASSERT_EQ(empty.Items().size(), 2u);
    EXPECT_EQ(empty.Items()[0].type, DocItemType::Defaults);
    EXPECT_EQ(empty.Items()[1].type, DocItemType::Unknown);
    // The page is written as position and size, not as two corners: 60,120 plus about
    // 475.276,661.89 puts the lower right corner near 535.276,781.89. The last digits of the size
    // are float rounding.
    EXPECT_EQ(written(empty), "[Defaults]\n\n[Unknown]\n\n[Page]\npos=60,120\nsize=475.276001,661.890015\n"
                              "columns=1\ncspacing=20\n\n");
}

TEST_F(TemplateFile, RichTemplateRewritesItselfAndRoundTrips)
{
    DocTemplate rich;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(rich.ReadTemplateFile(dataPath("styles/rich.template").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(rich.Items().size(), 8u);
    EXPECT_EQ(rich.Items()[0].font, "Avenir Next");
    EXPECT_EQ(rich.Items()[1].role, TemplateRole::Document); // from the defaults
    EXPECT_EQ(rich.Items()[1].fontColor, 0x333333u);
    EXPECT_EQ(rich.Items()[2].points.size(), 4u);
    EXPECT_EQ(int32_t(rich.Items()[5].itemAlign), Align::Left | Align::VCenter);
    EXPECT_EQ(int32_t(rich.Items()[7].align), Align::Left | Align::Bottom);
    Point topLeft, bottomRight;
    rich.PageBounds(topLeft, bottomRight);
    EXPECT_EQ(topLeft, Point(50, 100));
    EXPECT_EQ(bottomRight, Point(545.5f, 790));

    // Byte equality holds because the data file is already in the form the writer produces. This
    // call also creates the out.template that is read next, so it has to come first.
    EXPECT_EQ(written(rich), readAll(dataPath("styles/rich.template")));
    DocTemplate back;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(back.ReadTemplateFile(path("out.template").c_str()));
    ::testing::internal::GetCapturedStderr();
    expectSameTemplate(back, rich);
}

TEST_F(TemplateFile, EditedTemplateRoundTrips)
{
    DocTemplate edited;
    read(edited, "[Defaults]\nfontSize=9\n[Label]\ntext=a\n");
    edited.AddItem(DocItemType::Polygon);
    // A copy: the changes below reach the template only through UpdateItem.
    DocTemplateItem polygon = edited.Items().back();
    polygon.points = {Point(1.25f, 2), Point(-3, 4.5f), Point(535.276f, 781.89f)};
    polygon.align = Align::Right | Align::VCenter;
    polygon.penStyle = PenStyle::Dashed;
    // Fully transparent is a real value and must be written out, or it would come back as the
    // default alpha of 1.
    polygon.alpha = 0;
    polygon.file = "shape.svg";
    // Index 2 is the added polygon, after the defaults at 0 and the label at 1.
    edited.UpdateItem(2, polygon);
    edited.SetPageBounds(Point(30.5f, 40), Point(565.125f, 800));
    edited.SetColumns(3, 12.75f);
    ASSERT_TRUE(edited.WriteTemplateFile(path("edited.template").c_str()));

    DocTemplate back;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(back.ReadTemplateFile(path("edited.template").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    expectSameTemplate(back, edited);
}

TEST_F(TemplateFile, ValuesHoldingEqualsRoundTrip)
{
    DocTemplate first;
    // A line is split at its first equals sign, so the key here is "text" and the rest, "Total =
    // 5", is the value.
    read(first, "[Label]\ntext=Total = 5\n[Image]\nfile=a=b.png\n");
    ASSERT_EQ(first.Items().size(), 3u);
    EXPECT_EQ(first.Items()[1].text, "Total = 5");
    EXPECT_EQ(first.Items()[2].file, "a=b.png");
    DocTemplate back;
    EXPECT_EQ(read(back, written(first), "back.template"), "");
    expectSameTemplate(back, first);
}

TEST_F(TemplateFile, HeadersSelectTheItemType)
{
    DocTemplate headers;
    // Seven headers give six items after the defaults. "Text" becomes a Label, while "label" and
    // "[Label] x" become Unknown. A carriage return or trailing blanks do no harm, but the
    // indented header is taken for a key line without '=', which gives the one message and no
    // item.
    const std::string printed = read(headers, "[Text]\n[label]\n[Label] x\n[Label]\r\n  [Label]\n[Shape]\n[Polygon]  \n");
    EXPECT_EQ(printed, "Error parsing line, no '=' or line is whitespace.\n");
    const DocItemType expected[] = {DocItemType::Defaults, DocItemType::Label, DocItemType::Unknown,
                                    DocItemType::Unknown,  DocItemType::Label, DocItemType::Shape,
                                    DocItemType::Polygon};
    ASSERT_EQ(headers.Items().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(headers.Items()[i].type, expected[i]) << i;
    // The names read are not kept: "[Text]" comes back as "[Label]" and "[label]" as "[Unknown]".
    EXPECT_NE(written(headers).find("[Defaults]\n\n[Label]\n\n[Unknown]\n"), std::string::npos);
}

TEST_F(TemplateFile, KeyLinesSetTheSectionsItem)
{
    DocTemplate keys;
    const std::string printed = read(keys,
                                     "alpha=0.5\n"
                                     "[Label]\n"
                                     "fontColor=#00FF0000\n"
                                     "fillColor=FF0000\n"
                                     "bgColor=#00ffffff\n"
                                     "pos= 5 , 7 \n"
                                     "size=10\n"
                                     "penSize=3\n"
                                     "item-align=center,center\n"
                                     "align=right\n"
                                     "text=  Hello  World  \r\n"
                                     "role=nonsense\n"
                                     "columns=2\n"
                                     "=5\n"
                                     "\n"
                                     "=a=b\n"
                                     "[Polygon]\n"
                                     "points=1,2,3\n"
                                     "penStyle=dashed\n"
                                     "cspacing=7.5\n"
                                     "text\n");
    // Just three lines are reported: the odd coordinate, the lower-case pen style and the bare
    // "text". The unknown role, the lone size number, the blank line and the lines with an empty
    // key pass silently.
    EXPECT_EQ(printed,
              "uneven coordinate count in shape, expecting a list of 2d coordinates so should be even count!\n"
              "Bad style\n"
              "Error parsing line, no '=' or line is whitespace.\n");
    ASSERT_EQ(keys.Items().size(), 3u);
    const DocTemplateItem& label = keys.Items()[1];
    // alpha=0.5 stands before any header and lands on the first section's item. It is not a
    // default, so the polygon further down keeps 1.
    EXPECT_EQ(label.alpha, 0.5f);
    EXPECT_EQ(label.fontColor, 0xFF0000u);
    EXPECT_EQ(label.fillColor, 0xFF0000u);
    EXPECT_EQ(label.bgColor, 0xFFFFFFu);
    EXPECT_EQ(label.pos, Point(5, 7));
    // A single number is not taken as a width: size=10 leaves 0,0, not 10,0.
    EXPECT_EQ(label.size, Point(0, 0));
    EXPECT_EQ(label.penWidth, 3.0f);
    EXPECT_EQ(int32_t(label.itemAlign), 18);
    EXPECT_EQ(int32_t(label.align), 12);
    // Blanks and the carriage return are trimmed at both ends; the double space inside stays.
    EXPECT_EQ(label.text, "Hello  World");
    EXPECT_EQ(label.role, TemplateRole::Both);
    const DocTemplateItem& polygon = keys.Items()[2];
    EXPECT_EQ(polygon.alpha, 1.0f);
    // The missing fourth coordinate counts as 0, so 1,2,3 gives the points 1,2 and 3,0.
    EXPECT_EQ(polygon.points, (std::vector<Point>{Point(1, 2), Point(3, 0)}));
    EXPECT_EQ(polygon.penStyle, PenStyle::Solid);
    int columns = 0;
    float spacing = 0;
    keys.Columns(columns, spacing);
    // columns and cspacing belong to the whole template, whichever section they stand in; here
    // they came from the Label and the Polygon.
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(spacing, 7.5f);

    const std::string text = written(keys);
    // align=right named no vertical part, and it is written back with "top" filled in.
    EXPECT_NE(text.find("align=right,top\nitem-align=center,center\n"), std::string::npos);
}

TEST_F(TemplateFile, UnknownKeysAreReportedAndIgnored)
{
    DocTemplate page;
    const std::string printed = read(page, "[Page]\npos=30,40\nsize=500,700\nColour=red\n[Label]\nAlpha=0.5\ntext=x\n");
    // Key names are case-sensitive, so "Alpha" is unknown and the label's alpha stays 1.
    EXPECT_EQ(printed, "Unknown key \"Colour\" ignored\nUnknown key \"Alpha\" ignored\n");
    ASSERT_EQ(page.Items().size(), 2u);
    EXPECT_EQ(page.Items()[1].type, DocItemType::Label);
    EXPECT_EQ(page.Items()[1].alpha, 1.0f);
    Point topLeft, bottomRight;
    page.PageBounds(topLeft, bottomRight);
    EXPECT_EQ(topLeft, Point(30, 40));
    EXPECT_EQ(bottomRight, Point(530, 740));
}

// A number the page cannot hold reads as one with nothing readable at its
// start, and the file is written back without it.
TEST_F(TemplateFile, NonFiniteNumbersReadAsZero)
{
    // Each text is paired with the float it must read as. A readable start counts, so "5nan" gives
    // 5, while an overflow such as "1e999" gives 0 and not the largest float.
    const std::pair<const char*, float> cases[] = {
        {"nan", 0},  {"NaN", 0},      {"-nan", 0},  {"inf", 0},     {"-inf", 0},
        {"infinity", 0}, {"1e999", 0}, {"0x1p9999", 0}, {"5nan", 5}, {"7inf", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string v = c.first;
        const float e = c.second;
        DocTemplate numbers;
        read(numbers, "[Label]\nalpha=" + v + "\npos=" + v + "," + v + "\nsize=" + v + "," + v + "\nfontSize=" + v +
                          "\npenWidth=" + v + "\npoints=" + v + "," + v + "," + v + "," + v + "\n[Polygon]\npenSize=" + v +
                          "\n[Page]\npos=" + v + "," + v + "\nsize=" + v + "," + v + "\ncspacing=" + v + "\n");
        ASSERT_EQ(numbers.Items().size(), 3u);
        const DocTemplateItem& label = numbers.Items()[1];
        EXPECT_EQ(label.alpha, e);
        EXPECT_EQ(label.pos, Point(e, e));
        EXPECT_EQ(label.size, Point(e, e));
        EXPECT_EQ(label.fontSize, e);
        EXPECT_EQ(label.penWidth, e);
        EXPECT_EQ(label.points, (std::vector<Point>{Point(e, e), Point(e, e)}));
        EXPECT_EQ(numbers.Items()[2].penWidth, e);
        Point topLeft, bottomRight;
        numbers.PageBounds(topLeft, bottomRight);
        EXPECT_EQ(topLeft, Point(e, e));
        // The corner is position plus size, both e: for "5nan" it is 5 + 5 = 10.
        EXPECT_EQ(bottomRight, Point(2 * e, 2 * e));
        int columns = 0;
        float spacing = -1;
        numbers.Columns(columns, spacing);
        EXPECT_EQ(spacing, e);

        std::string text = written(numbers);
        // Lower-cased so that one search finds any spelling. The cast matters because tolower is
        // undefined for negative char values.
        for (char& ch : text)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
}

TEST_F(TemplateFile, DefaultsShapeTheSectionsAfterThem)
{
    DocTemplate defaults;
    read(defaults, "[Label]\ntext=before\n[Defaults]\nfontSize=20\n[Label]\n[Page]\nsize=400,500\n");
    // The late Defaults section changes item 0 instead of adding an item, and the label before it
    // keeps the built-in font size of 12.
    ASSERT_EQ(defaults.Items().size(), 3u);
    EXPECT_EQ(defaults.Items()[0].fontSize, 20.0f);
    EXPECT_EQ(defaults.Items()[1].fontSize, 12.0f);
    EXPECT_EQ(defaults.Items()[2].fontSize, 20.0f);
    EXPECT_EQ(defaults.Items()[2].text, "undefined");
    // A Page section without pos takes the default item's.
    Point topLeft, bottomRight;
    defaults.PageBounds(topLeft, bottomRight);
    EXPECT_EQ(topLeft, Point(10, 10));
    EXPECT_EQ(bottomRight, Point(410, 510));

    // Items added in code start from the file's defaults too, with the requested type put in
    // place.
    defaults.AddItem(DocItemType::Label);
    EXPECT_EQ(defaults.Items().back().fontSize, 20.0f);
    EXPECT_EQ(defaults.Items().back().type, DocItemType::Label);
}

TEST_F(TemplateFile, BuiltInDefaultsWriteAnEmptySection)
{
    DocTemplate plain;
    read(plain, "[Label]\ntext=x\n");
    const std::string text = written(plain);
    // Values equal to the defaults are left out, so the label writes its text alone. The 30
    // characters end just inside the "[Page]" header.
    EXPECT_EQ(text.substr(0, 30), "[Defaults]\n\n[Label]\ntext=x\n\n[P");
}

TEST_F(TemplateFile, LongLinesArriveInPieces)
{
    DocTemplate longLine;
    const std::string printed = read(longLine, "[Label]\ntext=" + std::string(1500, 'a') + "\n");
    EXPECT_EQ(printed, "Error parsing line, no '=' or line is whitespace.\n");
    // A line is read in pieces of at most 1023 characters. "text=" takes 5 of the first, leaving
    // 1018 letters; the other 482 arrive as a line without '=' and cause the message.
    EXPECT_EQ(longLine.Items()[1].text, std::string(1023 - 5, 'a'));
}

TEST_F(TemplateFile, FailedReadLeavesTheTemplateEmptyAndUnsaveable)
{
    DocTemplate first;
    read(first, "[Label]\ntext=first\n", "first.template");
    const std::string firstText = readAll(path("first.template"));

    DocTemplate second;
    second.SetColumns(4, 9);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.ReadTemplateFile(path("missing.template").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Problem opening file : " + path("missing.template") + "\n");
    EXPECT_TRUE(second.Items().empty());
    // A failed read leaves the shared path at the last file read successfully.
    EXPECT_EQ(DocTemplate::m_currentFile, path("first.template"));
    int columns = 0;
    float spacing = 0;
    second.Columns(columns, spacing);
    EXPECT_EQ(columns, 4);

    ::testing::internal::CaptureStderr();
    // The shared path still names first.template here, so without this refusal the empty template
    // would replace that file's content.
    EXPECT_FALSE(second.Save());
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readAll(path("first.template")), firstText);

    ::testing::internal::CaptureStderr();
    // A folder exists but cannot be read as a file, which gives the "reading" message instead of
    // the "opening" one.
    EXPECT_FALSE(second.ReadTemplateFile(m_dir.path().toStdString().c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Problem reading file : " + m_dir.path().toStdString() + "\n");
    EXPECT_TRUE(second.Items().empty());
    EXPECT_EQ(DocTemplate::m_currentFile, path("first.template"));

    // A later successful read makes it saveable again.
    read(second, "[Box]\n", "second.template");
    EXPECT_TRUE(second.Save());
}

TEST_F(TemplateFile, SaveWritesTheFileReadLastByAnyTemplate)
{
    DocTemplate nothingRead;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(nothingRead.Save());
    ::testing::internal::GetCapturedStderr();

    DocTemplate first, second;
    read(first, "[Label]\ntext=first\n", "first.template");
    read(second, "[Label]\ntext=second\n", "second.template");
    EXPECT_EQ(DocTemplate::m_currentFile, path("second.template"));
    // The path belongs to the class, not the object: first was read from first.template, yet its
    // text goes into second.template.
    ASSERT_TRUE(first.Save());
    EXPECT_NE(readAll(path("second.template")).find("text=first"), std::string::npos);
    EXPECT_EQ(readAll(path("first.template")), "[Label]\ntext=first\n");
}

TEST_F(TemplateFile, FailedWriteIsReportedAndKeepsTheOldFile)
{
    DocTemplate big;
    read(big, "[Label]\ntext=" + std::string(900, 'x') + "\n", "big.template");
    const std::string before = readAll(path("big.template"));
    big.SetColumns(2, 10);

    bool saved = true;
    ::testing::internal::CaptureStderr();
    {
        // The template's 900 letters exceed 200 bytes, so writing fails with EFBIG. The limit
        // covers the whole process, including the file gtest captures stderr in, so it must leave
        // room for the message; the inner block lifts it before the checks run.
        FileSizeLimit limit(200);
        saved = big.Save();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Problem writing file : " + path("big.template") + " (writing: " + std::strerror(EFBIG) + ")\n");
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(path("big.template")), before);
    // Holds only while this test writes nothing else here; a call to written() would add
    // out.template to the list.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"big.template"}); // no temporary left

    ::testing::internal::CaptureStderr();
    // With no folder the failure comes before any text is written, so the message names another
    // step and ENOENT.
    EXPECT_FALSE(big.WriteTemplateFile(path("no/such/folder/x.template").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Problem writing file : " + path("no/such/folder/x.template") +
                                                            " (making a file in the folder: " + std::strerror(ENOENT) +
                                                            ")\n");
}

} // namespace
