// Relief chains named by font definitions: a chain font exists only once a
// character has needed it, and draws as a linked font would.
#include "text_fixture.h"

#include <hpdf_doc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace textfixture;

namespace {

const char kEncoding[] = "Modern-UTF8-H";

// A document of its own: a DejaVu head and Devanagari, CJK definitions.
class DeferredChainTest : public TextEngineTest {
protected:
    void SetUp() override
    {
        TextEngineTest::SetUp();
        // A skip in the base SetUp leaves only that function, so without this check the setup
        // would go on to load fonts that may not be there.
        if (IsSkipped())
            return;
        m_doc = HPDF_New(nullptr, nullptr);
        ASSERT_EQ(HPDFX_UseUTFEncodings(m_doc), HPDF_OK);
        m_head = HPDF_GetFont(m_doc, HPDF_LoadTTFontFromFile(m_doc, kLatinFont, HPDF_TRUE), kEncoding);
        // Loading yields only the names of the definitions. No font is made from them here, which
        // is the state the tests start from.
        m_names = {HPDF_LoadTTFontFromFile(m_doc, kDevanagariFont, HPDF_TRUE),
                   HPDF_LoadTTFontFromFile(m_doc, kCjkFont, HPDF_TRUE)};
        ASSERT_TRUE(m_head && m_names[0] && m_names[1]);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skipped SetUp, when no document was made.
        if (m_doc)
            HPDF_Free(m_doc);
        TextEngineTest::TearDown();
    }
    // Looks a font up without making it and gives null when there is none; HPDF_GetFont would
    // create the very font whose absence is being tested.
    HPDF_Font existing(int a_index) { return HPDF_Doc_FindFont(m_doc, m_names[size_t(a_index)], kEncoding); }

