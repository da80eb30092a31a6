/*
 * Checks that the default template and style lie in the resource folder, found relative to the
 * executable, and that the style's own references hold.
 */
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "IniFileReader.h"

namespace {
// The build tree is laid out as the program expects its bundle: the resource
// folder lies beside bin/.
QString bundleFile(const char* a_path)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/") + QString::fromLatin1(a_path);
}

TEST(BundleResources, HoldTheDefaultTemplateAndStyle)
{
    EXPECT_TRUE(QFile::exists(bundleFile("Templates/Default.template")));
    EXPECT_TRUE(QFile::exists(bundleFile("Styles/Default.style")));
}

TEST(BundleResources, TheDefaultStyleNamesItselfAndItsSelectedPalette)
{
    const IniFileMap style = IniFileAsMap(IniFileReader(bundleFile("Styles/Default.style").toStdString()));
    ASSERT_EQ(style.count("Style"), 1u);
    const IniSectionMap head = IniSectionAsMap(style.at("Style"));
    EXPECT_EQ(head.at("Name"), "Default");
    ASSERT_EQ(style.count("Palettes"), 1u);
    // The style's Palette value must itself be a key in the Palettes section, or the style would
    // select a palette it does not hold.
    EXPECT_EQ(IniSectionAsMap(style.at("Palettes")).count(head.at("Palette")), 1u);
    EXPECT_EQ(style.count("Normal"), 1u);
}
} // namespace
