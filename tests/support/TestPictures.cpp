/*
 * Builds small four-colour PNG pictures in memory, edits their chunks, and draws a picture file
 * over a coloured rectangle. quadrantPng first has layoutFor turn the colours into plain sample
 * rows, palette and colour key, then lets encode hand them to libpng, whose output is appended to
 * a byte vector. The chunk functions work on such vectors and pass chunks around as the offset of
 * their length field. Splitting changes chunk borders and CRCs but keeps the compressed data and
 * its order.
 */
#include "TestPictures.h"
#include "DocOutput.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <zlib.h>

namespace {

// Row and column halves make the index 2 * lower + right: with quadrants 8 pixels wide, (9, 3)
// gives 0 + 1, the top right one.
QRgb pixelAt(const Quadrants& a_quadrants, int a_x, int a_y, int a_quadrantPixels)
{
    return a_quadrants[(a_y >= a_quadrantPixels ? 2 : 0) + (a_x >= a_quadrantPixels ? 1 : 0)];
}

// An 8-bit value at the kind's depth.
unsigned atDepth(unsigned a_value, int a_depth)
{
    // Multiplying by 257 repeats the byte, so 255 becomes 65535 and full intensity stays full.
    // Smaller depths keep the top bits: 200 at depth 4 is 200 >> 4 = 12.
    return a_depth == 16 ? a_value * 257 : a_value >> (8 - a_depth);
}

// One sample in the row: a byte, two bytes big-endian at depth 16, one
// byte per value below 8 (libpng packs them).
void put(std::vector<png_byte>& a_row, unsigned a_value, int a_depth)
{
    const unsigned value = atDepth(a_value, a_depth);
    if (a_depth == 16)
        a_row.push_back(png_byte(value >> 8));
    a_row.push_back(png_byte(value & 0xFF));
}

// What libpng needs besides the rows.
struct Layout {
    std::vector<png_color> palette;
    // Runs parallel to palette while the rows are built, which paletteIndex relies on; layoutFor
    // shortens it only afterwards. It stays empty for kinds without a palette.
    std::vector<png_byte> paletteAlpha;
    bool keyed = false;
    png_color_16 key{};
    int side = 0;
    std::vector<std::vector<png_byte>> rows;
};

// Finds the colour with its alpha or appends it, so entries are numbered in order of first use.
// The same RGB with another alpha gets its own entry. The index goes into one row byte and must
// fit the kind's bit depth.
int paletteIndex(Layout& a_layout, QRgb a_color)
{
    for (size_t i = 0; i < a_layout.palette.size(); ++i) {
        const png_color& entry = a_layout.palette[i];
        if (entry.red == qRed(a_color) && entry.green == qGreen(a_color) && entry.blue == qBlue(a_color) &&
            a_layout.paletteAlpha[i] == qAlpha(a_color))
            return int(i);
    }
    a_layout.palette.push_back({png_byte(qRed(a_color)), png_byte(qGreen(a_color)), png_byte(qBlue(a_color))});
    a_layout.paletteAlpha.push_back(png_byte(qAlpha(a_color)));
    return int(a_layout.palette.size() - 1);
}

Layout layoutFor(const PngKind& a_kind, const Quadrants& a_quadrants, int a_quadrantPixels)
{
    Layout layout;
    layout.side = 2 * a_quadrantPixels;
    const int depth = a_kind.bitDepth;
    for (QRgb color : a_quadrants) {
        // The key must be at the sample depth to equal the stored pixels, so it goes through
        // atDepth as they do. Both the grey and the RGB members are filled, whichever the colour
        // type uses. With several transparent quadrants the last one sets the key.
        if (a_kind.keyed && qAlpha(color) == 0) {
            layout.keyed = true;
            layout.key.gray = png_uint_16(atDepth(qRed(color), depth));
            layout.key.red = png_uint_16(atDepth(qRed(color), depth));
            layout.key.green = png_uint_16(atDepth(qGreen(color), depth));
            layout.key.blue = png_uint_16(atDepth(qBlue(color), depth));
        }
    }
    for (int y = 0; y < layout.side; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < layout.side; ++x) {
            QRgb c = pixelAt(a_quadrants, x, y, a_quadrantPixels);
            if (a_kind.textured) {
                // Bands of rows that suit one filter each: colours that
                // change from row to row (Sub), from column to column
                // (Up), as a plane (Paeth), and a little noise.
                const int bands[4] = {y * 37 + 11, x * 53 + 7, (x + y) * 3, ((x * 3 + y) ^ (x * y)) & 7};
                // Each band is four rows high and the cycle repeats after 16 rows. The mask keeps
                // the step within 0 to 63: at x = 2, y = 5 the second band gives 2 * 53 + 7 = 113,
                // and 113 & 63 = 49.
                const int step = bands[(y / 4) % 4] & 0x3F;
                // Alpha 0 and 255 stay exact, so transparent and opaque quadrants remain so; a
                // partial alpha of 128 with step 49 becomes 177.
                const int alpha = qAlpha(c) == 0 || qAlpha(c) == 255 ? qAlpha(c) : (qAlpha(c) + step) & 0xFF;
                c = qRgba((qRed(c) + step) & 0xFF, (qGreen(c) + step) & 0xFF, (qBlue(c) + step) & 0xFF, alpha);
            }
            switch (a_kind.colorType) {
            case PNG_COLOR_TYPE_PALETTE: row.push_back(png_byte(paletteIndex(layout, c))); break;
            case PNG_COLOR_TYPE_GRAY: put(row, qRed(c), depth); break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                put(row, qRed(c), depth);
                put(row, qAlpha(c), depth);
                break;
            default:
                put(row, qRed(c), depth);
                put(row, qGreen(c), depth);
                put(row, qBlue(c), depth);
                if (a_kind.colorType == PNG_COLOR_TYPE_RGB_ALPHA)
                    put(row, qAlpha(c), depth);
            }
        }
        layout.rows.push_back(row);
    }
    // The palette's transparency runs to its last entry that is not opaque.
    while (!layout.paletteAlpha.empty() && layout.paletteAlpha.back() == 255)
        layout.paletteAlpha.pop_back();
    return layout;
}

