// PNG pictures checked with libpng and kept compressed for the PDF.
#include "DocPicture.h"
#include "FileDescriptor.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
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
            if (deflateInit(&m_zs, Z_DEFAULT_COMPRESSION) != Z_OK)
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
    std::vector<unsigned char> m_out;
    size_t m_used = 0;
};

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
    Packer samples;
    Packer alpha;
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

// The file's IDAT data, one zlib stream; libpng has checked every chunk.
bool imageData(const unsigned char* a_data, size_t a_size, std::vector<unsigned char>& a_out)
{
    auto chunks = [&](auto a_visit) {
        for (size_t at = 8; at + 12 <= a_size;) {
            const size_t length = size_t(a_data[at]) << 24 | size_t(a_data[at + 1]) << 16 |
                                  size_t(a_data[at + 2]) << 8 | a_data[at + 3];
            if (length > a_size - at - 12)
                return false;
            const unsigned char* type = a_data + at + 4;
            if (std::memcmp(type, "IEND", 4) == 0)
                return true;
            if (std::memcmp(type, "IDAT", 4) == 0)
                a_visit(a_data + at + 8, length);
            at += 12 + length;
        }
        return false;
    };
    size_t total = 0;
    if (!chunks([&](const unsigned char*, size_t a_length) { total += a_length; }) || total == 0)
        return false;
    a_out.reserve(total);
    return chunks([&](const unsigned char* a_chunk, size_t a_length) {
        a_out.insert(a_out.end(), a_chunk, a_chunk + a_length);
    });
}

// One decoded row packed: its colours, and its alpha where a pixel so far
// has not been opaque.
bool packRow(Decoding& a_decoding, const png_byte* a_row, int a_channels)
{
    const size_t width = a_decoding.width;
    const int colours = a_decoding.colours;
    if (a_channels == colours)
        return a_decoding.samples.add(a_row, width * size_t(colours));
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
            if (!a_decoding.alpha.add(solid.data(), width))
                return false;
    }
    if (a_decoding.masked && !a_decoding.alpha.add(alpha, width))
        return false;
    if (!a_decoding.masked)
        ++a_decoding.opaqueRows;
    return a_decoding.samples.add(a_decoding.colourRow.get(), width * size_t(colours));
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

Outcome decodeBytes(const unsigned char* a_data, size_t a_size, DocPicture& a_picture, std::string& a_reason)
{
    a_picture = DocPicture();
    if (!a_data || a_size < 8 || png_sig_cmp(a_data, 0, 8) != 0) {
        a_reason = "not a PNG file";
        return Outcome::Refused;
    }
    try {
        {
            Decoding plain(a_data, a_size);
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
            if (taken == Plain::Taken && imageData(a_data, a_size, a_picture.samples)) {
                takeShape(plain, a_picture);
                a_picture.predicted = true;
                a_picture.palette = std::move(plain.palette);
                return Outcome::Made;
            }
            a_picture.samples.clear();
        }
        Decoding decoded(a_data, a_size);
        const PngReader reader(&decoded.input);
        if (!reader.info) {
            a_reason = "libpng could not start";
            return Outcome::NoMemory;
        }
        if (!readDecoded(reader, decoded) || !decoded.samples.finish(a_picture.samples) ||
            (decoded.masked && !decoded.alpha.finish(a_picture.mask))) {
            a_picture = DocPicture();
            a_reason = decoded.input.error[0] ? decoded.input.error : "its samples could not be compressed";
            return Outcome::Refused;
        }
        takeShape(decoded, a_picture);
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
// time, so only a file older than this many seconds is remembered.
const time_t kSettledSeconds = 2;

bool settled(const FileKey& a_key)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return a_key.seconds + kSettledSeconds < now.tv_sec ||
           (a_key.seconds + kSettledSeconds == now.tv_sec && a_key.nanoseconds < now.tv_nsec);
}

// What files gave, pictures and refusals alike, the least recently used
// going first once the bound is reached.
class PictureCache {
public:
    bool find(const FileKey& a_key, std::shared_ptr<const DocPicture>& a_picture, std::string& a_reason)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_entries.find(a_key);
        if (found == m_entries.end())
            return false;
        m_ages.splice(m_ages.begin(), m_ages, found->second.age);
        a_picture = found->second.picture;
        a_reason = found->second.reason;
        return true;
    }

    void keep(const FileKey& a_key, const std::shared_ptr<const DocPicture>& a_picture, const std::string& a_reason)
    {
        const size_t bytes = (a_picture ? a_picture->bytes() + sizeof(DocPicture) : 0) + a_reason.size() + 256;
        if (bytes > kPictureCacheBytes)
            return;
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_entries.count(a_key))
            return;
        m_ages.push_front(a_key);
        m_entries.emplace(a_key, Entry{a_picture, a_reason, bytes, m_ages.begin()});
        m_bytes += bytes;
        while (m_bytes > kPictureCacheBytes) {
            auto oldest = m_entries.find(m_ages.back());
            m_bytes -= oldest->second.bytes;
            m_entries.erase(oldest);
            m_ages.pop_back();
        }
    }

private:
    struct Entry {
        std::shared_ptr<const DocPicture> picture; // null: refused, for the reason
        std::string reason;
        size_t bytes;
        std::list<FileKey>::iterator age;
    };
    std::mutex m_lock;
    std::map<FileKey, Entry> m_entries;
    std::list<FileKey> m_ages; // the most recently used first
    size_t m_bytes = 0;
};

PictureCache& pictureCache()
{
    static PictureCache cache;
    return cache;
}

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
    std::shared_ptr<const DocPicture> remembered;
    if (pictureCache().find(key, remembered, a_reason))
        return remembered;

    std::vector<unsigned char> bytes;
    try {
        bytes.resize(size_t(status.st_size));
    } catch (const std::bad_alloc&) {
        a_reason = "not enough memory to read it";
        return nullptr;
    }
    if (!readWhole(file.get(), bytes, a_reason))
        return nullptr;
    auto picture = std::make_shared<DocPicture>();
    const Outcome outcome = decodeBytes(bytes.data(), bytes.size(), *picture, a_reason);
    if (outcome == Outcome::Made)
        a_reason.clear();
    else
        picture.reset();
    // Only what the file as it is gave is remembered: not a lack of memory,
    // nor bytes read while the file changed.
    struct stat after;
    if (outcome != Outcome::NoMemory && fstat(file.get(), &after) == 0 && FileKey(after) == key &&
        bytes.size() == size_t(status.st_size) && settled(key))
        pictureCache().keep(key, picture, a_reason);
    return picture;
}
