/*
 * Builds the benchmark inputs in memory as markdown strings and PNG bytes; only writeBenchPictures
 * touches the disk. The book takes its prose from one Words generator passed by reference through
 * the chapters, so each draw moves the text that follows it, while the sections document is a
 * fixed template with a number filled in. For pictures, a pixel function fills a tightly packed
 * buffer, encodePng compresses it, and benchPictureName gives the file name that both the markdown
 * and the written files use. Seeds are constants or come from the picture's index, with no clock
 * or random device involved.
 */
#include "BenchDocument.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <png.h>

namespace {

const char* const kWords[] = {
    "the",     "margin",  "of",       "a",        "page",     "holds",    "notes",   "and",
    "river",   "stones",  "between",  "quiet",    "harbour",  "lanterns", "under",   "winter",
    "light",   "through", "narrow",   "streets",  "where",    "printers", "kept",    "their",
    "type",    "in",      "wooden",   "cases",    "setting",  "each",     "line",    "by",
    "hand",    "before",  "ink",      "dried",    "on",       "paper",    "folded",  "into",
    "signatures", "sewn", "together", "with",     "linen",    "thread",   "binding", "covers",
    "measured", "columns", "justified", "carefully", "so",    "that",     "readers", "follow",
};
const int kWordCount = sizeof kWords / sizeof kWords[0];

// A small linear congruential generator: the same text on every run.
struct Words {
    uint32_t seed = 12345;
    const char* next()
    {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after few steps, so the word comes from the
        // upper half. From 12345 the seed becomes 3554416254; shifted right by 16 that is 54236,
        // and 54236 % 56 picks entry 28, "setting".
        return kWords[(seed >> 16) % kWordCount];
    }
    std::string sentence(int a_count)
    {
        std::string text = next();
        // Relies on each entry of kWords starting with a lower-case ASCII letter.
        text[0] = char(text[0] - 'a' + 'A');
        for (int i = 1; i < a_count; ++i) {
            text += ' ';
            // Read before next() moves the seed, so the markup depends on the state that chose the
            // previous word. The shift leaves 24 bits, so the int is not negative and kind stays
            // within 0 to 22. The first word is drawn outside the loop and is left plain.
            const int kind = int(seed >> 8) % 23;
            const char* word = next();
            if (kind == 3)
                text += std::string("*") + word + "*";
            else if (kind == 7)
                text += std::string("**") + word + "**";
            else if (kind == 11)
                text += std::string("`") + word + "`";
            else
                text += word;
        }
        return text + ".";
    }
    std::string paragraph(int a_sentences)
    {
        std::string text;
        // A sentence has 9 to 17 words, its length read from the seed before its own words are
        // drawn. At the starting seed, 12345 >> 12 is 3, which gives 12 words.
        for (int i = 0; i < a_sentences; ++i)
            text += (i ? " " : "") + sentence(9 + int(seed >> 12) % 9);
        return text + "\n\n";
    }
};

std::string list(Words& a_words, bool a_ordered)
{
    std::string text;
    for (int i = 1; i <= 5; ++i)
        text += (a_ordered ? std::to_string(i) + ". " : std::string("- ")) + a_words.sentence(7) + "\n";
    return text + "\n";
}

std::string table(Words& a_words, int a_chapter)
{
    std::string text = "| Item | Description | Count |\n|:-----|:------------|------:|\n";
    for (int row = 1; row <= 4; ++row)
        text += "| " + std::string(a_words.next()) + " | " + a_words.sentence(5) + " | " +
                std::to_string(a_chapter * 10 + row) + " |\n";
    return text + "\n";
}

// Draws no words, so changing this block leaves the prose of later chapters as it was.
std::string code(int a_chapter)
{
    const std::string n = std::to_string(a_chapter);
    return "```\nint chapter" + n + "(int pages)\n{\n    return pages * " + n +
           " + 1;\n}\n```\n\n";
}

std::string chapter(Words& a_words, int a_number)
{
    const std::string n = std::to_string(a_number);
    std::string text = "# Chapter " + n + "\n\n" + a_words.paragraph(8) + a_words.paragraph(8);
    for (int section = 1; section <= 3; ++section) {
        text += "## Section " + n + "." + std::to_string(section) + "\n\n" + a_words.paragraph(7);
        // Section 1 gets a bulleted list, section 2 the table and section 3 a numbered list.
        text += section == 2 ? table(a_words, a_number) : list(a_words, section == 3);
        text += a_words.paragraph(6);
    }
    return text + code(a_number) + a_words.paragraph(6);
}

std::string section(int a_index)
{
    const std::string number = std::to_string(a_index);
    return "## Section " + number + "\n\nThis paragraph of section " + number +
           " has *emphasis*, **strong words**, `code` and a [link](https://example.com/" + number +
           ") so that every kind of run is set.\nA second line follows the break.\n\n"
           "- first point of the list\n- second point, a little longer than the first\n\n"
           "| Name | Count |\n|:-----|------:|\n| ants | " + number + " |\n\n";
}

} // namespace

