// PNG pictures checked with libpng and kept compressed for the PDF.
#include "DocPicture.h"
#include "FileDescriptor.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// A picture file larger than this is refused before it is read.
const off_t kMaxFileBytes = off_t(512) << 20;

// What libpng's callbacks reach through their pointers.
struct PngInput {
    const unsigned char* data;
    size_t size;
    size_t at;
    char error[200];
    bool warned;
};

// libpng's error path: the message is kept and the jump goes back to the
// reading step. Returning would end in libpng's abort.
[[noreturn]] void onError(png_structp a_png, png_const_charp a_message)
{
    auto* input = static_cast<PngInput*>(png_get_error_ptr(a_png));
    std::snprintf(input->error, sizeof input->error, "%s", a_message ? a_message : "damaged data");
    png_longjmp(a_png, 1);
}

// Damage libpng can step over (a bad ancillary chunk) leaves the picture
// drawable, but then the file's own data is not passed on as it is.
void onWarning(png_structp a_png, png_const_charp)
{
    static_cast<PngInput*>(png_get_error_ptr(a_png))->warned = true;
}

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

// A zlib stream made as the rows come, so that only its output is held.
class Packer {
public:
    Packer() = default;
    ~Packer()
    {
        if (m_open)
            deflateEnd(&m_zs);
    }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    bool add(const unsigned char* a_data, size_t a_size) { return run(a_data, a_size, Z_NO_FLUSH); }
    // zlib's strategy for what comes next; what came before is packed as it was.
    bool setStrategy(int a_strategy)
    {
        if (!m_open || a_strategy == m_strategy)
            return true;
        m_strategy = a_strategy;
        for (;;) {
            if (m_out.size() - m_used < kStep)
                m_out.resize(m_used + kStep);
            m_zs.next_out = m_out.data() + m_used;
            m_zs.avail_out = uInt(m_out.size() - m_used);
            const int result = deflateParams(&m_zs, Z_DEFAULT_COMPRESSION, a_strategy);
            m_used = m_out.size() - m_zs.avail_out;
            if (result != Z_BUF_ERROR)
                return result == Z_OK;
        }
    }
    bool finish(std::vector<unsigned char>& a_out)
    {
        if (!run(nullptr, 0, Z_FINISH))
            return false;
        m_out.resize(m_used);
        m_out.shrink_to_fit();
        a_out = std::move(m_out);
        return true;
    }

private:
    static const size_t kStep = size_t(64) << 10;
    bool run(const unsigned char* a_data, size_t a_size, int a_flush)
    {
        if (!m_open) {
            if (deflateInit2(&m_zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, m_strategy) != Z_OK)
                return false;
            m_open = true;
        }
        m_zs.next_in = const_cast<Bytef*>(a_data);
        m_zs.avail_in = uInt(a_size);
        for (;;) {
            if (m_out.size() - m_used < kStep)
                m_out.resize(m_used + kStep);
            m_zs.next_out = m_out.data() + m_used;
            m_zs.avail_out = uInt(m_out.size() - m_used);
            const int result = deflate(&m_zs, a_flush);
            m_used = m_out.size() - m_zs.avail_out;
            if (result == Z_STREAM_ERROR)
                return false;
            if (a_flush == Z_FINISH ? result == Z_STREAM_END : m_zs.avail_in == 0 && m_zs.avail_out > 0)
                return true;
        }
    }

    z_stream m_zs{};
    bool m_open = false;
    // Rows come through PNG's filters: their differences are small numbers,
    // which Huffman codes pack better than short matches do.
    int m_strategy = Z_FILTERED;
    std::vector<unsigned char> m_out;
    size_t m_used = 0;
};

// Rows of 8-bit samples given a PNG filter each, the one whose differences
// are smallest as libpng chooses it, so that smooth and noisy pictures
// deflate as their own files do; PDF undoes them (/Predictor 15).
class RowFilters {
public:
    // a_length bytes a row, a_step bytes a pixel.
    void start(size_t a_length, int a_step)
    {
        m_step = size_t(a_step);
        m_previous.assign(a_length, 0); // the row above the first is zeros
        for (std::vector<unsigned char>& candidate : m_candidates)
            candidate.resize(a_length + 1);
    }

