// PNG pictures decoded from memory with libpng.
#include "DocPicture.h"
#include "FileDescriptor.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A picture file larger than this is refused before it is read.
const off_t kMaxFileBytes = off_t(512) << 20;

// What libpng's callbacks reach through their pointers.
struct PngInput {
    const unsigned char* data;
    size_t size;
    size_t at;
    char error[200];
};

// libpng's error path: the message is kept and the jump goes back to
// decodeRows. Returning would end in libpng's abort.
[[noreturn]] void onError(png_structp a_png, png_const_charp a_message)
{
    auto* input = static_cast<PngInput*>(png_get_error_ptr(a_png));
    std::snprintf(input->error, sizeof input->error, "%s", a_message ? a_message : "damaged data");
    png_longjmp(a_png, 1);
}

// Damage libpng can step over (a bad ancillary chunk) leaves the picture drawable.
void onWarning(png_structp, png_const_charp) {}

void readInput(png_structp a_png, png_bytep a_out, size_t a_length)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(a_png));
    if (a_length > input->size - input->at)
        png_error(a_png, "the file ends early");
    std::memcpy(a_out, input->data + input->at, a_length);
    input->at += a_length;
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit PngReader(PngInput* a_input)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, a_input, onError, onWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

// The decoded rows, interleaved as libpng gives them.
struct Rows {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    std::unique_ptr<unsigned char[]> pixels;
    std::unique_ptr<png_bytep[]> rows;
};

// The steps that can end in libpng's error path. The jump back passes only
// libpng's frames and the callbacks, and this frame holds nothing to free:
// whatever is allocated belongs to the caller's objects.
bool decodeRows(const PngReader& a_reader, PngInput& a_input, Rows& a_rows, size_t a_maxPixels)
{
    png_structp png = a_reader.png;
    png_infop info = a_reader.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &a_input, readInput);
    // Only the chunks that make the pixels are read: text and colour
    // profiles would cost time and memory for nothing drawn.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (size_t(width) * height > a_maxPixels) {
        std::snprintf(a_input.error, sizeof a_input.error, "%u by %u pixels are more than the %zu a picture may have",
                      unsigned(width), unsigned(height), a_maxPixels);
        return false;
    }
    // Palette and grey below 8 bits become 8-bit samples, a tRNS entry an
    // alpha channel and 16-bit samples 8-bit ones; the passes of an
    // interlaced picture are put together.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (png_get_bit_depth(png, info) != 8 || rowBytes != size_t(width) * size_t(channels)) {
        std::snprintf(a_input.error, sizeof a_input.error, "the samples do not come out as 8 bits");
        return false;
    }
    // Not cleared: every pixel is written before the picture is used.
    a_rows.pixels.reset(new unsigned char[rowBytes * height]);
    a_rows.rows.reset(new png_bytep[height]);
    for (png_uint_32 y = 0; y < height; ++y)
        a_rows.rows[y] = a_rows.pixels.get() + y * rowBytes;
    png_read_image(png, a_rows.rows.get());
    a_rows.width = width;
    a_rows.height = height;
    a_rows.channels = channels;
    return true;
}

bool opaque(const Rows& a_rows, size_t a_pixels, int a_colours)
{
    const unsigned char* pixel = a_rows.pixels.get() + a_colours;
    for (size_t i = 0; i < a_pixels; ++i, pixel += a_rows.channels)
        if (*pixel != 255)
            return false;
    return true;
}

// The colour samples packed in place and the alpha channel taken apart;
// a picture without a transparent pixel needs no mask.
void takeRows(Rows& a_rows, DocPicture& a_picture)
{
    const size_t pixels = size_t(a_rows.width) * a_rows.height;
    const int colours = a_rows.channels >= 3 ? 3 : 1;
    a_picture.width = a_rows.width;
    a_picture.height = a_rows.height;
    a_picture.channels = colours;
    if (a_rows.channels != colours) {
        if (!opaque(a_rows, pixels, colours))
            a_picture.alpha.reset(new unsigned char[pixels]);
        unsigned char* samples = a_rows.pixels.get();
        for (size_t i = 0; i < pixels; ++i) {
            // Each sample moves down, never onto one still to be read.
            const unsigned char* from = samples + i * size_t(a_rows.channels);
            for (int c = 0; c < colours; ++c)
                samples[i * size_t(colours) + size_t(c)] = from[c];
            if (a_picture.alpha)
                a_picture.alpha[i] = from[colours];
        }
    }
    a_picture.samples = std::move(a_rows.pixels);
}

// Opened without waiting and checked on the descriptor itself: a FIFO or a
// device must not hold the editor, and nothing can be swapped in between a
// check and the open.
bool readRegularFile(const char* a_path, std::vector<unsigned char>& a_bytes, std::string& a_reason)
{
    const FileDescriptor file(::open(a_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file.isOpen() || fstat(file.get(), &status) != 0) {
        a_reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        a_reason = "not a regular file";
        return false;
    }
    if (status.st_size > kMaxFileBytes) {
        a_reason = "the file is larger than a picture may be";
        return false;
    }
    try {
        a_bytes.resize(size_t(status.st_size));
    } catch (const std::bad_alloc&) {
        a_reason = "not enough memory to read it";
        return false;
    }
    size_t done = 0;
    while (done < a_bytes.size()) {
        const ssize_t count = ::read(file.get(), a_bytes.data() + done, a_bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            a_reason = std::strerror(errno);
            return false;
        }
        if (count == 0)
            break; // it became shorter since fstat
        done += size_t(count);
    }
    a_bytes.resize(done);
    return true;
}

} // namespace

bool decodePicture(const unsigned char* a_data, size_t a_size, DocPicture& a_picture, std::string& a_reason,
                   size_t a_maxPixels)
{
    a_picture = DocPicture();
    if (!a_data || a_size < 8 || png_sig_cmp(a_data, 0, 8) != 0) {
        a_reason = "not a PNG file";
        return false;
    }
    PngInput input{a_data, a_size, 0, ""};
    try {
        Rows rows;
        {
            const PngReader reader(&input);
            if (!reader.info) {
                a_reason = "libpng could not start";
                return false;
            }
            if (!decodeRows(reader, input, rows, a_maxPixels)) {
                a_reason = input.error;
                return false;
            }
        }
        takeRows(rows, a_picture);
    } catch (const std::bad_alloc&) {
        a_picture = DocPicture();
        a_reason = "not enough memory for its pixels";
        return false;
    }
    return true;
}

bool readPicture(const char* a_path, DocPicture& a_picture, std::string& a_reason)
{
    a_picture = DocPicture();
    std::vector<unsigned char> bytes;
    if (!a_path) {
        a_reason = "no path";
        return false;
    }
    return readRegularFile(a_path, bytes, a_reason) && decodePicture(bytes.data(), bytes.size(), a_picture, a_reason);
}