void appendBytes(png_structp a_png, png_bytep a_data, png_size_t a_length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(a_png));
    out->insert(out->end(), a_data, a_data + a_length);
}

// Memory needs no flushing, but a null callback would make libpng fall back on its own, which
// treats the io pointer as a FILE.
void noFlush(png_structp) {}

// Only libpng runs under the jump buffer; every object lives in the caller.
bool encode(png_structp a_png, png_infop a_info, const PngKind& a_kind, Layout& a_layout,
            std::vector<png_bytep>& a_rows)
{
    // An error inside libpng jumps back here, where setjmp then returns non-zero.
    if (setjmp(png_jmpbuf(a_png)))
        return false;
    // The header comes first because libpng checks the palette and transparency against its colour
    // type and depth.
    png_set_IHDR(a_png, a_info, png_uint_32(a_layout.side), png_uint_32(a_layout.side), a_kind.bitDepth, a_kind.colorType,
                 a_kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (a_kind.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(a_png, a_info, a_layout.palette.data(), int(a_layout.palette.size()));
    if (!a_layout.paletteAlpha.empty())
        png_set_tRNS(a_png, a_info, a_layout.paletteAlpha.data(), int(a_layout.paletteAlpha.size()), nullptr);
    else if (a_layout.keyed)
        png_set_tRNS(a_png, a_info, nullptr, 0, &a_layout.key);
    png_write_info(a_png, a_info);
    // The rows hold one byte per sample; without packing, libpng would read them as already packed
    // bits.
    if (a_kind.bitDepth < 8)
        png_set_packing(a_png);
    // Takes full rows and makes the Adam7 passes itself when the picture is interlaced.
    png_write_image(a_png, a_rows.data());
    png_write_end(a_png, nullptr);
    return true;
}

unsigned long bigEndian32(const std::vector<unsigned char>& a_bytes, size_t a_at)
{
    return (unsigned long)a_bytes[a_at] << 24 | (unsigned long)a_bytes[a_at + 1] << 16 |
           (unsigned long)a_bytes[a_at + 2] << 8 | a_bytes[a_at + 3];
}

} // namespace

std::vector<unsigned char> quadrantPng(const PngKind& a_kind, const Quadrants& a_quadrants, int a_quadrantPixels)
{
    Layout layout = layoutFor(a_kind, a_quadrants, a_quadrantPixels);
    std::vector<png_bytep> rows;
    for (std::vector<png_byte>& row : layout.rows)
        rows.push_back(row.data());
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Also reached when png itself is null, which the destroy call accepts. An empty result means
    // failure.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return bytes;
    }
    png_set_write_fn(png, &bytes, appendBytes, noFlush);
    // Clears what was written before the error, so no partial PNG is returned.
    if (!encode(png, info, a_kind, layout, rows))
        bytes.clear();
    png_destroy_write_struct(&png, &info);
    return bytes;
}

size_t pngChunk(const std::vector<unsigned char>& a_png, const char* a_type)
{
    // Chunks start after the 8-byte signature and take 12 bytes besides their data: length, type
    // and CRC. An IHDR at 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
    for (size_t at = 8; at + 12 <= a_png.size(); at += 12 + pngChunkLength(a_png, at)) {
        if (std::equal(a_type, a_type + 4, a_png.begin() + long(at) + 4))
            return at;
    }
    return std::string::npos;
}

