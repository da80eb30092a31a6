#pragma once

// PNG pictures read for the PDF under our own error handling: a damaged
// file must not reach libpng's default error path, which ends the process,
// and the PDF library's own reader fails on valid files (interlaced ones).
// A picture is held as the PDF carries it, compressed: its pixels are
// checked row by row and never kept.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A picture as zlib streams of its samples, rows from the top.
struct DocPicture {
    unsigned width = 0;
    unsigned height = 0;
    int colours = 0;          // 1: grey or palette indices, 3: RGB
    int bitsPerComponent = 8; // below 8 only for the file's own data
    // Each row of the samples and of the mask starts with its PNG filter byte.
    bool predicted = false;
    // The samples are the file's own data, not decoded.
    bool fileData = false;
    std::vector<unsigned char> palette; // RGB triples, one for each index; empty: no palette
    std::vector<unsigned char> samples;
    std::vector<unsigned char> mask; // 8-bit alpha; empty when every pixel is opaque

    size_t bytes() const { return palette.size() + samples.size() + mask.size(); }
};

// Larger pictures are refused: decoded they would take gigabytes, and a
// page shows no more than a small part of their pixels.
constexpr size_t kMaxPicturePixels = size_t(1) << 26;

// The picture of the PNG file at the path, of any colour type, bit depth
// and interlace, checked whole; none, with the reason, when it cannot be
// read or is no PNG or damaged. Only a regular file is a picture: a FIFO
// or a device is refused without waiting on it. What a file gave is
// remembered while the file stays as it is (device, inode, size,
// modification and change time), so a later conversion does not check it
// again: the file's own data is read again, and a decoded picture is held
// within the bound below.
std::shared_ptr<const DocPicture> readPicture(const char* a_path, std::string& a_reason);

// The bytes the decoded pictures held may take: a part of the machine's
// memory. A smaller bound lets go of what no document uses.
size_t pictureCacheBound();
void setPictureCacheBound(size_t a_bytes);

// How many times a picture file was checked whole in this process.
unsigned long pictureFilesChecked();

// For tests: files are taken to be older than they are by this many
// seconds when it is decided whether they are remembered.
void setPictureClockAhead(long a_seconds);
