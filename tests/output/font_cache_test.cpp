/*
 * Checks the cache of font lookups on disk: what writeCachedFontFiles keeps must come back from
 * readCachedFontFiles whole, or the read must return false. An entry belongs to a list of key
 * strings and a list of watched files. Another key, a watched file that changed or went away, and
 * text that does not parse are each a miss. The fixture sets XDG_CACHE_HOME before a test makes
 * its first cache call.
 */
#include "DocFontCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A cache folder of the test's own, so that conversions running beside it
// keep theirs.
class FontCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", m_folder.path().toLocal8Bit());
        m_watched = m_folder.filePath("fonts.conf").toStdString();
        write(m_watched, "<fontconfig/>");
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", m_before); }

    static void write(const std::string& a_path, const QByteArray& a_text)
    {
        QFile file(QString::fromStdString(a_path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(a_text);
    }
    static DocFontFiles sample()
    {
        DocFontFiles files;
        DocFontFile face;
        face.role = "Regular";
        face.path = "/fonts/Face Regular.ttf";
        // Ranges include both ends, so the second one holds the single character 0xE9.
        face.coverage = std::make_shared<DocCharRanges>(DocCharRanges{{0x20, 0x7E}, {0xE9, 0xE9}});
        files.faces.push_back(face);
        DocFontFile chain;
        chain.role = "Thai";
        chain.path = "/fonts/thai.ttc";
        chain.face = 2;
        files.chain.push_back(chain);
        // An entry with a role but no path must survive the round trip in its place, because the
        // chain is an ordered list.
        files.chain.push_back(DocFontFile{});
        files.chain.back().role = "Kana";
        return files;
    }

    QTemporaryDir m_folder;
    QByteArray m_before;
    std::string m_watched;
    const std::vector<std::string> m_key{"Noto Sans:style=Regular", "Noto Sans Thai:style=Regular"};
};
} // namespace

TEST_F(FontCache, AKeptResolutionReadsBackWhole)
{
    writeCachedFontFiles(m_key, sample(), {m_watched});
    DocFontFiles files;
    ASSERT_TRUE(readCachedFontFiles(m_key, files));
    ASSERT_EQ(files.faces.size(), 1u);
    ASSERT_EQ(files.chain.size(), 2u);
    EXPECT_EQ(files.faces[0].path, "/fonts/Face Regular.ttf");
    EXPECT_EQ(files.chain[0].face, 2);
    EXPECT_EQ(files.chain[1].path, "");
    EXPECT_EQ(files.chain[1].role, "Kana");
    for (char32_t code : {U' ', U'~', U'\u00E9'})
        EXPECT_TRUE(files.faces[0].mayHave(code)) << unsigned(code);
    // The first three codes lie directly beside a range: 0x1F and 0x7F around the first, 0xE8 just
    // below the second. They would catch a bound that is off by one.
    for (char32_t code : {U'\u001F', U'\u007F', U'\u00E8', U'\u3042'})
        EXPECT_FALSE(files.faces[0].mayHave(code)) << unsigned(code);
    EXPECT_TRUE(files.chain[0].mayHave(U'\u0E01')) << "a font of unknown coverage may have anything";
}

TEST_F(FontCache, AChangedFileOrOtherSettingsAreAMiss)
{
    writeCachedFontFiles(m_key, sample(), {m_watched});
    DocFontFiles files;
    EXPECT_FALSE(readCachedFontFiles({"DejaVu Sans", m_key[1]}, files)) << "other settings";
    // The new text is longer than the old, so the file differs in size even if both writes fall
    // within one tick of the file system's clock.
    write(m_watched, "<fontconfig><dir>/more/fonts</dir></fontconfig>");
    EXPECT_FALSE(readCachedFontFiles(m_key, files)) << "the configuration changed";
    // A fresh write makes the entry valid again, so the miss below can only come from the removal.
    writeCachedFontFiles(m_key, sample(), {m_watched});
    ASSERT_TRUE(readCachedFontFiles(m_key, files));
    QFile::remove(QString::fromStdString(m_watched));
    EXPECT_FALSE(readCachedFontFiles(m_key, files)) << "a file that went away";
}

TEST_F(FontCache, AFileThatIsNotAnEntryIsAMiss)
{
    writeCachedFontFiles(m_key, sample(), {m_watched});
    const QString path = m_folder.path() + "/" + QCoreApplication::organizationName() + "/" +
                         QCoreApplication::applicationName() + "/pdf-font-files";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    QByteArray text = file.readAll();
    file.resize(0);
    // One number is spoiled and the rest of the entry stays as written, so the miss comes from
    // reading that field.
    file.write(text.replace("f\tface\t0", "f\tface\tzero"));
    file.close();
    DocFontFiles files;
    EXPECT_FALSE(readCachedFontFiles(m_key, files));
}