    // The row filtered, its filter type first; valid until the next row.
    const std::vector<unsigned char>& filter(const unsigned char* a_row)
    {
        m_best = 0;
        m_bestSum = SIZE_MAX;
        tryFilter(0, a_row, [](int, int, int) { return 0; });
        tryFilter(1, a_row, [](int a_left, int, int) { return a_left; });
        tryFilter(2, a_row, [](int, int a_up, int) { return a_up; });
        tryFilter(3, a_row, [](int a_left, int a_up, int) { return (a_left + a_up) / 2; });
        tryFilter(4, a_row, paeth);
        std::copy(a_row, a_row + m_previous.size(), m_previous.begin());
        return m_candidates[m_best];
    }
    size_t rowBytes() const { return m_previous.size(); }

private:
    static int paeth(int a_left, int a_up, int a_upperLeft)
    {
        const int estimate = a_left + a_up - a_upperLeft;
        const int toLeft = std::abs(estimate - a_left), toUp = std::abs(estimate - a_up),
                  toUpperLeft = std::abs(estimate - a_upperLeft);
        if (toLeft <= toUp && toLeft <= toUpperLeft)
            return a_left;
        return toUp <= toUpperLeft ? a_up : a_upperLeft;
    }

    // The row through one filter, taken when its differences add up to
    // less than the best so far; it stops once they cannot.
    template <typename Predict> void tryFilter(size_t a_type, const unsigned char* a_row, Predict a_predict)
    {
        const size_t length = m_previous.size(), step = m_step;
        const unsigned char* up = m_previous.data();
        unsigned char* out = m_candidates[a_type].data();
        *out++ = (unsigned char)a_type;
        size_t sum = 0;
        for (size_t i = 0; i < length && sum < m_bestSum; ++i) {
            const int left = i >= step ? a_row[i - step] : 0;
            const int upperLeft = i >= step ? up[i - step] : 0;
            out[i] = (unsigned char)(a_row[i] - a_predict(left, up[i], upperLeft));
            sum += out[i] < 128 ? out[i] : 256 - out[i];
        }
        if (sum < m_bestSum) {
            m_bestSum = sum;
            m_best = a_type;
        }
    }

    size_t m_step = 1;
    size_t m_best = 0;
    size_t m_bestSum = 0;
    std::vector<unsigned char> m_previous;
    std::vector<unsigned char> m_candidates[5];
};

// Rows whose filters leave most differences other than zero are grain (a
// photo, noise): matches are rare there, and zlib's search for them would
// take most of the time for less than runs and Huffman codes alone give.
// Flat panes, drawings and text, mostly zeros, are searched as usual.
const int kRowsJudged = 32;

struct FilteredRows {
    Packer packer;
    RowFilters filters;
    size_t zeros = 0;
    int rows = 0;
};

bool addFiltered(FilteredRows& a_rows, const unsigned char* a_row)
{
    const std::vector<unsigned char>& filtered = a_rows.filters.filter(a_row);
    if (!a_rows.packer.add(filtered.data(), filtered.size()))
        return false;
    a_rows.zeros += size_t(std::count(filtered.begin() + 1, filtered.end(), 0));
    if (++a_rows.rows < kRowsJudged)
        return true;
    const bool grain = a_rows.zeros < a_rows.filters.rowBytes() * kRowsJudged / 2;
    a_rows.zeros = 0;
    a_rows.rows = 0;
    return a_rows.packer.setStrategy(grain ? Z_RLE : Z_FILTERED);
}

