#include "DocFontFiles.h"
#include "DocOutputPrivate.h"
#include "hpdfx_text.h"

#include <cstdio>

namespace {
bool isCollection(const std::string& a_path)
{
    return a_path.size() >= 4 && (a_path.compare(a_path.size() - 4, 4, ".ttc") == 0 ||
                                  a_path.compare(a_path.size() - 4, 4, ".TTC") == 0);
}

// The name of an embedded TrueType font definition, or none (reported, error
// cleared).
const char* loadFontDef(DocDocument& a_doc, const DocFontFile& a_file)
{
    if (a_file.path.empty())
        return nullptr;
    const char* path = a_file.path.c_str();
    const char* name = isCollection(a_file.path) ? HPDF_LoadTTFontFromFile2(a_doc.pdf, path, a_file.face, HPDF_TRUE)
                                                 : HPDF_LoadTTFontFromFile(a_doc.pdf, path, HPDF_TRUE);
    if (name && a_doc.error == 0)
        return name;
    std::printf("PDF font %s could not be loaded from %s; left out\n", a_file.role.c_str(), path);
    a_doc.recover();
    return nullptr;
}

HPDF_BOOL slotMayHave(void* a_slot, HPDFX_UCS4 a_char)
{
    const DocFontFile& file = static_cast<DocFontSlot*>(a_slot)->file;
    return !file.path.empty() && file.mayHave(char32_t(a_char)) ? HPDF_TRUE : HPDF_FALSE;
}

const char* slotLoad(void* a_slot) { return static_cast<DocFontSlot*>(a_slot)->load(); }

// The chain, first consulted first. Its files are read when a character
// first needs them, and their fonts made then, as the faces' are when first
// drawn with: the library builds a glyph map of the whole code space for
// every font, and most chain fonts never draw.
void setUpChain(DocDocument& a_doc, const std::vector<DocFontFile>& a_chain)
{
    for (auto file = a_chain.rbegin(); file != a_chain.rend(); ++file) {
        if (file->path.empty())
            continue;
        a_doc.chain.push_back(std::make_unique<DocFontSlot>());
        a_doc.chain.back()->doc = &a_doc;
        a_doc.chain.back()->file = *file;
        a_doc.chainSources.push_back({slotMayHave, slotLoad, a_doc.chain.back().get()});
    }
}

void loadMonospace(DocDocument& a_doc)
{
    HPDF_Font courier = HPDF_GetFont(a_doc.pdf, "Courier", nullptr);
    a_doc.fonts[int(FontType::Monospace)] = courier;
    HPDF_Encoder encoder = courier ? HPDF_GetEncoder(a_doc.pdf, HPDF_Font_GetEncodingName(courier)) : nullptr;
    for (unsigned code = 0x20; encoder && code <= 0xFF; code++) {
        const HPDF_UNICODE unicode = HPDF_Encoder_GetUnicode(encoder, HPDF_UINT16(code));
        if (unicode != 0 && !a_doc.monospaceCodes.count(unicode))
            a_doc.monospaceCodes.emplace(unicode, static_cast<unsigned char>(code));
    }
}

// The next code point of a UTF-8 text and its length; 0 bytes at the end, a
// malformed byte gives U+FFFD and length 1.
char32_t nextCodePoint(const unsigned char* a_text, size_t& a_length)
{
    const unsigned char lead = a_text[0];
    const int count = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t code = count == 1 ? lead : count == 2 ? lead & 0x1F : count == 3 ? lead & 0x0F : lead & 0x07;
    for (int i = 1; i < count; i++) {
        if ((a_text[i] & 0xC0) != 0x80) {
            a_length = 1;
            return 0xFFFD;
        }
        code = (code << 6) | (a_text[i] & 0x3F);
    }
    a_length = count ? size_t(count) : 1;
    return count ? code : 0xFFFD;
}
} // namespace

void loadDocumentFonts(DocDocument& a_doc, const char* a_encoding)
{
    const DocFontFiles& files = documentFontFiles();
    a_doc.encoding = a_encoding;
    for (int i = 0; i < 4; i++) {
        a_doc.faces[i].doc = &a_doc;
        a_doc.faces[i].file = files.faces[size_t(i)];
    }
    loadMonospace(a_doc);
    setUpChain(a_doc, files.chain);
}

const char* DocFontSlot::load()
{
    if (!tried && doc->pdf) {
        tried = true;
        name = loadFontDef(*doc, file);
    }
    return name;
}

HPDF_Font makeFace(DocDocument& a_doc, int a_face)
{
    // A face that did not load borrows another face, Regular first.
    const char* name = a_doc.faces[a_face].load();
    for (int i = 0; i < 4 && !name; i++)
        name = a_doc.faces[i].load();
    HPDF_Font font = name ? HPDFX_GetLeanFont(a_doc.pdf, name, a_doc.encoding.c_str()) : nullptr;
    if (!font && name) {
        std::printf("PDF font %s could not be made; left out\n", name);
        a_doc.recover();
    }
    for (int i = 0; i < 4 && !font; i++)
        if (a_doc.fonts[i])
            return a_doc.fonts[i]; // the stand-in is made and reported already
    if (!font) {
        std::printf("no PDF document face could be loaded; using the standard font Helvetica\n");
        return HPDF_GetFont(a_doc.pdf, "Helvetica", nullptr);
    }
    for (int i = 0; i < 4; i++)
        if (i != a_face && a_doc.fonts[i] == font)
            return font; // a borrowed face has its chain already
    if (!a_doc.chainSources.empty() &&
        HPDFX_Font_SetReliefSources(a_doc.pdf, font, a_doc.chainSources.data(), HPDF_UINT(a_doc.chainSources.size())) !=
            HPDF_OK)
        a_doc.recover(); // the face draws alone
    return font;
}

std::vector<MonospaceRun> splitMonospaceText(const DocDocument& a_doc, const char* a_utf8)
{
    std::vector<MonospaceRun> runs;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(a_utf8);
    while (*text) {
        size_t length = 1;
        const char32_t code = nextCodePoint(text, length);
        auto found = a_doc.monospaceCodes.find(code);
        const bool encoded = found != a_doc.monospaceCodes.end();
        if (runs.empty() || runs.back().encoded != encoded)
            runs.push_back({encoded, std::string()});
        if (encoded)
            runs.back().bytes += char(found->second);
        else if (code != 0xFFFD || length > 1)
            runs.back().bytes.append(reinterpret_cast<const char*>(text), length);
        text += length;
    }
    return runs;
}
