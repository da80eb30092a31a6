#pragma once

// PNG files written with libpng for the picture tests, in every kind the
// format has, the chunk surgery that damages them, and the page they are
// drawn on.

#include <QColor>
#include <QString>
#include <array>
#include <string>
#include <vector>

struct PngKind {
    int colorType; // PNG_COLOR_TYPE_*
    int bitDepth;
    bool interlaced = false;
    // Transparency as a tRNS colour key (grey and RGB): the pixels of alpha
    // 0 all have one colour, and that colour is the key.
    bool keyed = false;
    // Each pixel a few steps off its quadrant's colour (and partial alpha),
    // so that rows differ along and across: every PNG filter has work.
    bool textured = false;
};

// Four quadrants (top left, top right, bottom left, bottom right) as
// 8-bit RGBA colours. Grey kinds take the red component.
using Quadrants = std::array<QRgb, 4>;

// The side of a quadrant picture in pixels; Adam7 needs 8 for all its passes.
constexpr int kQuadrantPixels = 8;

// A picture of two quadrants' sides square in that kind, as PNG bytes.
std::vector<unsigned char> quadrantPng(const PngKind& a_kind, const Quadrants& a_quadrants,
                                       int a_quadrantPixels = kQuadrantPixels);

// The offset of the first chunk of that type (its length field), or
// std::string::npos when there is none.
size_t pngChunk(const std::vector<unsigned char>& a_png, const char* a_type);
// The length of the chunk at a_offset.
size_t pngChunkLength(const std::vector<unsigned char>& a_png, size_t a_offset);
// Writes the right CRC for the chunk at a_offset.
void mendPngChunk(std::vector<unsigned char>& a_png, size_t a_offset);
// The data of the IDAT chunks, one after the other.
std::vector<unsigned char> pngImageData(const std::vector<unsigned char>& a_png);
// The first IDAT chunk cut into a_pieces chunks, as writers that start a
// new one every few kilobytes leave the data.
void splitPngData(std::vector<unsigned char>& a_png, int a_pieces);
// The first IDAT chunk cut so that its last a_tail bytes (the zlib
// stream's Adler-32, for 4) stand in a chunk of their own.
void splitPngDataTail(std::vector<unsigned char>& a_png, size_t a_tail);

bool writeBytes(const QString& a_path, const std::vector<unsigned char>& a_bytes);

class DocOutputPage;

// What a transparent pixel shows: the rectangle drawn beneath the picture.
const QRgb kBeneathPicture = qRgb(0, 160, 0);

// Draws the picture 160 points square at (100, 100) over a rectangle of
// kBeneathPicture, measuring it first as the layout does; true when its
// size was read into a_width and a_height.
bool drawOverRectangle(DocOutputPage& a_page, const char* a_path, float& a_width, float& a_height);