    HPDF_Doc m_doc = nullptr;
    HPDF_Font m_head = nullptr;
    std::vector<const char*> m_names;
};

TEST_F(DeferredChainTest, AChainFontIsMadeWhenACharacterFirstNeedsIt)
{
    ASSERT_EQ(HPDFX_Font_SetReliefFontDefs(m_doc, m_head, m_names.data(), 2), HPDF_OK);
    // The rows build on each other, so their order matters. The ideograph makes the CJK font while
    // the Devanagari one, earlier in the chain, still does not exist; the last row then adds that
    // one.
    const struct {
        HPDFX_UCS4 cp;
        int position;
        bool devanagariMade, cjkMade;
    } steps[] = {
        {'A', 0, false, false},    {0x16A0, 0, false, false}, // Runic: no font has it
        {0x6F22, 2, false, true}, {0x915, 1, true, true},
    };
    for (const auto& step : steps) {
        HPDF_BYTE position = 99;
        HPDF_Font font = HPDFX_Font_GetReliefFont(m_head, step.cp, &position);
        EXPECT_EQ(position, step.position) << step.cp;
        EXPECT_EQ(existing(0) != nullptr, step.devanagariMade) << step.cp;
        EXPECT_EQ(existing(1) != nullptr, step.cjkMade) << step.cp;
        // The head holds position 0, so the chain font at position n is definition n - 1.
        if (step.position > 0) {
            EXPECT_EQ(font, existing(step.position - 1));
        }
    }
    // Walks starting at a made chain font go on along the chain.
    EXPECT_EQ(HPDFX_Font_GetReliefFont(existing(0), 0x6F22, nullptr), existing(1));
}

TEST_F(DeferredChainTest, TextDrawsAndMeasuresWithTheChainFont)
{
    ASSERT_EQ(HPDFX_Font_SetReliefFontDefs(m_doc, m_head, m_names.data(), 2), HPDF_OK);
    const std::string text = "a\xE0\xA4\x95" "b";
    HPDF_TextWidth tw = HPDFX_Font_TextWidth(m_head, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                                             HPDF_UINT(text.size()));
    // Measuring alone has made the font. The check must stop the test here, because the next line
    // measures with that font.
    ASSERT_NE(existing(0), nullptr);
    EXPECT_EQ(int(tw.width), advance(m_head, 'a') + advance(existing(0), 0x915) + advance(m_head, 'b'));
    EXPECT_EQ(existing(1), nullptr) << "the CJK font drew nothing";
    HPDF_Page page = HPDF_AddPage(m_doc);
    HPDFX_Page_BeginText(page);
    ASSERT_EQ(HPDFX_Page_SetFontAndSize(page, m_head, 12), HPDF_OK);
    EXPECT_EQ(HPDFX_Page_TextOut(page, 10, 10, text.c_str()), HPDF_OK);
    HPDFX_Page_EndText(page);
    const std::string stream = content(page);
    // HPDF_Page_GetLocalFontName gives a name even to a font the page has not used, so the proof
    // lies in finding that name in the content stream.
    EXPECT_NE(stream.find(HPDF_Page_GetLocalFontName(page, existing(0))), std::string::npos) << stream;
}

TEST_F(DeferredChainTest, BadDefinitionsAreRefused)
{
    const char* unknown[] = {"NoSuchFont"};
    const char* type1[] = {"Helvetica"};
    // The head's own name comes second, so the whole list has to be checked and not just its first
    // entry.
    const char* self[] = {m_names[0], HPDF_Font_GetFontName(m_head)};
    const char* twice[] = {m_names[0], m_names[0]};
    const struct {
        const char* const* names;
        HPDF_STATUS expected;
    } cases[] = {
        {unknown, HPDF_INVALID_FONT_NAME},
        {type1, HPDF_UNSUPPORTED_FONT_TYPE},
        {self, HPDFX_RELIEF_LOOP},
        {twice, HPDFX_RELIEF_LOOP},
    };
    for (const auto& c : cases) {
        // The first two arrays hold one name each, so a count of 2 would read beyond their end.
        EXPECT_EQ(HPDFX_Font_SetReliefFontDefs(m_doc, m_head, c.names, c.names == unknown || c.names == type1 ? 1 : 2),
                  c.expected);
        HPDF_ResetError(m_doc);
    }
    EXPECT_EQ(HPDFX_Font_SetReliefFontDefs(m_doc, HPDF_GetFont(m_doc, "Courier", nullptr), m_names.data(), 2),
              HPDF_UNSUPPORTED_FONT_TYPE);
    HPDF_ResetError(m_doc);
    // A font linked in front of the chain cannot be one the chain makes.
    HPDF_Font cjk = HPDF_GetFont(m_doc, m_names[1], kEncoding);
    // The definitions are accepted although a font has already been made from the second one.
    // Linking that font to the head must then fail, as the head's chain leads back to it.
    ASSERT_EQ(HPDFX_Font_SetReliefFontDefs(m_doc, m_head, m_names.data(), 2), HPDF_OK);
    EXPECT_EQ(HPDFX_Font_SetReliefFont(cjk, m_head), HPDFX_RELIEF_LOOP);
}

// Library memory handed out in order and taken back whole, so that a
// document made like the one before lies at the same addresses.
struct Arena {
    // 64 MiB, allocated once and never resized, so blocks handed out stay where they are.
    std::vector<char> bytes = std::vector<char>(size_t(64) << 20);
    size_t used = 0;
};
Arena g_arena;

void* arenaAlloc(HPDF_UINT a_size)
{
    // Rounds up to a multiple of 16 to keep blocks aligned: 20 becomes 35 & ~15 = 32.
    const size_t size = (size_t(a_size) + 15) & ~size_t(15);
    if (g_arena.used + size > g_arena.bytes.size())
        return nullptr;
    void* block = &g_arena.bytes[g_arena.used];
    g_arena.used += size;
    return block;
}

// Single blocks are not taken back; setting used to 0 reclaims them all at once.
void arenaFree(void*) {}

// The preview makes and frees a document per edit: a font made where a freed
// one was must start afresh.
TEST(DeferredChainDocuments, AFontAtAFreedFontsAddressStartsAfresh)
{
    if (access(kLatinFont, R_OK) != 0 || access(kDevanagariFont, R_OK) != 0)
        GTEST_SKIP() << "test fonts are not installed";
    std::vector<HPDF_Font> heads;
    for (int round = 0; round < 3; ++round) {
        // Valid only because the previous round's document has been freed; the new one overwrites
        // its memory.
        g_arena.used = 0;
        HPDF_Doc doc = HPDF_NewEx(nullptr, arenaAlloc, arenaFree, 0, nullptr);
        ASSERT_EQ(HPDFX_UseUTFEncodings(doc), HPDF_OK);
        HPDF_Font head = HPDF_GetFont(doc, HPDF_LoadTTFontFromFile(doc, kLatinFont, HPDF_TRUE), kEncoding);
        heads.push_back(head);
        const char* names[] = {HPDF_LoadTTFontFromFile(doc, kDevanagariFont, HPDF_TRUE)};
        ASSERT_EQ(HPDFX_Font_SetReliefFontDefs(doc, head, names, 1), HPDF_OK);
        // The middle round swaps the two characters, so attributes left over from an earlier round
        // would not match the expected ones.
        ASSERT_EQ(HPDFX_Font_ConvertText(head, 0, round == 1 ? "\xE0\xA4\x95" "a" : "a\xE0\xA4\x95", 0), HPDF_OK);
        const HPDF_BYTE* attrs = nullptr;
        ASSERT_EQ(HPDFX_Font_GetTextCache(head, nullptr, &attrs), 4u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(attrs), 4),
                  round == 1 ? std::string("\1\1\1\0", 4) : std::string("\0\1\1\1", 4));
        HPDF_Free(doc);
    }
    // Checks the premise of the test: with different addresses the rounds would prove nothing. The
    // stored pointers are only compared, never followed, as their documents are gone.
    EXPECT_EQ(heads[0], heads[1]) << "the arena gives each document the same addresses";
}

} // namespace
