#include "DocOutputPrivate.h"
#include "FileDescriptor.h"
#include "Utilities.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The library's file writer writes over its target as it goes and never
// checks the close, so a failure part-way left a few broken kilobytes where
// a good PDF had been. The document is saved into memory first and written
// with checked calls of our own.

const HPDF_UINT32 kChunk = 1 << 16;

struct SaveFailure {
    HPDF_STATUS status = HPDF_OK;
    int error = 0; // errno of the failed call
    const char* step = "";
};

// Records the step and its errno; always false.
bool failWith(SaveFailure& a_failure, HPDF_STATUS a_status, const char* a_step)
{
    a_failure.status = a_status;
    a_failure.error = errno;
    a_failure.step = a_step;
    return false;
}

// Flushes and closes a file just written: either failing means it may not
// hold what was written. A device that cannot be synced (EINVAL) is no failure.
bool finish(FileDescriptor& a_file, SaveFailure& a_failure)
{
    if (::fsync(a_file.get()) != 0 && errno != EINVAL)
        return failWith(a_failure, HPDF_FILE_IO_ERROR, "flushing");
    if (!a_file.close())
        return failWith(a_failure, HPDF_FILE_IO_ERROR, "closing");
    return true;
}

// The unfinished file beside the target, removed unless renamed into place.
class Temporary {
public:
    explicit Temporary(std::string a_path) : m_path(std::move(a_path)) {}
    ~Temporary()
    {
        if (!m_placed)
            ::unlink(m_path.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool placeAt(const std::string& a_target, SaveFailure& a_failure)
    {
        if (::rename(m_path.c_str(), a_target.c_str()) != 0)
            return failWith(a_failure, HPDF_FILE_IO_ERROR, "renaming");
        m_placed = true;
        return true;
    }

private:
    std::string m_path;
    bool m_placed = false;
};

bool writeAll(int a_fd, const HPDF_BYTE* a_data, size_t a_size)
{
    while (a_size > 0) {
        const ssize_t written = ::write(a_fd, a_data, a_size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        a_data += written;
        a_size -= size_t(written);
    }
    return true;
}

// Copies the library's memory stream to the descriptor. Reads are never
// longer than what is left: reading past the end is an error in the library.
bool copyStream(HPDF_Doc a_pdf, int a_fd, SaveFailure& a_failure)
{
    errno = 0;
    if (HPDF_ResetStream(a_pdf) != HPDF_OK)
        return failWith(a_failure, HPDF_FILE_IO_ERROR, "reading the saved document");
    std::vector<HPDF_BYTE> chunk(kChunk);
    HPDF_UINT32 left = HPDF_GetStreamSize(a_pdf);
    while (left > 0) {
        HPDF_UINT32 size = std::min(left, kChunk);
        const HPDF_UINT32 wanted = size;
        if (HPDF_ReadFromStream(a_pdf, chunk.data(), &size) != HPDF_OK || size != wanted) {
            errno = 0;
            return failWith(a_failure, HPDF_FILE_IO_ERROR, "reading the saved document");
        }
        if (!writeAll(a_fd, chunk.data(), size))
            return failWith(a_failure, HPDF_FILE_IO_ERROR, "writing");
        left -= size;
    }
    return true;
}

// Where the file really lies: a link at the path is followed, so that the
// link stays and the file it names is replaced or, when it does not exist
// yet, made.
std::string finalPath(const char* a_path)
{
    std::string path = a_path;
    struct stat info;
    for (int hops = 0; hops < 40 && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++hops) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
        // A link to a file not made yet: realpath has nothing to resolve.
        std::vector<char> target(size_t(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length <= 0)
            break;
        const std::string next(target.data(), size_t(length));
        const size_t slash = path.rfind('/');
        path = next[0] == '/' || slash == std::string::npos ? next : path.substr(0, slash + 1) + next;
    }
    return path;
}

// A unique name beside the target, so that the rename stays on one file system.
std::string temporaryPattern(const std::string& a_target)
{
    const size_t slash = a_target.rfind('/');
    const size_t nameLength = slash == std::string::npos ? a_target.size() : a_target.size() - slash - 1;
    if (nameLength + 7 <= NAME_MAX)
        return a_target + ".XXXXXX";
    return (slash == std::string::npos ? std::string(".") : a_target.substr(0, slash + 1)) + ".pdf-XXXXXX";
}

// The mode a file made by a plain open would get. The mask is read from
// the process's status, since setting it to learn it would touch files that
// other threads make meanwhile.
mode_t newFileMode()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask & 0777;
}

// Writes over the file in place: for a target that is no regular file (a
// device, a pipe) and for a writable file in a folder where no temporary can
// be made. Only a failing write can then damage the earlier file.
bool writeInPlace(HPDF_Doc a_pdf, const std::string& a_target, SaveFailure& a_failure)
{
    FileDescriptor file(::open(a_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!file.isOpen())
        return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "opening");
    return copyStream(a_pdf, file.get(), a_failure) && finish(file, a_failure);
}

bool writeReplacing(HPDF_Doc a_pdf, const std::string& a_target, SaveFailure& a_failure)
{
    struct stat existing;
    const bool exists = ::stat(a_target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return writeInPlace(a_pdf, a_target, a_failure);
    // A rename needs only the folder: a PDF the user may not write is
    // refused, as a plain open refuses it.
    if (exists && ::faccessat(AT_FDCWD, a_target.c_str(), W_OK, AT_EACCESS) != 0)
        return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "opening");

    std::string name = temporaryPattern(a_target);
    FileDescriptor file(::mkostemp(&name[0], O_CLOEXEC));
    if (!file.isOpen()) {
        const int error = errno;
        // A writable file in a folder that takes no new files is written
        // over, as a document is; everything else stays atomic.
        if (error == EACCES && exists)
            return writeInPlace(a_pdf, a_target, a_failure);
        errno = error;
        return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "making a file in the folder");
    }
    Temporary temporary(name);
    // mkostemp makes the file for its owner only; the PDF keeps the mode of
    // the file it replaces, or gets the one a new file gets.
    (void)::fchmod(file.get(), exists ? (existing.st_mode & 07777) : newFileMode());
    return copyStream(a_pdf, file.get(), a_failure) && finish(file, a_failure) &&
           temporary.placeAt(a_target, a_failure);
}

} // namespace

HPDF_STATUS saveDocumentFile(HPDF_Doc a_pdf, const char* a_path)
{
    // Whole in memory first: a document the library cannot finish (a picture
    // it cannot read) never touches the file.
    const HPDF_STATUS status = HPDF_SaveToStream(a_pdf);
    if (status != HPDF_OK)
        return status;
    SaveFailure failure;
    if (writeReplacing(a_pdf, finalPath(a_path), failure))
        return HPDF_OK;
    YQ_LOG_ERROR("error:   the PDF could not be saved to %s (%s: %s)", a_path, failure.step,
                 failure.error ? std::strerror(failure.error) : "incomplete document");
    return failure.status;
}