std::string benchBook(int a_chapters)
{
    // A new generator for each call: a book of 3 chapters is the beginning of the book of 30.
    Words words;
    std::string markdown = "Title: Benchmark Book\nAuthor: Tarnivelle\n\n[%TOC]\n\n";
    for (int i = 1; i <= a_chapters; ++i)
        markdown += chapter(words, i);
    return markdown;
}

std::string benchSections(int a_sections)
{
    std::string markdown = "Title: Benchmark\nAuthor: Tarnivelle\n\n[%TOC]\n\n# Benchmark\n\n";
    for (int i = 0; i < a_sections; ++i)
        markdown += section(i);
    return markdown;
}

std::string withOneCharacterEdit(const std::string& a_markdown, char a_typed)
{
    std::string edited = a_markdown;
    // The character lands just before the first space at or after the middle, so it lengthens a
    // word: "ab cd ef" with x becomes "ab cdx ef". Text with no space from there on gets it at the
    // end, and so does empty text.
    size_t at = edited.find(' ', edited.size() / 2);
    edited.insert(at == std::string::npos ? edited.size() : at, 1, a_typed);
    return edited;
}

std::string benchPictureName(int a_index)
{
    char name[32];
    // Two digits are a minimum: 5 gives 05, and 100 keeps its three digits. The buffer holds the
    // name for any int.
    std::snprintf(name, sizeof name, "bench-picture-%02d.png", a_index);
    return name;
}

std::string benchPictureDocument(int a_count)
{
    std::string markdown = "Title: Pictures\nAuthor: Tarnivelle\n\n# Pictures\n\n";
    // Headings count from 1 but files from 0, so Picture 1 shows bench-picture-00.png.
    for (int i = 0; i < a_count; ++i)
        markdown += "## Picture " + std::to_string(i + 1) + "\n\nThe margin of a page holds notes and pictures.\n\n![Picture " +
                    std::to_string(i + 1) + "](" + benchPictureName(i) + ")\n\n";
    return markdown;
}

namespace {

// The pixels as PNG at libpng's default compression; empty on failure.
std::vector<unsigned char> encodePng(int a_width, int a_height, bool a_alpha,
                                     const std::vector<unsigned char>& a_pixels)
{
    // Zeroed because libpng expects a cleared structure. The pixels must be exactly width * height
    // * 3 bytes, or * 4 with alpha, since libpng gets only a pointer to them.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(a_width);
    image.height = png_uint_32(a_height);
    image.format = a_alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Room for the picture at once; the write says when it needs more.
    std::vector<unsigned char> png(a_pixels.size() / 2 + (size_t(1) << 20));
    png_alloc_size_t size = png.size();
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, a_pixels.data(), 0, nullptr)) {
        // When the buffer was too small, libpng puts the needed size in size; a size that still
        // fits means another error, which a second try would not cure.
        if (size <= png.size())
            return {};
        png.resize(size);
        image.warning_or_error = 0;
        if (!png_image_write_to_memory(&image, png.data(), &size, 0, a_pixels.data(), 0, nullptr))
            return {};
    }
    // Cuts off the unused room, so that the vector's size is the length of the PNG.
    png.resize(size);
    return png;
}

std::vector<unsigned char> bandsPixels(int a_index, int a_side)
{
    const int bands = 12;
    std::vector<unsigned char> pixels(size_t(a_side) * a_side * 3);
    for (int y = 0; y < a_side; ++y) {
        const int band = y * bands / a_side;
        unsigned char* row = pixels.data() + size_t(y) * a_side * 3;
        for (int x = 0; x < a_side; ++x) {
            // A column whose place tells the pictures apart.
            const bool marked = x / 50 == (a_index * 7 + band) % 60;
            row[x * 3] = (unsigned char)(marked ? 0 : (band * 20 + a_index * 11) & 0xFF);
            row[x * 3 + 1] = (unsigned char)(marked ? 0 : (band * 45 + a_index * 3) & 0xFF);
            row[x * 3 + 2] = (unsigned char)(marked ? 0 : (255 - band * 15 - a_index) & 0xFF);
        }
    }
    return pixels;
}

