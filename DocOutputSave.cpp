#include "DocOutputPrivate.h"
#include "FileDescriptor.h"
#include "Utilities.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// The system's rule for links in shared folders, applied whatever its own
// setting: in a sticky folder anyone may write, only a link of the user or
// of the folder's owner is followed. Anyone could plant a link there that
// names a file of the user.
bool mayFollow(const std::string& a_folder, const struct stat& a_link)
{
    if (a_link.st_uid == ::geteuid())
        return true;
    struct stat folder;
    if (::stat(a_folder.c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || folder.st_uid == a_link.st_uid;
}

// Where the file lies once every link in the path is followed.
struct Target {
    std::string path;
    bool exists = false; // false: a file to make
    struct stat info {};
};

// The names of a path, the last first.
void pushNames(const std::string& a_path, std::vector<std::string>& a_names)
{
    size_t end = a_path.size();
    while (end > 0) {
        const size_t slash = a_path.rfind('/', end - 1);
        const size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin)
            a_names.push_back(a_path.substr(begin, end - begin));
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

std::string joined(const std::string& a_folder, const std::string& a_name)
{
    if (a_folder.empty())
        return a_name;
    return a_folder.back() == '/' ? a_folder + a_name : a_folder + "/" + a_name;
}

// Follows the links in the path one name at a time, as the system's open
// does but under the rule above for every link, so that a link stays and the
// file it names is replaced or, when it does not exist yet, made. A loop
// ends after as many links as the system follows.
bool findTarget(const char* a_path, Target& a_target, SaveFailure& a_failure)
{
    const int kMaxLinks = 40;
    const std::string given = a_path;
    // A name with a slash at its end must be a folder, as for the system.
    const char* const end = !given.empty() && given.back() == '/' ? "/" : "";
    std::vector<std::string> names; // still to walk, the next last
    pushNames(given, names);
    // The part walked so far holds no link, so ".." may simply drop its last name.
    std::string walked = !given.empty() && given[0] == '/' ? "/" : "";
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.back();
        names.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            const size_t slash = walked.rfind('/');
            const std::string last = slash == std::string::npos ? walked : walked.substr(slash + 1);
            if (walked.empty() || last == "..")
                walked = joined(walked, name);
            else if (walked != "/")
                walked = slash == std::string::npos ? "" : walked.substr(0, slash == 0 ? 1 : slash);
            continue;
        }
        const std::string path = joined(walked, name);
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0) {
            // Nothing there yet; a missing folder shows when making the file.
            a_target.path = path;
            while (!names.empty()) {
                a_target.path = joined(a_target.path, names.back());
                names.pop_back();
            }
            a_target.path += end;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            walked = path;
            continue;
        }
        if (++links > kMaxLinks) {
            errno = ELOOP;
            return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "following the links");
        }
        if (!mayFollow(walked.empty() ? std::string(".") : walked, info)) {
            errno = EACCES;
            return failWith(a_failure, HPDF_FILE_OPEN_ERROR,
                            "following a link of another user in a shared folder");
        }
        std::vector<char> target(size_t(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length <= 0)
            return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "reading the link");
        const std::string next(target.data(), size_t(length));
        if (next[0] == '/')
            walked = "/";
        pushNames(next, names);
    }
    a_target.path = (walked.empty() ? std::string(".") : walked) + end;
    a_target.exists = ::lstat(a_target.path.c_str(), &a_target.info) == 0;
    return true;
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

