// PNG pictures drawn on the page of a saved PDF.
#include "DocOutput.h"
#include "FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include <zlib.h>

namespace {

// The bytes with every chunk's CRC made right: most mutations break one,
// and libpng would stop at the checksum before the chunk means anything.
std::vector<uint8_t> withRightChecksums(const uint8_t* a_data, size_t a_size)
{
    std::vector<uint8_t> bytes(a_data, a_data + a_size);
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 |
                              bytes[at + 3];
        if (length > bytes.size() - at - 12)
            break;
        const uLong crc = crc32(0, bytes.data() + at + 4, uInt(length + 4));
        for (size_t i = 0; i < 4; ++i)
            bytes[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return bytes;
}

// One picture on a page of its own document, measured, drawn and saved.
void drawPicture(const uint8_t* a_data, size_t a_size)
{
    const std::string path = fuzz::writeInput(a_data, a_size, ".png");
    DocOutputDevice device;
    {
        std::unique_ptr<DocOutputPage> page = device.newPage();
        float width = 0, height = 0;
        page->imageSize(path.c_str(), width, height);
        page->drawImage(path.c_str(), 20, 20, 200, 100);
    }
    device.finalize(fuzz::scratchPath(".pdf").c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    fuzz::silenceStandardOutput();
    drawPicture(a_data, a_size);
    const std::vector<uint8_t> mended = withRightChecksums(a_data, a_size);
    if (!std::equal(mended.begin(), mended.end(), a_data))
        drawPicture(mended.data(), mended.size());
    return 0;
}