size_t pngChunkLength(const std::vector<unsigned char>& a_png, size_t a_offset)
{
    return size_t(bigEndian32(a_png, a_offset));
}

void mendPngChunk(std::vector<unsigned char>& a_png, size_t a_offset)
{
    const size_t length = pngChunkLength(a_png, a_offset);
    // The CRC covers type and data but not the length field, hence the start at + 4 and the size
    // length + 4. The length must already be right, as it also decides where the CRC is written.
    const unsigned long crc = crc32(0, a_png.data() + a_offset + 4, uInt(length + 4));
    for (int i = 0; i < 4; ++i)
        a_png[a_offset + 8 + length + size_t(i)] = (unsigned char)(crc >> (24 - 8 * i));
}

std::vector<unsigned char> pngImageData(const std::vector<unsigned char>& a_png)
{
    std::vector<unsigned char> data;
    for (size_t at = 8; at + 12 <= a_png.size(); at += 12 + pngChunkLength(a_png, at)) {
        if (std::equal(a_png.begin() + long(at) + 4, a_png.begin() + long(at) + 8, "IDAT"))
            data.insert(data.end(), a_png.begin() + long(at) + 8,
                        a_png.begin() + long(at + 8 + pngChunkLength(a_png, at)));
    }
    return data;
}

namespace {

// The first IDAT chunk cut into chunks that end where a_ends say, the last
// at its own end.
void splitPngDataAt(std::vector<unsigned char>& a_png, std::vector<size_t> a_ends)
{
    const size_t idat = pngChunk(a_png, "IDAT");
    const size_t length = pngChunkLength(a_png, idat);
    const std::vector<unsigned char> data(a_png.begin() + long(idat) + 8, a_png.begin() + long(idat + 8 + length));
    std::vector<unsigned char> chunks;
    // The ends are ascending offsets into the chunk's data; adding the full length makes the last
    // piece take the rest.
    a_ends.push_back(length);
    size_t from = 0;
    for (const size_t end : a_ends) {
        const size_t size = std::min(end, length) - from;
        const size_t at = chunks.size();
        const unsigned char header[8] = {(unsigned char)(size >> 24), (unsigned char)(size >> 16),
                                         (unsigned char)(size >> 8), (unsigned char)size, 'I', 'D', 'A', 'T'};
        chunks.insert(chunks.end(), header, header + 8);
        chunks.insert(chunks.end(), data.begin() + long(from), data.begin() + long(from + size));
        // Room for the CRC, which mendPngChunk fills in once header and data are in place.
        chunks.resize(chunks.size() + 4);
        mendPngChunk(chunks, at);
        from += size;
    }
    a_png.erase(a_png.begin() + long(idat), a_png.begin() + long(idat + 12 + length));
    a_png.insert(a_png.begin() + long(idat), chunks.begin(), chunks.end());
}

} // namespace

void splitPngData(std::vector<unsigned char>& a_png, int a_pieces)
{
    const size_t length = pngChunkLength(a_png, pngChunk(a_png, "IDAT"));
    // Rounded up, so 10 bytes in 3 pieces give ends 4 and 8 and sizes 4, 4 and 2. Rounding can
    // also give fewer chunks than asked: 4 bytes in 3 pieces make two of 2. a_pieces must be at
    // least 1.
    const size_t piece = (length + size_t(a_pieces) - 1) / size_t(a_pieces);
    std::vector<size_t> ends;
    for (size_t end = piece; end < length; end += piece)
        ends.push_back(end);
    splitPngDataAt(a_png, ends);
}

void splitPngDataTail(std::vector<unsigned char>& a_png, size_t a_tail)
{
    const size_t length = pngChunkLength(a_png, pngChunk(a_png, "IDAT"));
    // a_tail must not exceed the chunk's length; 100 bytes with a tail of 4 become chunks of 96
    // and 4.
    splitPngDataAt(a_png, {length - a_tail});
}

bool writeBytes(const QString& a_path, const std::vector<unsigned char>& a_bytes)
{
    QFile file(a_path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(a_bytes.data()), qint64(a_bytes.size())) ==
               qint64(a_bytes.size());
}

bool drawOverRectangle(DocOutputPage& a_page, const char* a_path, float& a_width, float& a_height)
{
    // The mask drops the opaque alpha that qRgb sets, leaving 0x00A000 as plain RGB.
    a_page.setFillColor(kBeneathPicture & 0xFFFFFF);
    a_page.setPenColor(kBeneathPicture & 0xFFFFFF);
    a_page.drawRect(100, 100, 160, 160);
    // The result reports the measuring alone; the picture is drawn whether or not its size could
    // be read.
    const bool sized = a_page.imageSize(a_path, a_width, a_height);
    a_page.drawImage(a_path, 100, 100, 160, 160);
    return sized;
}
