/*
 * Chooses a font file for each document face and fallback role and remembers the choice.
 * documentFontFiles reads the settings and returns the copy in memory while they are unchanged;
 * otherwise resolveOrRecall tries the entry on disk and, failing that, resolveAll asks fontconfig
 * and the result is stored. The setting values form one list, faces first and then the chain, and
 * resolving, reporting and the cache key all depend on that order. A role whose search fails keeps
 * its place with an empty path, so positions in the result match the role tables.
 */
#include "DocFontFiles.h"
#include "DocFontCache.h"

#include <QSettings>
#include <fontconfig/fontconfig.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {
struct FontRole {
    const char* role;
    const char* pattern; // the stand-in looked up through fontconfig
    char32_t sample;     // a character the font must have
};

const FontRole kFaces[] = {
    {"Regular", "Noto Sans:style=Regular", U'A'},
    {"Italic", "Noto Sans:style=Italic", U'A'},
    {"Bold", "Noto Sans:style=Bold", U'A'},
    {"BoldItalic", "Noto Sans:style=Bold Italic", U'A'},
};

// The chain in its order from the font of last resort to the font consulted
// first after a face. Only the last fifteen are ever consulted, so the one
// font for kana and Han stands at the end.
const FontRole kChain[] = {
    {"Serif", "Liberation Serif:style=Regular", U'A'},
    {"Kana", ":lang=ja", U'\u3042'},
    {"ArabicDisplay", "Noto Sans Arabic:style=Regular", U'\u0628'},
    {"Arabic", "Noto Naskh Arabic:style=Regular", U'\u0628'},
    // Arrows, dingbats, box drawing, shapes and mathematical operators.
    {"Sans", "DejaVu Sans:style=Book", U'\u21A9'},
    {"ChineseSimplified", ":lang=zh-cn", U'\u6C49'},
    {"Devanagari", "Noto Sans Devanagari:style=Regular", U'\u0915'},
    {"Bengali", "Noto Sans Bengali:style=Regular", U'\u0995'},
    {"Gujarati", "Noto Sans Gujarati:style=Regular", U'\u0A95'},
    {"Telugu", "Noto Sans Telugu:style=Regular", U'\u0C15'},
    {"Gurmukhi", "Noto Sans Gurmukhi:style=Regular", U'\u0A15'},
    {"Nastaliq", "Noto Nastaliq Urdu:style=Regular", U'\u0628'},
    {"Armenian", "Noto Sans Armenian:style=Regular", U'\u0531'},
    {"Kannada", "Noto Sans Kannada:style=Regular", U'\u0C95'},
    {"Myanmar", "Noto Sans Myanmar:style=Regular", U'\u1000'},
    {"Oriya", "Noto Sans Oriya:style=Regular", U'\u0B15'},
    {"Thai", "Noto Sans Thai:style=Regular", U'\u0E01'},
    {"JapaneseSerif", ":lang=ja", U'\u3042'},
    {"JapaneseRounded", ":lang=ja", U'\u3042'},
};

struct PatternDeleter {
    void operator()(FcPattern* a_pattern) const { FcPatternDestroy(a_pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* a_set) const { FcFontSetDestroy(a_set); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// TrueType outlines: libharu embeds glyf fonts only.
bool isUsable(FcPattern* a_font, char32_t a_sample)
{
    FcChar8* format = nullptr;
    if (FcPatternGetString(a_font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string(reinterpret_cast<char*>(format)) != "TrueType")
        return false;
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(a_font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, a_sample);
}

// The character set as ranges, read page by page (256 characters each).
std::shared_ptr<const DocCharRanges> rangesOf(const FcCharSet* a_chars)
{
    auto ranges = std::make_shared<DocCharRanges>();
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(a_chars, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(a_chars, map, &next)) {
        // One bit stands for one character: bit 65 of the page at base 0 is bit 1 of map[2] and
        // gives U+0041.
        for (FcChar32 bit = 0; bit < 32 * FC_CHARSET_MAP_SIZE; bit++) {
            if (!(map[bit / 32] & (FcChar32(1) << (bit % 32))))
                continue;
            const char32_t code = char32_t(base + bit);
            // Pages and bits come in ascending order, so a run that crosses a page, U+00FF to
            // U+0100, grows the same range. The ranges end up sorted and disjoint, as the binary
            // search in mayHave needs.
            if (!ranges->empty() && ranges->back().second + 1 == code)
                ranges->back().second = code;
            else
                ranges->emplace_back(code, code);
        }
    }
    return ranges;
}

// The best installed font for the pattern whose file is not taken.
DocFontFile lookUp(const std::string& a_pattern, char32_t a_sample, const std::set<std::string>& a_taken)
{
    DocFontFile found;
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(a_pattern.c_str())));
    if (!pattern)
        return found;
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // Sorted nearest first and not trimmed (FcFalse): trimming drops fonts that add no new
    // characters, and one of those may be the first whose file is still free.
    FontSetPtr fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    // A named family is a preference only: when "Noto Sans Thai" is not installed, the nearest
    // TrueType font that has U+0E01 takes the role.
    for (int i = 0; fonts && i < fonts->nfont; i++) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !isUsable(font, a_sample))
            continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        const std::string path(reinterpret_cast<char*>(file));
        if (a_taken.count(path))
            continue;
        found.path = path;
        found.face = index;
        FcCharSet* chars = nullptr;
        FcPatternGetCharSet(font, FC_CHARSET, 0, &chars);
        found.coverage = rangesOf(chars);
        return found;
    }
    return found;
}