// Makes a file of a name no file there has, the pattern's last six letters
// chosen anew. The system gives it a_mode as it gives any file made there:
// under the umask, or under the folder's default access list.
int makeUnique(std::string& a_pattern, mode_t a_mode)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = a_pattern.size() - 6; i < a_pattern.size(); ++i)
            a_pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::open(a_pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, a_mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Reserves the new size before the first byte changes, so that a full disk
// or a file size limit refuses the save while the earlier file is whole.
// File systems that cannot reserve go on without it.
bool reserve(int a_fd, off_t a_size, off_t a_earlierSize, SaveFailure& a_failure)
{
    int error;
    do
        error = ::posix_fallocate(a_fd, 0, a_size);
    while (error == EINTR);
    if (error == 0 || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS)
        return true;
    // A reservation that stopped part-way may have made the file longer; the
    // bytes it held are untouched.
    struct stat now;
    if (::fstat(a_fd, &now) == 0 && now.st_size > a_earlierSize)
        (void)::ftruncate(a_fd, a_earlierSize);
    errno = error;
    return failWith(a_failure, HPDF_FILE_IO_ERROR, "reserving space for the file");
}

// Writes over the file in place, so that it keeps its owner, group, mode and
// every name. A target that is no regular file (a device, a pipe) is opened
// without waiting and written as it comes; a regular file gets its new size
// reserved first and loses the earlier file's tail. a_follow is false for a
// path whose links were followed already. O_CREAT, as in the library's own
// open, lets the system refuse another user's file or pipe in a sticky
// folder where its setting says so (fs.protected_regular, protected_fifos).
bool writeOver(HPDF_Doc a_pdf, const std::string& a_path, bool a_follow, SaveFailure& a_failure)
{
    FileDescriptor file(::open(a_path.c_str(),
                               O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (a_follow ? 0 : O_NOFOLLOW),
                               0666));
    if (!file.isOpen()) {
        if (errno == ENXIO)
            return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "opening a pipe with no reader");
        return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "opening");
    }
    struct stat opened;
    if (::fstat(file.get(), &opened) != 0)
        return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "opening");
    if (!S_ISREG(opened.st_mode)) {
        // Once open, a pipe or a terminal is written as any program writes it.
        const int flags = ::fcntl(file.get(), F_GETFL);
        if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "opening");
        return copyStream(a_pdf, file.get(), a_failure) && finish(file, a_failure);
    }
    const off_t size = off_t(HPDF_GetStreamSize(a_pdf));
    if (!reserve(file.get(), size, opened.st_size, a_failure) || !copyStream(a_pdf, file.get(), a_failure))
        return false;
    if (::ftruncate(file.get(), size) != 0)
        return failWith(a_failure, HPDF_FILE_IO_ERROR, "cutting the file to its new length");
    return finish(file, a_failure);
}

// Access lists and other extended attributes belong to the file itself: a
// new file in its place would not carry them, and would lose whom an access
// list lets in. Security labels are left out: the system's policy gives
// every new file one, as it gave the file replaced. a_list lists the names
// (llistxattr or flistxattr).
template <typename List>
bool hasOwnAttributes(List a_list)
{
    const ssize_t size = a_list(nullptr, 0);
    if (size <= 0)
        return false;
    std::vector<char> names(size_t(size) + 1);
    const ssize_t listed = a_list(names.data(), names.size() - 1);
    if (listed < 0)
        return true; // grown meanwhile: there is one
    for (size_t at = 0; at < size_t(listed); at += std::strlen(&names[at]) + 1)
        if (std::strncmp(&names[at], "security.", 9) != 0)
            return true;
    return false;
}

bool hasOwnAttributes(const std::string& a_path)
{
    return hasOwnAttributes([&](char* a_names, size_t a_size) { return ::llistxattr(a_path.c_str(), a_names, a_size); });
}

bool hasOwnAttributes(int a_fd)
{
    return hasOwnAttributes([&](char* a_names, size_t a_size) { return ::flistxattr(a_fd, a_names, a_size); });
}

enum class Renamed { Done, Failed, Refused };