// What one reading of the file makes, kept outside the frames that
// libpng's error path jumps across.
struct Decoding {
    PngInput input;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colours = 0;
    std::vector<unsigned char> palette;
    std::unique_ptr<png_byte[]> pixels; // one row, or every row of an interlaced picture
    std::unique_ptr<png_bytep[]> rows;
    // Decoded samples: the colours and the alpha packed apart. Alpha is
    // packed from the first row with a transparent pixel, after as many
    // opaque rows as came before it.
    FilteredRows samples;
    FilteredRows alpha;
    std::unique_ptr<unsigned char[]> colourRow;
    std::unique_ptr<unsigned char[]> alphaRow;
    png_uint_32 opaqueRows = 0;
    bool masked = false;

    explicit Decoding(const unsigned char* a_data, size_t a_size) : input{a_data, a_size, 0, "", false} {}
};

void startReading(png_structp a_png, Decoding& a_decoding)
{
    png_set_read_fn(a_png, &a_decoding.input, readInput);
    // Only the chunks that make the pixels are read: text and colour
    // profiles would cost time and memory for nothing drawn.
    png_set_keep_unknown_chunks(a_png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

bool withinLimit(png_structp a_png, png_infop a_info, Decoding& a_decoding)
{
    a_decoding.width = png_get_image_width(a_png, a_info);
    a_decoding.height = png_get_image_height(a_png, a_info);
    if (size_t(a_decoding.width) * a_decoding.height <= kMaxPicturePixels)
        return true;
    std::snprintf(a_decoding.input.error, sizeof a_decoding.input.error,
                  "%u by %u pixels are more than the %zu a picture may have", unsigned(a_decoding.width),
                  unsigned(a_decoding.height), kMaxPicturePixels);
    return false;
}

enum class Plain { Taken, Refused, Decode };

// A picture whose samples PDF reads as PNG stores them (8 bits or fewer,
// not interlaced, no transparency) is checked whole, row by row through
// one row, to its end. Anything else, any damage included, is decoded.
// The jump back passes only libpng's frames and the callbacks, and this
// frame holds nothing to free.
Plain readPlain(const PngReader& a_reader, Decoding& a_decoding)
{
    png_structp png = a_reader.png;
    png_infop info = a_reader.info;
    if (setjmp(png_jmpbuf(png)))
        return Plain::Decode;
    startReading(png, a_decoding);
    png_read_info(png, info);
    if (!withinLimit(png, info, a_decoding))
        return Plain::Refused;
    const int type = png_get_color_type(png, info);
    a_decoding.bitDepth = png_get_bit_depth(png, info);
    if (a_decoding.bitDepth > 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
        return Plain::Decode;
    a_decoding.colours = type == PNG_COLOR_TYPE_RGB ? 3 : 1;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &entries, &count))
            return Plain::Decode;
        // Every index the depth can hold: libpng draws one beyond the
        // palette black, and so does a zeroed entry.
        const int indices = 1 << a_decoding.bitDepth;
        a_decoding.palette.assign(size_t(indices) * 3, 0);
        for (int i = 0; i < count && i < indices; ++i) {
            a_decoding.palette[size_t(i) * 3] = entries[i].red;
            a_decoding.palette[size_t(i) * 3 + 1] = entries[i].green;
            a_decoding.palette[size_t(i) * 3 + 2] = entries[i].blue;
        }
    }
    png_read_update_info(png, info);
    a_decoding.pixels.reset(new png_byte[png_get_rowbytes(png, info)]);
    for (png_uint_32 y = 0; y < a_decoding.height; ++y)
        png_read_row(png, a_decoding.pixels.get(), nullptr);
    // The end checks the chunks after the data and the stream's own end.
    png_read_end(png, nullptr);
    return a_decoding.input.warned ? Plain::Decode : Plain::Taken;
}