// A setting naming a file: "path" or "path#index".
DocFontFile fromPath(const std::string& a_value)
{
    DocFontFile file;
    // "/f/a.ttc#2" gives the path "/f/a.ttc" and face 2; without a "#" substr takes the whole
    // value and the face stays 0. The coverage stays null, so mayHave answers true for any
    // character.
    const size_t hash = a_value.rfind('#');
    file.path = a_value.substr(0, hash);
    if (hash != std::string::npos)
        file.face = std::atoi(a_value.c_str() + hash + 1);
    return file;
}

DocFontFile resolve(const FontRole& a_role, const std::string& a_value, const std::set<std::string>& a_taken)
{
    DocFontFile file = a_value.empty() || a_value[0] != '/' ? lookUp(a_value, a_role.sample, a_taken)
                                                           : fromPath(a_value);
    // lookUp has already avoided taken files, but a path from a setting is unchecked until here.
    // Clearing it leaves the role without a font instead of using one file twice.
    if (a_taken.count(file.path))
        file.path.clear();
    file.role = a_role.role;
    return file;
}

void reportMissing(const DocFontFile& a_file, const std::string& a_value)
{
    // Keyed by role and value, so a role is reported again once its setting changes to another
    // value that finds nothing.
    static std::set<std::string> reported;
    if (a_file.path.empty() && reported.insert(a_file.role + "=" + a_value).second)
        std::printf("no font file of its own for PDF font %s (%s); left out\n", a_file.role.c_str(),
                    a_value.c_str());
}

std::vector<std::string> settingValues()
{
    QSettings settings;
    settings.beginGroup("PdfFonts");
    std::vector<std::string> values;
    // The built-in pattern is the default, so a role without a setting still yields a value and
    // the list keeps one entry per role.
    for (const FontRole& role : kFaces)
        values.push_back(settings.value(role.role, role.pattern).toString().toStdString());
    for (const FontRole& role : kChain)
        values.push_back(settings.value(role.role, role.pattern).toString().toStdString());
    return values;
}

DocFontFiles resolveAll(const std::vector<std::string>& a_values)
{
    DocFontFiles files;
    std::set<std::string> none, taken;
    size_t value = 0;
    for (const FontRole& role : kFaces) {
        // Faces are resolved against the empty set and may share a file, as the faces of one
        // collection do; their files are then closed to the chain.
        files.faces.push_back(resolve(role, a_values[value++], none));
        taken.insert(files.faces.back().path);
    }
    // The consulted end of the chain chooses first.
    const size_t count = sizeof kChain / sizeof kChain[0];
    files.chain.resize(count);
    // "Kana", "JapaneseSerif" and "JapaneseRounded" share the default pattern ":lang=ja"; running
    // backwards gives the last one the best match and leaves the others the files still free. With
    // four faces before the chain, chain[0] reads a_values[4].
    for (size_t i = count; i-- > 0;) {
        const std::string& setting = a_values[value + i];
        files.chain[i] = resolve(kChain[i], setting, taken);
        if (!files.chain[i].path.empty())
            taken.insert(files.chain[i].path);
    }
    return files;
}