// Writes a new file beside the target and renames it over the target. An
// existing target that the new file cannot take the place of (its group
// cannot be set back, the folder gives new files an access list, no file can
// be made in the folder or the disk has no room for it, the rename is not
// allowed) gives Refused, with no temporary left.
Renamed writeRenaming(HPDF_Doc a_pdf, const Target& a_target, SaveFailure& a_failure)
{
    std::string name = temporaryPattern(a_target.path);
    // A new PDF is made as a plain open makes it; one that replaces a file is
    // private until it has that file's mode.
    FileDescriptor file(makeUnique(name, a_target.exists ? 0600 : 0666));
    if (!file.isOpen()) {
        if (a_target.exists)
            return Renamed::Refused;
        failWith(a_failure, HPDF_FILE_OPEN_ERROR, "making a file in the folder");
        return Renamed::Failed;
    }
    Temporary temporary(name);
    if (a_target.exists) {
        // The folder may give new files another group (a set-group-ID
        // folder) or an access list the replaced file did not have. The
        // group is set back before the mode, as a change of group drops the
        // set-group-ID bit.
        struct stat made;
        if (::fstat(file.get(), &made) != 0 || hasOwnAttributes(file.get()) ||
            (made.st_gid != a_target.info.st_gid && ::fchown(file.get(), uid_t(-1), a_target.info.st_gid) != 0))
            return Renamed::Refused;
        (void)::fchmod(file.get(), a_target.info.st_mode & 07777);
    }
    if (!copyStream(a_pdf, file.get(), a_failure) || !finish(file, a_failure)) {
        // Written over in place, the PDF needs room only beyond the earlier
        // file's size, as the library's own write did.
        const bool noRoom = a_failure.error == ENOSPC || a_failure.error == EDQUOT;
        return a_target.exists && noRoom ? Renamed::Refused : Renamed::Failed;
    }
    if (temporary.placeAt(a_target.path, a_failure))
        return Renamed::Done;
    return a_target.exists ? Renamed::Refused : Renamed::Failed;
}

bool writeReplacing(HPDF_Doc a_pdf, const char* a_path, SaveFailure& a_failure)
{
    Target target;
    if (!findTarget(a_path, target, a_failure))
        return false;
    // A device or a pipe, or what only the system can name (a descriptor in
    // /proc names "pipe:[…]"), is written through the path as given.
    struct stat given;
    if ((target.exists && !S_ISREG(target.info.st_mode)) || (!target.exists && ::stat(a_path, &given) == 0))
        return writeOver(a_pdf, a_path, true, a_failure);
    // A rename needs only the folder: a PDF the user may not write is
    // refused, as a plain open refuses it.
    if (target.exists && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return failWith(a_failure, HPDF_FILE_OPEN_ERROR, "opening");
    // A new file takes the place of the old one only when it can be the same
    // to everyone: the user's own file with one name and no access list. Any
    // other is written over, which keeps its owner, group, other names and
    // attributes.
    if (!target.exists || (target.info.st_nlink == 1 && target.info.st_uid == ::geteuid() &&
                           !hasOwnAttributes(target.path))) {
        switch (writeRenaming(a_pdf, target, a_failure)) {
        case Renamed::Done:
            return true;
        case Renamed::Failed:
            return false;
        case Renamed::Refused:
            break;
        }
    }
    return writeOver(a_pdf, target.path, false, a_failure);
}

} // namespace

HPDF_STATUS saveDocumentFile(HPDF_Doc a_pdf, const char* a_path, std::string& a_reason)
{
    a_reason.clear();
    // Whole in memory first: a document the library cannot finish (a picture
    // it cannot read) never touches the file.
    const HPDF_STATUS status = HPDF_SaveToStream(a_pdf);
    if (status != HPDF_OK)
        return status;
    SaveFailure failure;
    if (writeReplacing(a_pdf, a_path, failure))
        return HPDF_OK;
    a_reason = std::string(failure.step) + ": " +
               (failure.error ? std::strerror(failure.error) : "incomplete document");
    YQ_LOG_ERROR("error:   the PDF could not be saved to %s (%s)", a_path, a_reason.c_str());
    return failure.status;
}
