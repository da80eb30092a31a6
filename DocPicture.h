#pragma once

// PNG pictures decoded for the PDF under our own error handling: a damaged
// file must not reach libpng's default error path, which ends the process,
// and the PDF library's own reader fails on valid files (interlaced ones).

#include <cstddef>
#include <memory>
#include <string>

// A picture as 8-bit samples, rows from the top.
struct DocPicture {
    unsigned width = 0;
    unsigned height = 0;
    int channels = 0;                         // 1: grey, 3: RGB
    std::unique_ptr<unsigned char[]> samples; // width × channels a row
    std::unique_ptr<unsigned char[]> alpha;   // width a row; null when every pixel is opaque
};

// Larger pictures are refused: decoded they would take gigabytes, and a
// page shows no more than a small part of their pixels.
constexpr size_t kMaxPicturePixels = size_t(1) << 26;

// Decodes PNG bytes of any colour type, bit depth and interlace; false,
// with the reason, when they are no PNG or damaged.
bool decodePicture(const unsigned char* a_data, size_t a_size, DocPicture& a_picture, std::string& a_reason,
                   size_t a_maxPixels = kMaxPicturePixels);

// Reads and decodes the PNG file at the path. Only a regular file is a
// picture: a FIFO or a device is refused without waiting on it.
bool readPicture(const char* a_path, DocPicture& a_picture, std::string& a_reason);