// The file's IDAT data, one zlib stream, moved to the front of its bytes,
// which are cut after it: a file is never held twice. False, the bytes as
// they were, when the chunks do not run to an IEND chunk.
bool takeImageData(std::vector<unsigned char>& a_bytes)
{
    unsigned char* bytes = a_bytes.data();
    const size_t size = a_bytes.size();
    auto chunks = [&](auto a_visit) {
        for (size_t at = 8; at + 12 <= size;) {
            const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                                  size_t(bytes[at + 2]) << 8 | bytes[at + 3];
            if (length > size - at - 12)
                return false;
            const unsigned char* type = bytes + at + 4;
            if (std::memcmp(type, "IEND", 4) == 0)
                return true;
            if (std::memcmp(type, "IDAT", 4) == 0)
                a_visit(at + 8, length);
            at += 12 + length;
        }
        return false;
    };
    size_t total = 0;
    if (size < 8 || !chunks([&](size_t, size_t a_length) { total += a_length; }) || total == 0)
        return false;
    // Each chunk's data lies after what was moved before it.
    size_t moved = 0;
    chunks([&](size_t a_at, size_t a_length) {
        std::memmove(bytes + moved, bytes + a_at, a_length);
        moved += a_length;
    });
    a_bytes.resize(moved);
    if (a_bytes.capacity() - moved > moved / 4)
        a_bytes.shrink_to_fit();
    return true;
}

// One decoded row packed: its colours, and its alpha where a pixel so far
// has not been opaque.
bool packRow(Decoding& a_decoding, const png_byte* a_row, int a_channels)
{
    const size_t width = a_decoding.width;
    const int colours = a_decoding.colours;
    if (a_channels == colours)
        return addFiltered(a_decoding.samples, a_row);
    if (!a_decoding.colourRow) {
        a_decoding.colourRow.reset(new unsigned char[width * size_t(colours)]);
        a_decoding.alphaRow.reset(new unsigned char[width]);
    }
    unsigned char* colour = a_decoding.colourRow.get();
    unsigned char* alpha = a_decoding.alphaRow.get();
    bool opaque = true;
    for (size_t x = 0; x < width; ++x, a_row += a_channels) {
        for (int c = 0; c < colours; ++c)
            *colour++ = a_row[c];
        alpha[x] = a_row[colours];
        opaque = opaque && alpha[x] == 255;
    }
    if (!a_decoding.masked && !opaque) {
        a_decoding.masked = true;
        const std::vector<unsigned char> solid(width, 255);
        for (png_uint_32 y = 0; y < a_decoding.opaqueRows; ++y)
            if (!addFiltered(a_decoding.alpha, solid.data()))
                return false;
    }
    if (a_decoding.masked && !addFiltered(a_decoding.alpha, alpha))
        return false;
    if (!a_decoding.masked)
        ++a_decoding.opaqueRows;
    return addFiltered(a_decoding.samples, a_decoding.colourRow.get());
}

// Every other picture decoded to 8-bit samples and packed: palette and grey
// below 8 bits become 8-bit samples, a tRNS entry an alpha channel and
// 16-bit samples 8-bit ones; the passes of an interlaced picture are put
// together, which takes all its rows at once.
bool readDecoded(const PngReader& a_reader, Decoding& a_decoding)
{
    png_structp png = a_reader.png;
    png_infop info = a_reader.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    startReading(png, a_decoding);
    png_read_info(png, info);
    if (!withinLimit(png, info, a_decoding))
        return false;
    png_set_expand(png);
    png_set_scale_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (png_get_bit_depth(png, info) != 8 || rowBytes != size_t(a_decoding.width) * size_t(channels)) {
        std::snprintf(a_decoding.input.error, sizeof a_decoding.input.error, "the samples do not come out as 8 bits");
        return false;
    }
    a_decoding.bitDepth = 8;
    a_decoding.colours = channels >= 3 ? 3 : 1;
    a_decoding.samples.filters.start(size_t(a_decoding.width) * size_t(a_decoding.colours), a_decoding.colours);
    if (channels > a_decoding.colours)
        a_decoding.alpha.filters.start(a_decoding.width, 1);
    const png_uint_32 height = a_decoding.height;
    // Not cleared: every pixel is written before it is used.
    a_decoding.pixels.reset(new png_byte[passes > 1 ? rowBytes * height : rowBytes]);
    if (passes > 1) {
        a_decoding.rows.reset(new png_bytep[height]);
        for (png_uint_32 y = 0; y < height; ++y)
            a_decoding.rows[y] = a_decoding.pixels.get() + y * rowBytes;
        png_read_image(png, a_decoding.rows.get());
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        png_bytep row = passes > 1 ? a_decoding.rows[y] : a_decoding.pixels.get();
        if (passes == 1)
            png_read_row(png, row, nullptr);
        if (!packRow(a_decoding, row, channels)) {
            std::snprintf(a_decoding.input.error, sizeof a_decoding.input.error, "its samples could not be compressed");
            return false;
        }
    }
    return true;
}

