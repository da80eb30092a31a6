#include "FileSave.h"

#include "FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

SaveSeams g_saveSeams = {::fallocate, nullptr};

std::string SaveFailure::reason() const
{
    return std::string(step) + ": " + (error ? std::strerror(error) : "incomplete document");
}

void keepRunningAtFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool writeAllTo(int a_fd, const void* a_data, size_t a_size)
{
    const char* data = static_cast<const char*>(a_data);
    while (a_size > 0) {
        const ssize_t written = ::write(a_fd, data, a_size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor someone else made non-blocking: wait for room
            // rather than lose the rest.
            pollfd room = {a_fd, POLLOUT, 0};
            if (::poll(&room, 1, -1) < 0 && errno != EINTR)
                return false;
            continue;
        }
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        a_size -= size_t(written);
    }
    return true;
}

namespace {

// Records the step and its errno; always false.
bool failWith(SaveFailure& a_failure, const char* a_step, bool a_opening = false)
{
    a_failure.error = errno;
    a_failure.step = a_step;
    a_failure.opening = a_opening;
    return false;
}

bool failWith(SaveFailure& a_failure, int a_error, const char* a_step, bool a_opening)
{
    errno = a_error;
    return failWith(a_failure, a_step, a_opening);
}

// Flushes and closes a file just written: either failing means it may not
// hold what was written. A device that cannot be synced (EINVAL) is no failure.
bool finish(FileDescriptor& a_file, SaveFailure& a_failure)
{
    if (::fsync(a_file.get()) != 0 && errno != EINVAL)
        return failWith(a_failure, "flushing");
    if (!a_file.close())
        return failWith(a_failure, "closing");
    return true;
}

// The walk along a path ends at a name in an opened folder.
struct Walk {
    FileDescriptor folder{-1};
    std::string name;
    bool exists = false;
    // Opened through a link of the system (/proc/<pid>/fd of another
    // process), which only the system can follow.
    bool follow = false;
    int ownDescriptor = -1; // the name leads to this descriptor of the program's own
};

// The system's rule for links in shared folders, applied whatever its own
// setting: in a sticky folder anyone may write, only a link of the user or
// of the folder's owner is followed. Anyone could plant a link there that
// names a file of the user.
bool mayFollow(int a_folder, const struct stat& a_link)
{
    if (a_link.st_uid == ::geteuid())
        return true;
    struct stat folder;
    if (::fstat(a_folder, &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || folder.st_uid == a_link.st_uid;
}

bool onProc(int a_fd)
{
    struct statfs system;
    return ::fstatfs(a_fd, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The descriptor that a_name names when a_folder is the program's own
// descriptor folder (/proc/self/fd, /proc/thread-self/fd), else -1.
int ownDescriptor(int a_folder, const std::string& a_name)
{
    if (a_name.empty() || a_name.size() > 9 ||
        !std::all_of(a_name.begin(), a_name.end(), [](char a_c) { return a_c >= '0' && a_c <= '9'; }))
        return -1;
    struct stat folder;
    if (::fstat(a_folder, &folder) != 0)
        return -1;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat info;
        if (::stat(own, &info) == 0 && info.st_dev == folder.st_dev && info.st_ino == folder.st_ino) {
            const int fd = std::atoi(a_name.c_str());
            return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
        }
    }
    return -1;
}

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

int openFolder(const char* a_path)
{
    return ::open(a_path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Walks the path one name at a time as the system's open does, each name
// opened without following it (O_PATH | O_NOFOLLOW) relative to the folder
// opened before, so that what is checked is what is used. Links are
// followed under the rule above; a loop ends after as many links as the
// system follows. A link stays: the walk ends at the file it names.
bool walkTo(const char* a_path, Walk& a_walk, SaveFailure& a_failure)
{
    const int kMaxLinks = 40;
    const std::string given = a_path;
    if (given.empty())
        return failWith(a_failure, ENOENT, "opening", true);
    // A name with a slash at its end must be a folder, as for the system.
    const bool folderOnly = given.back() == '/';
    std::vector<std::string> names; // still to walk, the next last
    pushNames(given, names);
    FileDescriptor at(openFolder(given[0] == '/' ? "/" : "."));
    if (!at.isOpen())
        return failWith(a_failure, "opening", true);
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.back();
        names.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            FileDescriptor up(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up.isOpen())
                return failWith(a_failure, "opening", true);
            at.swap(up);
            continue;
        }
        FileDescriptor entry(::openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.isOpen()) {
            if (errno == ENOENT && !names.empty())
                return failWith(a_failure, "making a file in the folder", true);
            if (errno != ENOENT)
                return failWith(a_failure, "opening", true);
            if (folderOnly)
                return failWith(a_failure, EISDIR, "opening", true);
            a_walk.folder.swap(at);
            a_walk.name = name;
            return true; // a file to make
        }
        struct stat info;
        if (::fstat(entry.get(), &info) != 0)
            return failWith(a_failure, "opening", true);
        if (S_ISLNK(info.st_mode)) {
            if (names.empty() && (a_walk.ownDescriptor = ownDescriptor(at.get(), name)) >= 0)
                return true;
            if (++links > kMaxLinks)
                return failWith(a_failure, ELOOP, "following the links", true);
            if (!mayFollow(at.get(), info))
                return failWith(a_failure, EACCES, "following a link of another user in a shared folder", true);
            std::vector<char> target(size_t(PATH_MAX) + 1);
            const ssize_t length = ::readlinkat(entry.get(), "", target.data(), target.size() - 1);
            if (length <= 0)
                return failWith(a_failure, "reading the link", true);
            const std::string next(target.data(), size_t(length));
            if (next[0] == '/') {
                FileDescriptor root(openFolder("/"));
                if (!root.isOpen())
                    return failWith(a_failure, "opening", true);
                at.swap(root);
            } else if (onProc(at.get()) && next.find('/') == std::string::npos &&
                       ::faccessat(at.get(), next.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
                // A descriptor of another process names "pipe:[…]" and the
                // like: only the system can follow it.
                if (!names.empty())
                    return failWith(a_failure, ENOTDIR, "opening", true);
                a_walk.folder.swap(at);
                a_walk.name = name;
                a_walk.exists = true;
                a_walk.follow = true;
                return true;
            }
            pushNames(next, names);
            continue;
        }
        if (S_ISDIR(info.st_mode) && !names.empty()) {
            at.swap(entry);
            continue;
        }
        // What is not a folder has no names below it, not even "." or "..".
        if (!names.empty() || (folderOnly && !S_ISDIR(info.st_mode)))
            return failWith(a_failure, ENOTDIR, "opening", true);
        a_walk.folder.swap(at);
        a_walk.name = name;
        a_walk.exists = true;
        return true;
    }
    // The path ends with "." or "..": a folder.
    return failWith(a_failure, EISDIR, "opening", true);
}

// A unique name beside the target, so that the rename stays on one file system.
std::string temporaryPattern(const std::string& a_name)
{
    if (a_name.size() + 7 <= NAME_MAX)
        return a_name + ".XXXXXX";
    return ".save-XXXXXX";
}

// Makes a file of a name no file in the folder has, the pattern's last six
// letters chosen anew. The system gives it a_mode as it gives any file made
// there: under the umask, or under the folder's default access list.
int makeUnique(int a_folder, std::string& a_pattern, mode_t a_mode)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = a_pattern.size() - 6; i < a_pattern.size(); ++i)
            a_pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::openat(a_folder, a_pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, a_mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The unfinished file beside the target, removed unless renamed into place.
class Temporary {
public:
    Temporary(int a_folder, std::string a_name) : m_folder(a_folder), m_name(std::move(a_name)) {}
    ~Temporary()
    {
        if (!m_placed)
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool placeAt(const std::string& a_target, SaveFailure& a_failure)
    {
        // The rename replaces the name itself: a link put there meanwhile
        // is replaced, never followed.
        if (::renameat(m_folder, m_name.c_str(), m_folder, a_target.c_str()) != 0)
            return failWith(a_failure, "renaming");
        m_placed = true;
        return true;
    }

private:
    int m_folder;
    std::string m_name;
    bool m_placed = false;
};

// Reserves the new size before the first byte changes, so that a full disk
// or a file size limit refuses the save while the earlier file is whole.
// Where the file system cannot reserve, the growth is written as zeros,
// which leaves the earlier bytes as they are.
bool reserve(int a_fd, off_t a_size, off_t a_earlierSize, SaveFailure& a_failure)
{
    if (a_size <= 0)
        return true;
    int error = 0;
    while (g_saveSeams.allocate(a_fd, 0, 0, a_size) != 0) {
        error = errno;
        if (error != EINTR)
            break;
        error = 0;
    }
    if (error == EOPNOTSUPP || error == ENOSYS) {
        error = 0;
        static const char kZeros[1 << 16] = {};
        for (off_t at = a_earlierSize; at < a_size && !error;) {
            const size_t length = size_t(std::min<off_t>(a_size - at, off_t(sizeof kZeros)));
            const ssize_t written = ::pwrite(a_fd, kZeros, length, at);
            if (written > 0)
                at += written;
            else if (written == 0)
                error = EIO;
            else if (errno != EINTR)
                error = errno;
        }
    }
    if (error == 0)
        return true;
    // A reservation that stopped part-way may have made the file longer; the
    // bytes it held are untouched.
    struct stat now;
    if (::fstat(a_fd, &now) == 0 && now.st_size > a_earlierSize)
        (void)::ftruncate(a_fd, a_earlierSize);
    return failWith(a_failure, error, "reserving space for the file", false);
}

// Once open, a pipe or a terminal is written as any program writes it.
bool writeStream(FileDescriptor& a_file, SaveContent& a_content, SaveFailure& a_failure)
{
    off_t size = 0;
    if (!a_content.size(size, a_failure))
        return false;
    const int flags = ::fcntl(a_file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(a_file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failWith(a_failure, "opening", true);
    return a_content.writeTo(a_file.get(), a_failure) && finish(a_file, a_failure);
}

// Writes over the opened regular file in place, so that it keeps its owner,
// group, mode and every name: its new size reserved first, the earlier
// file's tail cut off last.
bool writeOver(FileDescriptor& a_file, const struct stat& a_opened, SaveContent& a_content,
               SaveFailure& a_failure)
{
    off_t size = 0;
    if (!a_content.size(size, a_failure) || !reserve(a_file.get(), size, a_opened.st_size, a_failure) ||
        !a_content.writeTo(a_file.get(), a_failure))
        return false;
    if (::ftruncate(a_file.get(), size) != 0)
        return failWith(a_failure, "cutting the file to its new length");
    return finish(a_file, a_failure);
}

// Access lists and other extended attributes belong to the file itself: a
// new file in its place would not carry them, and would lose whom an access
// list lets in. Security labels are left out: the system's policy gives
// every new file one, as it gave the file replaced.
bool hasOwnAttributes(int a_fd)
{
    const ssize_t size = ::flistxattr(a_fd, nullptr, 0);
    if (size <= 0)
        return false;
    std::vector<char> names(size_t(size) + 1);
    const ssize_t listed = ::flistxattr(a_fd, names.data(), names.size() - 1);
    if (listed < 0)
        return true; // grown meanwhile: there is one
    for (size_t at = 0; at < size_t(listed); at += std::strlen(&names[at]) + 1)
        if (std::strncmp(&names[at], "security.", 9) != 0)
            return true;
    return false;
}

enum class Renamed { Done, Failed, Refused };

// Writes a new file beside the target and renames it over the target. An
// existing target (a_replaced) that the new file cannot take the place of
// (its group cannot be set back, the folder gives new files an access list,
// no file can be made in the folder or the disk has no room for it, the
// rename is not allowed) gives Refused, with no temporary left.
Renamed writeRenaming(const Walk& a_walk, const struct stat* a_replaced, SaveContent& a_content,
                      SaveFailure& a_failure)
{
    std::string name = temporaryPattern(a_walk.name);
    // A new file is made as a plain open makes it; one that replaces a file
    // is private until it has that file's mode.
    FileDescriptor file(makeUnique(a_walk.folder.get(), name, a_replaced ? 0600 : 0666));
    if (!file.isOpen()) {
        if (a_replaced)
            return Renamed::Refused;
        failWith(a_failure, "making a file in the folder", true);
        return Renamed::Failed;
    }
    Temporary temporary(a_walk.folder.get(), name);
    if (a_replaced) {
        // The folder may give new files another group (a set-group-ID
        // folder) or an access list the replaced file did not have. The
        // group is set back before the mode, as a change of group drops the
        // set-group-ID bit.
        struct stat made;
        if (::fstat(file.get(), &made) != 0 || hasOwnAttributes(file.get()) ||
            (made.st_gid != a_replaced->st_gid && ::fchown(file.get(), uid_t(-1), a_replaced->st_gid) != 0))
            return Renamed::Refused;
        (void)::fchmod(file.get(), a_replaced->st_mode & 07777);
    }
    if (!a_content.writeTo(file.get(), a_failure) || !finish(file, a_failure)) {
        // Written over in place, the file needs room only beyond the
        // earlier file's size.
        const bool noRoom = a_failure.error == ENOSPC || a_failure.error == EDQUOT;
        return a_replaced && noRoom ? Renamed::Refused : Renamed::Failed;
    }
    if (temporary.placeAt(a_walk.name, a_failure))
        return Renamed::Done;
    return a_replaced ? Renamed::Refused : Renamed::Failed;
}

// A name that leads to one of the program's own descriptors (/dev/stdout
// into a file the shell opened for appending, say) is written through it,
// at its position: a rename would replace the file and lose what it held.
bool writeThrough(int a_fd, SaveContent& a_content, SaveFailure& a_failure)
{
    off_t size = 0;
    if (!a_content.size(size, a_failure))
        return false;
    FileDescriptor file(::fcntl(a_fd, F_DUPFD_CLOEXEC, 0));
    if (!file.isOpen())
        return failWith(a_failure, "opening", true);
    return a_content.writeTo(file.get(), a_failure) && finish(file, a_failure);
}

} // namespace

bool writeReplacing(const char* a_path, SaveContent& a_content, SaveFailure& a_failure)
{
    Walk walk;
    if (!walkTo(a_path ? a_path : "", walk, a_failure))
        return false;
    if (walk.ownDescriptor >= 0)
        return writeThrough(walk.ownDescriptor, a_content, a_failure);
    if (g_saveSeams.beforeOpening)
        g_saveSeams.beforeOpening(walk.folder.get(), walk.name.c_str());
    if (!walk.exists) {
        // A name put there meanwhile is replaced by the rename, not followed.
        return writeRenaming(walk, nullptr, a_content, a_failure) == Renamed::Done;
    }
    // Decided on the file opened: a link put in its place meanwhile is
    // refused (O_NOFOLLOW), and O_CREAT, as in a plain open, lets the system
    // refuse another user's file or pipe in a sticky folder where its
    // setting says so (fs.protected_regular, protected_fifos). A pipe is
    // opened without waiting for a reader.
    FileDescriptor file(::openat(walk.folder.get(), walk.name.c_str(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                     (walk.follow ? 0 : O_CREAT | O_NOFOLLOW),
                                 0666));
    if (!file.isOpen()) {
        if (errno == ENXIO)
            return failWith(a_failure, "opening a pipe with no reader", true);
        return failWith(a_failure, "opening", true);
    }
    struct stat opened;
    if (::fstat(file.get(), &opened) != 0)
        return failWith(a_failure, "opening", true);
    if (!S_ISREG(opened.st_mode))
        return writeStream(file, a_content, a_failure);
    // A new file takes the place of the old one only when it can be the same
    // to everyone: the user's own file with one name and no access list. Any
    // other is written over, which keeps its owner, group, other names and
    // attributes.
    if (!walk.follow && opened.st_nlink == 1 && opened.st_uid == ::geteuid() && !hasOwnAttributes(file.get())) {
        switch (writeRenaming(walk, &opened, a_content, a_failure)) {
        case Renamed::Done:
            return true;
        case Renamed::Failed:
            return false;
        case Renamed::Refused:
            break;
        }
    }
    return writeOver(file, opened, a_content, a_failure);
}

namespace {

class BytesContent : public SaveContent {
public:
    BytesContent(const char* a_data, size_t a_size) : m_data(a_data), m_size(a_size) {}
    bool size(off_t& a_size, SaveFailure&) override
    {
        a_size = off_t(m_size);
        return true;
    }
    bool writeTo(int a_fd, SaveFailure& a_failure) override
    {
        return writeAllTo(a_fd, m_data, m_size) || failWith(a_failure, "writing");
    }

private:
    const char* m_data;
    size_t m_size;
};

} // namespace

bool writeReplacing(const char* a_path, const char* a_data, size_t a_size, SaveFailure& a_failure)
{
    BytesContent content(a_data, a_size);
    return writeReplacing(a_path, content, a_failure);
}
