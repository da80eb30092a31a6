// The quick way to a TrueType font in a two-byte encoding writes the same
// glyph map as the library's own, but for code 0, which is never drawn; a
// lean font, once the subsetter has been through, saves the same file as a
// quick one.
#include "text_fixture.h"
#include "hpdfx_subset.h"

#include <hpdf_font.h>
#include <hpdf_streams.h>
#include <string>
#include <unistd.h>

using namespace textfixture;

namespace {

const char* const kFaces[] = {kLatinFont, kDevanagariFont, kCjkFont};

bool facesInstalled()
{
    for (const char* path : kFaces)
        if (access(path, R_OK) != 0)
            return false;
    return true;
}

std::string streamBytes(HPDF_Stream a_stream)
{
    std::string bytes(HPDF_Stream_Size(a_stream), '\0');
    HPDF_Stream_Seek(a_stream, 0, HPDF_SEEK_SET);
    HPDF_UINT size = HPDF_UINT(bytes.size());
    HPDF_Stream_Read(a_stream, reinterpret_cast<HPDF_BYTE*>(&bytes[0]), &size);
    bytes.resize(size);
    return bytes;
}

struct Made {
    std::string glyphMap; // from code 1 on
};

Made makeFont(const char* a_path, bool a_quick)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    HPDFX_UseUTFEncodings(doc);
    const char* name = HPDF_LoadTTFontFromFile(doc, a_path, HPDF_TRUE);
    HPDF_Font font = a_quick ? HPDFX_GetFont(doc, name, "Modern-UTF8-H") : HPDF_GetFont(doc, name, "Modern-UTF8-H");
    Made made;
    if (font) {
        auto attr = static_cast<HPDF_FontAttr>(font->attr);
        made.glyphMap = streamBytes(attr->map_stream->stream).substr(2);
    }
    HPDF_Free(doc);
    return made;
}

TEST(QuickFont, GlyphMapIsTheLibrarysOwn)
{
    if (!facesInstalled())
        GTEST_SKIP() << "test fonts are not installed";
    for (const char* path : kFaces) {
        const Made library = makeFont(path, false), quick = makeFont(path, true);
        ASSERT_EQ(library.glyphMap.size(), 0x1FFFCu) << path;
        EXPECT_TRUE(library.glyphMap == quick.glyphMap) << path;
    }
}

// The saved file of a page with one line in the face, embedded or not.
std::string savedWith(const char* a_path, bool a_lean, bool a_embed)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    HPDFX_UseUTFEncodings(doc);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    const char* name = HPDF_LoadTTFontFromFile(doc, a_path, a_embed ? HPDF_TRUE : HPDF_FALSE);
    HPDF_Font font = a_lean ? HPDFX_GetLeanFont(doc, name, "Modern-UTF8-H") : HPDFX_GetFont(doc, name, "Modern-UTF8-H");
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_BeginText(page);
    HPDFX_Page_SetFontAndSize(page, font, 12);
    HPDFX_Page_TextOut(page, 50, 700, "Lean \xce\xb1\xce\xb2 fonts");
    HPDF_Page_EndText(page);
    std::string bytes;
    if (HPDFX_SubsetFonts(doc) == HPDF_OK && HPDF_SaveToStream(doc) == HPDF_OK) {
        bytes.resize(HPDF_GetStreamSize(doc));
        HPDF_UINT32 size = HPDF_UINT32(bytes.size());
        HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(&bytes[0]), &size);
        bytes.resize(size);
    }
    HPDF_Free(doc);
    return bytes;
}

// Cut (embedded) and whole (not embedded, so never cut): the lean font's
// widths and glyph map come out as the quick font's.
TEST(LeanFont, SavesTheQuickFontsFile)
{
    if (!facesInstalled())
        GTEST_SKIP() << "test fonts are not installed";
    for (const char* path : kFaces) {
        for (bool embed : {true, false}) {
            const std::string quick = savedWith(path, false, embed);
            ASSERT_GT(quick.size(), 1000u) << path << embed;
            EXPECT_TRUE(quick == savedWith(path, true, embed)) << path << embed;
        }
    }
}

} // namespace