void takeShape(const Decoding& a_decoding, DocPicture& a_picture)
{
    a_picture.width = a_decoding.width;
    a_picture.height = a_decoding.height;
    a_picture.colours = a_decoding.colours;
    a_picture.bitsPerComponent = a_decoding.bitDepth;
}

enum class Outcome { Made, Refused, NoMemory };

// a_bytes are taken into the picture when they hold its own data.
Outcome decodeBytes(std::vector<unsigned char>& a_bytes, DocPicture& a_picture, std::string& a_reason)
{
    a_picture = DocPicture();
    const unsigned char* data = a_bytes.data();
    const size_t size = a_bytes.size();
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        a_reason = "not a PNG file";
        return Outcome::Refused;
    }
    try {
        {
            Decoding plain(data, size);
            const PngReader reader(&plain.input);
            if (!reader.info) {
                a_reason = "libpng could not start";
                return Outcome::NoMemory;
            }
            const Plain taken = readPlain(reader, plain);
            if (taken == Plain::Refused) {
                a_reason = plain.input.error;
                return Outcome::Refused;
            }
            if (taken == Plain::Taken && takeImageData(a_bytes)) {
                takeShape(plain, a_picture);
                a_picture.predicted = true;
                a_picture.fileData = true;
                a_picture.palette = std::move(plain.palette);
                a_picture.samples = std::move(a_bytes);
                return Outcome::Made;
            }
        }
        Decoding decoded(data, size);
        const PngReader reader(&decoded.input);
        if (!reader.info) {
            a_reason = "libpng could not start";
            return Outcome::NoMemory;
        }
        if (!readDecoded(reader, decoded) || !decoded.samples.packer.finish(a_picture.samples) ||
            (decoded.masked && !decoded.alpha.packer.finish(a_picture.mask))) {
            a_picture = DocPicture();
            a_reason = decoded.input.error[0] ? decoded.input.error : "its samples could not be compressed";
            return Outcome::Refused;
        }
        takeShape(decoded, a_picture);
        a_picture.predicted = true;
    } catch (const std::bad_alloc&) {
        a_picture = DocPicture();
        a_reason = "not enough memory for its pixels";
        return Outcome::NoMemory;
    }
    return Outcome::Made;
}

// A file as it is: while none of these changes, its bytes are taken to be
// the same. The modification time can be set back (an archive, a copy that
// keeps times) and a freed inode is soon given to a new file; the change
// time cannot be set, and any write or new time moves it on.
struct FileKey {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t seconds;
    long nanoseconds;
    time_t changedSeconds;
    long changedNanoseconds;

    explicit FileKey(const struct stat& a_status)
        : device(a_status.st_dev), inode(a_status.st_ino), size(a_status.st_size),
          seconds(a_status.st_mtim.tv_sec), nanoseconds(a_status.st_mtim.tv_nsec),
          changedSeconds(a_status.st_ctim.tv_sec), changedNanoseconds(a_status.st_ctim.tv_nsec)
    {
    }
    bool operator<(const FileKey& a_other) const
    {
        return std::tie(device, inode, size, seconds, nanoseconds, changedSeconds, changedNanoseconds) <
               std::tie(a_other.device, a_other.inode, a_other.size, a_other.seconds, a_other.nanoseconds,
                        a_other.changedSeconds, a_other.changedNanoseconds);
    }
    bool operator==(const FileKey& a_other) const { return !(*this < a_other) && !(a_other < *this); }
};