// What fontconfig read, and the chosen files: a change to any of them makes
// the kept resolution stale.
std::vector<std::string> watchedPaths(const DocFontFiles& a_files)
{
    std::vector<std::string> paths;
    FcConfig* config = FcConfigGetCurrent();
    for (FcStrList* list : {FcConfigGetConfigFiles(config), FcConfigGetConfigDirs(config),
                            FcConfigGetFontDirs(config), FcConfigGetCacheDirs(config)}) {
        while (FcChar8* path = list ? FcStrListNext(list) : nullptr)
            paths.emplace_back(reinterpret_cast<const char*>(path));
        FcStrListDone(list);
    }
    // Configuration and fonts of the user that may appear later.
    const char* home = std::getenv("HOME");
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    const char* data_home = std::getenv("XDG_DATA_HOME");
    const std::string user = home ? home : "";
    const std::string configs = config_home && *config_home ? config_home : user + "/.config";
    const std::string data = data_home && *data_home ? data_home : user + "/.local/share";
    for (const std::string& path : {configs + "/fontconfig", configs + "/fontconfig/fonts.conf",
                                    configs + "/fontconfig/conf.d", data + "/fonts", user + "/.fonts",
                                    user + "/.fonts.conf", user + "/.fonts.conf.d"})
        paths.push_back(path);
    for (const auto* list : {&a_files.faces, &a_files.chain})
        for (const DocFontFile& file : *list)
            if (!file.path.empty())
                paths.push_back(file.path);
    return paths;
}

void reportAllMissing(const DocFontFiles& a_files, const std::vector<std::string>& a_values)
{
    // Needed for a recalled entry as well as a fresh one, because a missing font is kept on disk
    // with its empty path.
    for (size_t i = 0; i < a_files.faces.size(); i++)
        reportMissing(a_files.faces[i], a_values[i]);
    for (size_t i = a_files.chain.size(); i-- > 0;)
        reportMissing(a_files.chain[i], a_values[a_files.faces.size() + i]);
}

bool fitsRoles(const DocFontFiles& a_files)
{
    // The digest covers the setting values but not the role names, so an entry made with other
    // role tables can pass it. The sizes are compared first to keep the indexing below in bounds.
    const size_t faces = sizeof kFaces / sizeof kFaces[0], chain = sizeof kChain / sizeof kChain[0];
    if (a_files.faces.size() != faces || a_files.chain.size() != chain)
        return false;
    for (size_t i = 0; i < faces; i++)
        if (a_files.faces[i].role != kFaces[i].role)
            return false;
    for (size_t i = 0; i < chain; i++)
        if (a_files.chain[i].role != kChain[i].role)
            return false;
    return true;
}

DocFontFiles resolveOrRecall(const std::vector<std::string>& a_values)
{
    DocFontFiles files;
    if (readCachedFontFiles(a_values, files) && fitsRoles(files))
        return files;
    files = resolveAll(a_values);
    writeCachedFontFiles(a_values, files, watchedPaths(files));
    return files;
}

struct Cache {
    std::vector<std::string> values;
    DocFontFiles files;
    bool valid = false;
};
Cache& cache()
{
    static Cache instance;
    return instance;
}
} // namespace

const DocFontFiles& documentFontFiles()
{
    const std::vector<std::string> values = settingValues();
    Cache& cached = cache();
    if (!cached.valid || cached.values != values) {
        // Assigned in place: a reference returned earlier then shows the new files, and pointers
        // into its vectors are no longer valid.
        cached.files = resolveOrRecall(values);
        reportAllMissing(cached.files, values);
        cached.values = values;
        cached.valid = true;
    }
    return cached.files;
}

// Clears only the flag, so files handed out earlier stay readable until the next
// documentFontFiles. That call tries the entry on disk before it asks fontconfig.
void forgetDocumentFontFiles() { cache().valid = false; }

bool DocFontFile::mayHave(char32_t a_char) const
{
    if (!coverage)
        return true;
    // Finds the first range that starts after the character, so only the one before it can hold
    // it. With 41-5A and 61-7A, U+0062 lies in the second range, while U+005B is past the end of
    // the first and is refused. A character below the first range has none before it.
    const auto after = std::upper_bound(coverage->begin(), coverage->end(), a_char,
                                        [](char32_t a_code, const std::pair<char32_t, char32_t>& a_range) {
                                            return a_code < a_range.first;
                                        });
    return after != coverage->begin() && a_char <= (after - 1)->second;
}
