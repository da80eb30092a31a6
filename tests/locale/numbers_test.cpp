/*
 * Checks that numbers are written and read with a decimal point even while the C library formats
 * them with a comma. The fixture switches the process-wide locale for the length of one test and
 * then puts the old one back. One test calls the format and parse functions directly; the other
 * sends their text through an INI file and back.
 */
#include "IniFileReader.h"
#include "Numbers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>

namespace {

// Runs the test body under a comma-decimal C library locale.
class CommaLocale : public ::testing::Test {
protected:
    std::string m_saved;
    void SetUp() override
    {
        // setlocale returns a pointer to storage that a later call may overwrite, so the name is
        // copied into a string before the switch.
        m_saved = setlocale(LC_ALL, nullptr);
        if (!setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
        char probe[16];
        snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5"); // the locale really is in effect
    }
    void TearDown() override { setlocale(LC_ALL, m_saved.c_str()); }
};

} // namespace

TEST_F(CommaLocale, FormatAndParseUseThePoint)
{
    struct Case {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%f", 1.5, "1.500000"},
        {"%f", -0.25, "-0.250000"},
        {"%g", 595.276, "595.276"},
        {"%.3f", 841.89, "841.890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(yqFormatDouble(c.format, c.value), c.text);
        char* end = nullptr;
        EXPECT_NEAR(yqStringToDouble(c.text, &end), c.value, 1e-9);
        EXPECT_EQ(*end, '\0');
    }
    char* end = nullptr;
    EXPECT_DOUBLE_EQ(yqStringToDouble("1,5", &end), 1.0); // a comma ends the number
    EXPECT_STREQ(end, ",5");
    // The caller's locale is left as it was.
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 2.5);
    EXPECT_STREQ(probe, "2,5");
}

TEST_F(CommaLocale, IniRoundTripOfNumbers)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("n.style").toStdString();
    const double values[] = {12, 1.5, -3.25, 0.001, 595.276};
    IniSection section{"Normal", {}};
    // The key takes the section's size before the value goes in, so the five keys are v0 to v4.
    for (double v : values)
        IniSectionAddValue(section, "v" + std::to_string(section.values.size()), yqFormatDouble("%f", v));
    ASSERT_TRUE(IniFileWriter(path, IniFile{"", {section}}));

    const IniFile back = IniFileReader(path);
    ASSERT_EQ(back.sections.size(), 1u);
    ASSERT_EQ(back.sections[0].values.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back.sections[0].values[i].value.find(','), std::string::npos);
        // "%f" keeps six decimals: 0.001 is stored as 0.001000, and each of these values returns
        // within the tolerance.
        EXPECT_NEAR(yqStringToDouble(back.sections[0].values[i].value.c_str()), values[i], 1e-6);
    }
}