// A file changed again within the clock step of its file system keeps its
// times, and a file system may count whole seconds only, so only a file
// whose modification and change are both older than this many seconds is
// remembered: the change time could still be the next write's.
const time_t kSettledSeconds = 2;

std::atomic<time_t> g_clockAhead{0};

bool settled(const FileKey& a_key)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += g_clockAhead;
    auto before = [&](time_t a_seconds, long a_nanoseconds) {
        return a_seconds + kSettledSeconds < now.tv_sec ||
               (a_seconds + kSettledSeconds == now.tv_sec && a_nanoseconds < now.tv_nsec);
    };
    return before(a_key.seconds, a_key.nanoseconds) && before(a_key.changedSeconds, a_key.changedNanoseconds);
}

// What a check of a file gave. The verdict is small and always kept: a
// refusal's reason, or the picture's shape and palette, from which the
// file's own data is taken again without a check. A decoded picture is
// held whole besides, within the bound, as remaking it costs the most.
struct Remembered {
    std::string reason;
    std::shared_ptr<const DocPicture> shape; // no samples; null: refused
    std::shared_ptr<const DocPicture> held;  // a decoded picture; null: not held
};

// Verdicts kept at most, the least recently used going first.
const size_t kMostVerdicts = 4096;

// A sixteenth of the machine's memory, within 64 MiB and 1 GiB.
size_t machineBound()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    const size_t memory = pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) : 0;
    return std::min(std::max(memory / 16, size_t(64) << 20), size_t(1) << 30);
}

class PictureCache {
public:
    bool find(const FileKey& a_key, Remembered& a_remembered)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_entries.find(a_key);
        if (found == m_entries.end())
            return false;
        m_ages.splice(m_ages.begin(), m_ages, found->second.age);
        a_remembered = found->second.remembered;
        return true;
    }

    void keep(const FileKey& a_key, const std::shared_ptr<const DocPicture>& a_picture, const std::string& a_reason)
    {
        Remembered remembered{a_reason, nullptr, nullptr};
        if (a_picture) {
            auto shape = std::make_shared<DocPicture>();
            shape->width = a_picture->width;
            shape->height = a_picture->height;
            shape->colours = a_picture->colours;
            shape->bitsPerComponent = a_picture->bitsPerComponent;
            shape->predicted = a_picture->predicted;
            shape->fileData = a_picture->fileData;
            shape->palette = a_picture->palette;
            remembered.shape = std::move(shape);
            if (!a_picture->fileData)
                remembered.held = a_picture;
        }
        const std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_entries.find(a_key);
        if (found == m_entries.end()) {
            m_ages.push_front(a_key);
            found = m_entries.emplace(a_key, Entry{std::move(remembered), 0, m_ages.begin()}).first;
        } else if (!found->second.remembered.held) { // let go of before, decoded again
            found->second.remembered.held = std::move(remembered.held);
        }
        Entry& entry = found->second;
        if (entry.remembered.held && !entry.heldBytes) {
            entry.heldBytes = entry.remembered.held->bytes() + sizeof(DocPicture);
            m_heldBytes += entry.heldBytes;
        }
        while (m_entries.size() > kMostVerdicts)
            forget(m_ages.back());
        fit(&entry);
    }

    size_t bound()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_bound;
    }
    void setBound(size_t a_bytes)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bound = a_bytes;
        fit(nullptr);
    }