// A fast generator of grain, the same on every run.
struct Grain {
    uint32_t state;
    unsigned next(unsigned a_range)
    {
        // The state must not be zero, as these shifts and xors would keep it zero.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state >> 8) % a_range;
    }
};

// Stops grain from wrapping a bright sample to dark: with a grain of 96 red can reach 199 + 20 +
// 95 = 314, stored as 255.
unsigned char clampByte(int a_value) { return (unsigned char)(a_value < 0 ? 0 : a_value > 255 ? 255 : a_value); }

// Smooth colours that drift across the picture, as a sky, a wall or skin
// does, with a camera's grain on every sample; a_channels 4 adds an alpha
// that is about a half, smooth with a little grain.
std::vector<unsigned char> photoPixels(int a_index, int a_width, int a_height, int a_channels, int a_grain)
{
    std::vector<unsigned char> pixels(size_t(a_width) * a_height * size_t(a_channels));
    Grain grain{uint32_t(2463534242u + unsigned(a_index) * 7919u)};
    for (int y = 0; y < a_height; ++y) {
        unsigned char* row = pixels.data() + size_t(y) * a_width * size_t(a_channels);
        // Positions are scaled to 0 to 255, so the colours spread alike at any picture size.
        const int fy = y * 256 / a_height;
        for (int x = 0; x < a_width; ++x) {
            const int fx = x * 256 / a_width;
            unsigned char* pixel = row + size_t(x) * size_t(a_channels);
            pixel[0] = clampByte((fx + a_index * 29) % 200 + 20 + int(grain.next(unsigned(a_grain))));
            pixel[1] = clampByte((fy + fx / 2) % 180 + 30 + int(grain.next(unsigned(a_grain))));
            pixel[2] = clampByte(((fx * fy) >> 8) % 160 + 40 + int(grain.next(unsigned(a_grain))));
            // Runs from 96 to 226. The extra draw also shifts the generator, so the colour grain
            // differs from that of the three-channel picture.
            if (a_channels == 4)
                pixel[3] = clampByte(96 + (fx + fy) / 4 + int(grain.next(4)));
        }
    }
    return pixels;
}

// Flat panes and lines of text-like marks, a photo-like pane on the right.
std::vector<unsigned char> screenshotPixels(int a_index, int a_width, int a_height)
{
    std::vector<unsigned char> pixels = photoPixels(a_index, a_width, a_height, 3, 96);
    for (int y = 0; y < a_height; ++y) {
        unsigned char* row = pixels.data() + size_t(y) * a_width * 3;
        // Ten rows of every 18 carry marks; the rest is the gap between lines.
        const bool textLine = (y % 18) >= 4 && (y % 18) < 14;
        for (int x = 0; x < a_width * 2 / 5; ++x) {
            // Each fifth block of 60 pixels stays blank, such as x 240 to 299, like a gap between
            // columns of text.
            const bool mark = textLine && ((x * 7 + y * 3 + a_index) % 11) < 4 && (x / 60) % 5 != 4;
            const unsigned char shade = mark ? 30 : (unsigned char)(236 + (y / 200) % 3);
            row[x * 3] = row[x * 3 + 1] = shade;
            row[x * 3 + 2] = (unsigned char)(mark ? 40 : 240);
        }
    }
    return pixels;
}

} // namespace

std::vector<unsigned char> benchPicturePng(int a_index) { return benchPicturePng(BenchPictures::Bands, a_index); }

std::vector<unsigned char> benchPicturePng(BenchPictures a_look, int a_index)
{
    switch (a_look) {
    case BenchPictures::Photos: return encodePng(3000, 3000, false, photoPixels(a_index, 3000, 3000, 3, 11));
    case BenchPictures::HalfTransparent: return encodePng(3000, 3000, true, photoPixels(a_index, 3000, 3000, 4, 11));
    case BenchPictures::Screenshots: return encodePng(1920, 1080, false, screenshotPixels(a_index, 1920, 1080));
    case BenchPictures::Bands: break;
    }
    // Bands leaves the switch to end here, so every path returns a picture.
    return encodePng(3000, 3000, false, bandsPixels(a_index, 3000));
}

bool writeBenchPictures(const std::string& a_folder, int a_count, BenchPictures a_look)
{
    for (int i = 0; i < a_count; ++i) {
        const std::vector<unsigned char> png = benchPicturePng(a_look, i);
        std::ofstream out(a_folder + "/" + benchPictureName(i), std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // A file that could not be opened also fails here. The first failure ends the loop and
        // leaves the earlier files in place; the folder must already exist.
        if (png.empty() || !out.good())
            return false;
    }
    return true;
}