private:
    struct Entry {
        Remembered remembered;
        size_t heldBytes;
        std::list<FileKey>::iterator age;
    };

    void forget(const FileKey& a_key)
    {
        auto found = m_entries.find(a_key);
        m_heldBytes -= found->second.heldBytes;
        m_ages.erase(found->second.age);
        m_entries.erase(found);
    }
    void letGo(Entry& a_entry)
    {
        m_heldBytes -= a_entry.heldBytes;
        a_entry.heldBytes = 0;
        a_entry.remembered.held.reset();
    }
    // Past the bound, the least recently used pictures no document holds
    // are let go, never one that a conversion uses: a document whose
    // pictures pass the bound keeps those it has and is not made to read
    // them all again each time. The newest goes itself when nothing else can.
    void fit(Entry* a_newest)
    {
        for (auto age = m_ages.rbegin(); m_heldBytes > m_bound && age != m_ages.rend(); ++age) {
            Entry& entry = m_entries.find(*age)->second;
            if (&entry != a_newest && entry.remembered.held && entry.remembered.held.use_count() == 1)
                letGo(entry);
        }
        if (a_newest && m_heldBytes > m_bound && a_newest->remembered.held)
            letGo(*a_newest);
    }

    std::mutex m_lock;
    std::map<FileKey, Entry> m_entries;
    std::list<FileKey> m_ages; // the most recently used first
    size_t m_heldBytes = 0;
    size_t m_bound = machineBound();
};

PictureCache& pictureCache()
{
    static PictureCache cache;
    return cache;
}

std::atomic<unsigned long> g_filesChecked{0};

bool readWhole(int a_fd, std::vector<unsigned char>& a_bytes, std::string& a_reason)
{
    size_t done = 0;
    while (done < a_bytes.size()) {
        const ssize_t count = ::read(a_fd, a_bytes.data() + done, a_bytes.size() - done);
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

std::shared_ptr<const DocPicture> readPicture(const char* a_path, std::string& a_reason)
{
    if (!a_path) {
        a_reason = "no path";
        return nullptr;
    }
    // Opened without waiting and checked on the descriptor itself: a FIFO
    // or a device must not hold the editor, and nothing can be swapped in
    // between a check and the open.
    const FileDescriptor file(::open(a_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file.isOpen() || fstat(file.get(), &status) != 0) {
        a_reason = std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        a_reason = "not a regular file";
        return nullptr;
    }
    if (status.st_size > kMaxFileBytes) {
        a_reason = "the file is larger than a picture may be";
        return nullptr;
    }
    const FileKey key(status);
    Remembered remembered;
    const bool known = pictureCache().find(key, remembered);
    if (known && !remembered.shape) {
        a_reason = remembered.reason;
        return nullptr;
    }
    if (known && remembered.held) {
        a_reason.clear();
        return remembered.held;
    }

    std::vector<unsigned char> bytes;
    try {
        bytes.resize(size_t(status.st_size));
    } catch (const std::bad_alloc&) {
        a_reason = "not enough memory to read it";
        return nullptr;
    }
    if (!readWhole(file.get(), bytes, a_reason))
        return nullptr;
    const bool whole = bytes.size() == size_t(status.st_size);
    auto unchanged = [&] {
        struct stat after;
        return whole && fstat(file.get(), &after) == 0 && FileKey(after) == key;
    };
    // Checked whole before as the file is now: its own data is taken again
    // as it lies in the file, which the system keeps cached.
    if (known && remembered.shape->fileData && unchanged()) {
        try {
            auto picture = std::make_shared<DocPicture>(*remembered.shape);
            if (takeImageData(bytes)) {
                picture->samples = std::move(bytes);
                a_reason.clear();
                return picture;
            }
        } catch (const std::bad_alloc&) {
            a_reason = "not enough memory to read it";
            return nullptr;
        }
    }
    ++g_filesChecked;
    auto picture = std::make_shared<DocPicture>();
    const Outcome outcome = decodeBytes(bytes, *picture, a_reason);
    if (outcome == Outcome::Made)
        a_reason.clear();
    else
        picture.reset();
    // Only what the file as it is gave is remembered: not a lack of memory,
    // nor bytes read while the file changed.
    if (outcome != Outcome::NoMemory && unchanged() && settled(key))
        pictureCache().keep(key, picture, a_reason);
    return picture;
}

size_t pictureCacheBound() { return pictureCache().bound(); }

void setPictureCacheBound(size_t a_bytes) { pictureCache().setBound(a_bytes); }

unsigned long pictureFilesChecked() { return g_filesChecked; }

void setPictureClockAhead(long a_seconds) { g_clockAhead = time_t(a_seconds); }
