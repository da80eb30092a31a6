#include "DocOutput.h"
#include "DocStyle.h"
#include "DocTemplate.h"
#include "FileSave.h"
#include "FileSizeLimit.h"
#include "MdiChild.h"
#include "OtherUser.h"
#include "PdfProbe.h"
#include "ReadOnlyFolder.h"
#include "ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A device holding one page with a_lines lines of text.
std::unique_ptr<DocOutputDevice> pdfDocument(int a_lines, const char* a_word)
{
    auto device = std::make_unique<DocOutputDevice>();
    auto page = device->newPage();
    for (int i = 0; i < a_lines; ++i)
        page->drawText(40, 40 + 14 * i, (std::string(a_word) + " line " + std::to_string(i)).c_str());
    return device;
}

class PdfSave : public ::testing::Test {
protected:
    QString path(const char* a_name) const { return m_dir.filePath(QString::fromUtf8(a_name)); }
    QByteArray bytes(const QString& a_path) const
    {
        QFile file(a_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // False when the file cannot be made or written whole.
    static bool write(const QString& a_path, const QByteArray& a_bytes)
    {
        QFile file(a_path);
        return file.open(QIODevice::WriteOnly) && file.write(a_bytes) == a_bytes.size();
    }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    static std::unique_ptr<DocOutputDevice> document(int a_lines, const char* a_word)
    {
        return pdfDocument(a_lines, a_word);
    }
    static HPDF_UINT32 savedSize(DocOutputDevice& a_device)
    {
        std::vector<char> buffer(1 << 22);
        HPDF_UINT32 length = HPDF_UINT32(buffer.size());
        EXPECT_EQ(a_device.finalize(buffer.data(), &length), HPDF_OK);
        return length;
    }
    static mode_t modeOf(const QString& a_path)
    {
        struct stat info {};
        stat(QFile::encodeName(a_path).constData(), &info);
        return info.st_mode & 07777;
    }
    static HPDF_STATUS save(DocOutputDevice& a_device, const QString& a_path)
    {
        return a_device.finalize(QFile::encodeName(a_path).constData());
    }

    QTemporaryDir m_dir;
};

TEST_F(PdfSave, AFailedSaveLeavesTheEarlierPdfByteForByte)
{
    const QString target = path("report.pdf");
    ASSERT_EQ(save(*document(1, "earlier"), target), HPDF_OK);
    const QByteArray earlier = bytes(target);
    ASSERT_FALSE(earlier.isEmpty());

    auto later = document(40, "later");
    const HPDF_UINT32 size = savedSize(*later);
    HPDF_STATUS status = HPDF_OK;
    {
        FileSizeLimit full(size / 2); // the write stops half-way, as on a full disk
        status = save(*later, target);
    }
    EXPECT_NE(status, HPDF_OK);
    EXPECT_TRUE(bytes(target) == earlier) << "the earlier PDF became " << bytes(target).size() << " bytes";
    EXPECT_EQ(entries(), QStringList{"report.pdf"}) << "no temporary is left behind";

    // The document itself is fine: once there is room it saves.
    ASSERT_EQ(save(*later, target), HPDF_OK);
    EXPECT_EQ(qpdfCheck(target), "");
    EXPECT_EQ(entries(), QStringList{"report.pdf"});
}

TEST_F(PdfSave, ASaveThatCannotStartLeavesNothingBehind)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.pdf"));
    auto device = document(1, "text");
    for (const QString& target : {path("folder.pdf"), path("missing/out.pdf")}) {
        EXPECT_NE(save(*device, target), HPDF_OK) << target.toStdString();
        EXPECT_EQ(entries(), QStringList{"folder.pdf"}) << target.toStdString();
        EXPECT_TRUE(QFileInfo(path("folder.pdf")).isDir());
    }
}

// A new PDF gets the mode any new file gets, not the temporary's private
// one; a replaced PDF keeps its mode, the preview's private file too.
TEST_F(PdfSave, TheSavedFileHasTheModeOfTheFileItReplaces)
{
    struct Mask {
        mode_t old = umask(027);
        ~Mask() { umask(old); }
    } mask;
    const struct {
        const char* name;
        int earlierMode; // -1: no earlier file
        mode_t expected;
    } cases[] = {
        {"new.pdf", -1, 0640},
        {"shared.pdf", 0664, 0664},
        {"preview.pdf", 0600, 0600},
    };
    auto device = document(1, "text");
    for (const auto& c : cases) {
        const QString target = path(c.name);
        if (c.earlierMode >= 0) {
            ASSERT_TRUE(write(target, QByteArray()));
            ASSERT_EQ(chmod(QFile::encodeName(target).constData(), mode_t(c.earlierMode)), 0);
        }
        EXPECT_EQ(save(*device, target), HPDF_OK) << c.name;
        EXPECT_EQ(modeOf(target), c.expected) << c.name;
        EXPECT_TRUE(bytes(target).startsWith("%PDF-")) << c.name;
    }
}

TEST_F(PdfSave, ALinkAtThePathStaysALinkToTheNewPdf)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    ASSERT_TRUE(write(path("real/out.pdf"), "earlier"));
    ASSERT_EQ(symlink("real/out.pdf", QFile::encodeName(path("link.pdf")).constData()), 0);

    ASSERT_EQ(save(*document(1, "text"), path("link.pdf")), HPDF_OK);
    EXPECT_TRUE(QFileInfo(path("link.pdf")).isSymLink());
    EXPECT_TRUE(bytes(path("real/out.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

TEST_F(PdfSave, AWritablePdfInAFolderThatTakesNoNewFilesIsWrittenOverInPlace)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked"));
    const QString target = path("locked/out.pdf");
    ASSERT_EQ(save(*document(1, "earlier"), target), HPDF_OK);
    auto later = document(3, "later");
    HPDF_STATUS status = HPDF_INVALID_DOCUMENT;
    {
        ReadOnlyFolder locked(target.toStdString());
        if (!locked.unavailable().empty())
            GTEST_SKIP() << locked.unavailable();
        status = save(*later, target);
    }
    EXPECT_EQ(status, HPDF_OK);
    EXPECT_TRUE(runTool("pdftotext", {target, "-"}).contains("later line 2"));
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

TEST_F(PdfSave, ALinkToAFileNotMadeYetMakesItAndStaysALink)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    ASSERT_EQ(symlink("real/out.pdf", QFile::encodeName(path("link.pdf")).constData()), 0);

    ASSERT_EQ(save(*document(1, "text"), path("link.pdf")), HPDF_OK);
    EXPECT_TRUE(QFileInfo(path("link.pdf")).isSymLink());
    EXPECT_TRUE(bytes(path("real/out.pdf")).startsWith("%PDF-"));
}

// Links are followed name by name: ".." after a folder link leads out of the
// folder it names, as the system's open takes it, not out of the link's.
TEST_F(PdfSave, APathThroughFolderLinksReachesTheFileTheSystemWouldOpen)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("real/sub"));
    ASSERT_TRUE(write(path("real/out.pdf"), "earlier"));
    ASSERT_EQ(symlink("real/sub", QFile::encodeName(path("via")).constData()), 0);
    ASSERT_EQ(symlink("../out.pdf", QFile::encodeName(path("real/sub/up.pdf")).constData()), 0);

    auto device = document(1, "text");
    for (const char* given : {"via/../out.pdf", "via/up.pdf", "./via/./up.pdf"}) {
        ASSERT_TRUE(QFile::resize(path("real/out.pdf"), 0));
        EXPECT_EQ(save(*device, path(given)), HPDF_OK) << given;
        EXPECT_TRUE(bytes(path("real/out.pdf")).startsWith("%PDF-")) << given;
        EXPECT_TRUE(QFileInfo(path("real/sub/up.pdf")).isSymLink());
        EXPECT_EQ(entries(), (QStringList{"real", "via"})) << given;
        EXPECT_EQ(QDir(path("real")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{"out.pdf", "sub"}))
            << given;
    }
}

// The folder takes new files, so only the file's own protection can refuse
// the save. Root writes any file: under root the save runs as an
// unprivileged user who owns the folder and the file.
TEST_F(PdfSave, APdfTheUserMayNotWriteIsRefusedAndKept)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("mine"));
    const QString target = path("mine/out.pdf");
    ASSERT_TRUE(write(target, "earlier"));
    const QByteArray folder = QFile::encodeName(path("mine"));
    const QByteArray file = QFile::encodeName(target);
    ASSERT_EQ(chmod(file.constData(), 0444), 0);
    auto later = document(1, "later");

    // The other user must reach the folder through the test's own.
    const QByteArray parent = QFile::encodeName(m_dir.path());
    ASSERT_EQ(chmod(parent.constData(), 0711), 0);
    OtherUser user({folder.toStdString(), file.toStdString()});
    if (!user.unavailable().empty())
        GTEST_SKIP() << user.unavailable();
    if (faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "this user may write any file";

    EXPECT_NE(save(*later, target), HPDF_OK);
    EXPECT_EQ(bytes(target), QByteArray("earlier"));
    EXPECT_EQ(modeOf(target), mode_t(0444));
    EXPECT_EQ(QDir(path("mine")).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

// Only in a forked child: gives it mounts of its own, through a namespace of
// its own user (itself as root there) where it is not root.
bool ownMountView()
{
    if (unshare(CLONE_NEWNS) == 0)
        return true;
    const auto put = [](const char* a_file, const std::string& a_text) {
        std::ofstream file(a_file);
        return bool(file << a_text << std::flush);
    };
    const std::string users = "0 " + std::to_string(getuid()) + " 1";
    const std::string groups = "0 " + std::to_string(getgid()) + " 1";
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny") &&
           put("/proc/self/uid_map", users) && put("/proc/self/gid_map", groups);
}

// A PDF renamed into place goes into its new file as the library makes it,
// so the save holds no second copy of it in memory; one written over in
// place must know its size first and is built whole.
TEST_F(PdfSave, APdfRenamedIntoPlaceIsWrittenAsItIsMadeAndOneWrittenOverIsBuiltFirst)
{
    const struct {
        const char* name;
        bool secondName; // an earlier file with a second name: written over in place
        bool builtFirst;
    } cases[] = {
        {"a new PDF", false, false},
        {"the user's own PDF with one name", false, false},
        {"a PDF with a second name", true, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(("out" + std::to_string(row++) + ".pdf").c_str());
        if (row > 1) {
            ASSERT_TRUE(write(target, "earlier"));
        }
        if (c.secondName) {
            ASSERT_EQ(link(QFile::encodeName(target).constData(), QFile::encodeName(target + ".2").constData()), 0);
        }
        auto device = document(20, "text");
        ASSERT_EQ(save(*device, target), HPDF_OK) << device->saveFailure();
        const QByteArray saved = bytes(target);
        EXPECT_TRUE(saved.startsWith("%PDF-") && saved.trimmed().endsWith("%%EOF"));
        EXPECT_EQ(qpdfCheck(target), "");
        EXPECT_EQ(HPDF_GetStreamSize(device->doc()), c.builtFirst ? HPDF_UINT32(saved.size()) : 0u);
    }
}

// ext2 cannot reserve space (fallocate gives EOPNOTSUPP): a PDF with a
// second name is still written over in place, its growth written first, and
// a save stopped by the file size limit leaves the earlier PDF whole. The
// file system is a loop-mounted image in a child's own view of the mounts.
TEST_F(PdfSave, AFileSystemThatCannotReserveSpaceStillTakesAnInPlaceSave)
{
    auto earlierDevice = document(1, "earlier");
    auto later = document(60, "later");
    const HPDF_UINT32 size = savedSize(*later);
    const std::string image = QFile::encodeName(path("ext2.img")).toStdString();
    const std::string folder = QFile::encodeName(path("ext2")).toStdString();
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Loop devices need the real root.
        const std::string make = "truncate -s 4M '" + image + "' && mkfs.ext2 -q -F '" + image + "' >/dev/null 2>&1";
        const std::string mountIt = "mount -o loop -t ext2 '" + image + "' '" + folder + "' >/dev/null 2>&1";
        if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || std::system(make.c_str()) != 0 ||
            std::system(mountIt.c_str()) != 0)
            _exit(2);
        const std::string target = folder + "/report.pdf";
        const std::string second = folder + "/second-name.pdf";
        if (earlierDevice->finalize(target.c_str()) != HPDF_OK || link(target.c_str(), second.c_str()) != 0)
            _exit(3);
        const QByteArray earlier = bytes(QString::fromStdString(target));
        {
            // The scene must be one where space cannot be reserved.
            const int probe = open((folder + "/probe").c_str(), O_WRONLY | O_CREAT, 0644);
            const bool reserves = fallocate(probe, 0, 0, 4096) == 0 || errno != EOPNOTSUPP;
            close(probe);
            unlink((folder + "/probe").c_str());
            if (reserves)
                _exit(6);
        }
        keepRunningAtFileSizeLimit();
        const rlimit limit{rlim_t(earlier.size() + size) / 2, RLIM_INFINITY};
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        setrlimit(RLIMIT_FSIZE, &limit);
        const HPDF_STATUS stopped = later->finalize(target.c_str());
        setrlimit(RLIMIT_FSIZE, &saved);
        if (stopped == HPDF_OK || later->saveFailure() != std::string("reserving space for the file: ") +
                                                              std::strerror(EFBIG))
            _exit(7);
        if (bytes(QString::fromStdString(target)) != earlier)
            _exit(4);
        if (later->finalize(target.c_str()) != HPDF_OK)
            _exit(1);
        const QByteArray saved2 = bytes(QString::fromStdString(second));
        _exit(saved2.size() == int(size) && saved2.startsWith("%PDF-") && saved2.trimmed().endsWith("%%EOF") &&
                      QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden) ==
                          (QStringList{"report.pdf", "second-name.pdf"})
                  ? 0
                  : 5);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no ext2 image can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: refused; 3: no scene; 4: the earlier PDF damaged by the stopped save; "
                                         "5: not the later PDF, or a stray file; 6: ext2 reserved space; 7: the "
                                         "stopped save was not refused for its reservation";
}

// The file opened is the one the walk decided on. A link swapped in between
// the walk and the open, as another user of a shared folder may do at any
// moment, is never followed: the saver's own file stays as it was.
std::string s_swappedLinkTarget;

TEST_F(PdfSave, ALinkSwappedInBetweenTheWalkAndTheOpenIsNeverFollowed)
{
    const struct {
        const char* name;
        bool earlierFile;   // the path held a file when walked; else it was free
        const char* reason; // nullptr: saved
    } cases[] = {
        {"a file replaced by a link", true, "opening: Too many levels of symbolic links"},
        {"a link put where a new file is made", false, nullptr},
    };
    auto later = document(3, "later");
    ASSERT_TRUE(write(path("profile"), "the saver's profile\n"));
    s_swappedLinkTarget = QFile::encodeName(path("profile")).toStdString();
    g_saveSeams.beforeOpening = [](int a_folder, const char* a_name) {
        unlinkat(a_folder, a_name, 0);
        EXPECT_EQ(symlinkat(s_swappedLinkTarget.c_str(), a_folder, a_name), 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path("report.pdf");
        QFile::remove(target);
        if (c.earlierFile) {
            ASSERT_TRUE(write(target, "earlier"));
        }
        const HPDF_STATUS status = save(*later, target);
        if (c.reason) {
            EXPECT_NE(status, HPDF_OK);
            EXPECT_EQ(later->saveFailure(), c.reason);
            EXPECT_TRUE(QFileInfo(target).isSymLink());
        } else {
            EXPECT_EQ(status, HPDF_OK) << later->saveFailure();
            // The rename replaced the link itself.
            EXPECT_FALSE(QFileInfo(target).isSymLink());
            EXPECT_TRUE(bytes(target).startsWith("%PDF-"));
        }
        EXPECT_TRUE(bytes(path("profile")) == "the saver's profile\n") << "the link was followed";
        EXPECT_EQ(entries(), (QStringList{"profile", "report.pdf"}));
    }
    g_saveSeams.beforeOpening = nullptr;
}

// What a save in a child process wrote and told.
struct ChildSave {
    int exitCode = -1; // 0 saved, 1 refused, other: the child could not run the save
    QByteArray out;
    QByteArray err;
};

// Where the child's standard output goes.
enum class Output {
    Pipe,                 // read as it comes
    SlowSmallPipe,        // a pipe of one page, read a little at a time
    SlowNonBlockingPipe,  // the same, left non-blocking by whoever started the program
    AppendedFile,         // the file named, opened for appending as ">>" does
};

// A save of one kind of file, to the path given; false when it was refused.
using SaveFunction = std::function<bool(const std::string& a_path)>;

// Saves in a forked child, with standard output and error caught, so that the
// child can become another user, be given a file size limit or write to
// /dev/stdout without touching this process. The child starts with SIGXFSZ
// at its default and sets up as the programs do at start.
ChildSave saveInChild(const SaveFunction& a_save, const std::string& a_target, bool a_asOther,
                      const std::vector<gid_t>& a_groups, rlim_t a_sizeLimit, bool a_cannotReserve = false,
                      Output a_output = Output::Pipe, const std::string& a_appendTo = std::string())
{
    ChildSave result;
    int out[2], err[2];
    if (pipe(out) != 0)
        return result;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    const bool slow = a_output == Output::SlowSmallPipe || a_output == Output::SlowNonBlockingPipe;
    if (slow && fcntl(out[1], F_SETPIPE_SZ, 4096) < 0)
        return result;
    std::fflush(nullptr); // the child must not write this process's buffered output again
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        if (a_output == Output::SlowNonBlockingPipe &&
            fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK) != 0)
            _exit(3);
        if (a_output == Output::AppendedFile) {
            const int log = open(a_appendTo.c_str(), O_WRONLY | O_APPEND);
            if (log < 0 || dup2(log, STDOUT_FILENO) < 0)
                _exit(3);
            close(log);
        }
        signal(SIGXFSZ, SIG_DFL);
        keepRunningAtFileSizeLimit();
        if (a_cannotReserve)
            g_saveSeams.allocate = [](int, int, off_t, off_t) {
                errno = EOPNOTSUPP;
                return -1;
            };
        if (a_sizeLimit) {
            const rlimit limit{a_sizeLimit, a_sizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(3);
        }
        if (a_asOther && !OtherUser::becomeInChild(a_groups))
            _exit(4);
        const bool saved = a_save(a_target);
        std::fflush(nullptr);
        _exit(saved ? 0 : 1);
    }
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&result.out, &result.err};
    for (int open = 2; child > 0 && open > 0;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[65536];
            // A slow reader takes little at a time and lets the writer fill the pipe meanwhile.
            const size_t wanted = slow && i == 0 ? 512 : sizeof buffer;
            if (slow && i == 0)
                sched_yield();
            const ssize_t got = read(fds[i].fd, buffer, wanted);
            if (got > 0) {
                sinks[i]->append(buffer, int(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// The kinds of file the program saves, each as a save of earlier or later
// content, the later longer.
struct Kind {
    const char* name;
    std::function<SaveFunction(bool a_later)> make;
};

const Kind kKinds[] = {
    {"document",
     [](bool a_later) -> SaveFunction {
         auto child = std::make_shared<MdiChild>();
         child->setPlainText(a_later ? QString(QStringLiteral("later words, caf\u00e9\n")).repeated(2000)
                                     : QStringLiteral("earlier words\n"));
         return [child](const std::string& a_path) {
             ScriptedPrompts prompts;
             const bool saved = child->saveFile(QFile::decodeName(a_path.c_str()));
             for (const QString& notice : prompts.notices)
                 std::fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
             return saved;
         };
     }},
    {"style",
     [](bool a_later) -> SaveFunction {
         auto style = std::make_shared<DocStyle>();
         style->setName(a_later ? std::string(20000, 'L') : "Earlier");
         return [style](const std::string& a_path) { return style->writeStyleFile(a_path); };
     }},
    {"template",
     [](bool a_later) -> SaveFunction {
         auto pageTemplate = std::make_shared<DocTemplate>();
         pageTemplate->AddItem(DocItemType::Label);
         DocTemplateItem label = pageTemplate->Items().back();
         label.text = a_later ? std::string(20000, 'l') : "earlier";
         pageTemplate->UpdateItem(int(pageTemplate->Items().size()) - 1, label);
         return [pageTemplate](const std::string& a_path) { return pageTemplate->WriteTemplateFile(a_path.c_str()); };
     }},
    {"PDF",
     [](bool a_later) -> SaveFunction {
         std::shared_ptr<DocOutputDevice> device = pdfDocument(a_later ? 60 : 1, a_later ? "later" : "earlier");
         return [device](const std::string& a_path) { return device->finalize(a_path.c_str()) == HPDF_OK; };
     }},
};
const unsigned kAllKinds = 0xF;
const unsigned kPdfOnly = 0x8;

// Written over in place, a file needs no more room than the earlier one
// took; one that does not fit at all is refused with the system's reason.
// The full disk is a small file system, filled up, in a child's own view of
// the mounts.
TEST_F(PdfSave, AFullDiskTakesAFileThatFitsInThePlaceOfTheEarlierAndSaysSo)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const SaveFunction later = kind.make(true);
        const QString measured = path("measured");
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(later(QFile::encodeName(measured).toStdString()));
        ::testing::internal::GetCapturedStdout();
        const int size = int(bytes(measured).size());
        ASSERT_TRUE(QFile::remove(measured));
        const std::string folder = QFile::encodeName(path("full")).toStdString();
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string target = folder + "/report";
        const ChildSave run = saveInChild(
            [&](const std::string&) {
                // What the saves printed must come out before the child ends.
                const auto leave = [](int a_code) {
                    std::fflush(nullptr);
                    _exit(a_code);
                };
                if (!ownMountView() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("none", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
                    leave(2);
                const QByteArray earlier(size * 2, 'x');
                if (!write(QString::fromStdString(target), earlier))
                    leave(3);
                QFile filler(QString::fromStdString(folder + "/filler"));
                const QByteArray block(4096, 'f');
                if (!filler.open(QIODevice::WriteOnly))
                    leave(3);
                while (filler.write(block) == block.size() && filler.flush()) {
                }
                filler.close();
                if (later(folder + "/new") || !QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).
                                                  contains("filler"))
                    leave(6);
                if (!later(target))
                    leave(bytes(QString::fromStdString(target)) == earlier ? 1 : 4);
                const QByteArray saved = bytes(QString::fromStdString(target));
                leave(saved.size() == size &&
                              QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden) ==
                                  (QStringList{"filler", "report"})
                          ? 0
                          : 5);
                return false;
            },
            target, false, {}, 0);
        if (run.exitCode == 2)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(run.exitCode, 0) << "1: refused, the earlier file kept; 3: no scene; 4: the earlier file "
                                      "damaged; 5: not the later file, or a stray file; 6: a new file saved on "
                                      "a full disk";
        EXPECT_TRUE((run.out + run.err).contains(std::strerror(ENOSPC))) << run.out.toStdString()
                                                                           << run.err.toStdString();
        ASSERT_TRUE(QDir(path("full")).removeRecursively());
    }
}

const uid_t kOwner = 1001; // the file's owner, another user than the saver
const gid_t kGroup = 1234; // the group the file is shared in

// An access list in the system's stored form that lets one more user (the
// file's, kOwner) or group (the folder's, kGroup) write too: the owner, that
// one and the mask may read and write, the owning group may read.
QByteArray accessList(bool a_forGroup = false)
{
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    // In the order of their tags, as the system takes them.
    const Entry entries[] = {{0x01, 6, ~0u},
                             a_forGroup ? Entry{0x04, 4, ~0u} : Entry{0x02, 6, kOwner},
                             a_forGroup ? Entry{0x08, 6, kGroup} : Entry{0x04, 4, ~0u},
                             {0x10, 6, ~0u},
                             {0x20, 0, ~0u}};
    const uint32_t version = 2;
    QByteArray list(reinterpret_cast<const char*>(&version), sizeof version);
    for (const auto& entry : entries) {
        list.append(reinterpret_cast<const char*>(&entry.tag), sizeof entry.tag);
        list.append(reinterpret_cast<const char*>(&entry.permissions), sizeof entry.permissions);
        list.append(reinterpret_cast<const char*>(&entry.id), sizeof entry.id);
    }
    return list;
}

QByteArray accessListOf(const std::string& a_path)
{
    char list[256];
    const ssize_t size = getxattr(a_path.c_str(), "system.posix_acl_access", list, sizeof list);
    return size > 0 ? QByteArray(list, int(size)) : QByteArray();
}

// A group's folder whose access list gives new files to kGroup and to no one else.
void giveDefaultAccessList(const std::string& a_folder)
{
    const QByteArray list = accessList(true);
    EXPECT_EQ(setxattr(a_folder.c_str(), "system.posix_acl_default", list.constData(), size_t(list.size()), 0), 0)
        << std::strerror(errno);
}

// The files of one case, made in its own folder.
struct Scene {
    std::string folder;
    QByteArray earlier; // the PDF there before
    QByteArray later;   // the PDF the save writes

    std::string at(const char* a_name) const { return folder + "/" + a_name; }
    void write(const char* a_name, const QByteArray& a_bytes) const
    {
        QFile file(QString::fromStdString(at(a_name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(a_bytes), a_bytes.size());
    }
    QByteArray read(const char* a_name) const
    {
        QFile file(QString::fromStdString(at(a_name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    QStringList entries(const char* a_sub = ".") const
    {
        return QDir(QString::fromStdString(at(a_sub)))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    struct stat info(const char* a_name) const
    {
        struct stat result {};
        EXPECT_EQ(lstat(at(a_name).c_str(), &result), 0) << a_name;
        return result;
    }
    // The saver's home with a file "profile" in it, and a sticky folder anyone may write.
    void makeHomeAndSharedFolder(uid_t a_saver) const
    {
        EXPECT_EQ(mkdir(at("home").c_str(), 0755), 0);
        write("home/profile", "the saver's profile\n");
        EXPECT_EQ(chown(at("home").c_str(), a_saver, a_saver), 0);
        EXPECT_EQ(chown(at("home/profile").c_str(), a_saver, a_saver), 0);
        EXPECT_EQ(mkdir(at("shared").c_str(), 0755), 0);
        EXPECT_EQ(chmod(at("shared").c_str(), 01777), 0);
    }
};

struct SaveCase {
    const char* name;
    unsigned kinds;            // bits of kKinds the row runs for
    bool handsOver;            // gives files to other users: needs root
    bool asOther;              // the save runs as the unprivileged user
    std::vector<gid_t> groups; // the saver's further groups
    // Builds the scene; gives the path to save to.
    std::function<std::string(const Scene&)> makeTarget;
    bool limited;       // no file may grow beyond halfway from the earlier file's size to the later's
    const char* reason; // nullptr: saved; else part of the refusal's message
    std::function<void(const Scene&, const ChildSave&)> check;
    bool cannotReserve = false; // the file system cannot reserve space (EOPNOTSUPP)
    Output output = Output::Pipe;
};

// Whether the earlier file is replaced by a new one or written over decides
// what a save keeps: owner, group, mode, other names, and the earlier bytes
// when it fails. Links and pipes must never make the save go astray or wait.
// Every kind of file the program saves goes the same way.
TEST_F(PdfSave, EachKindOfFileAndTargetIsSavedOrRefusedAsItMustBe)
{
    // Each kind's earlier and later bytes, as a save of each writes them.
    struct Contents {
        SaveFunction save;
        QByteArray earlier, later;
    };
    std::vector<Contents> contents;
    for (const Kind& kind : kKinds) {
        Contents made{kind.make(true), {}, {}};
        const QString measured = path("measured");
        ::testing::internal::CaptureStdout();
        const bool savedEarlier = kind.make(false)(QFile::encodeName(measured).toStdString());
        made.earlier = bytes(measured);
        const bool savedLater = made.save(QFile::encodeName(measured).toStdString());
        made.later = bytes(measured);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(savedEarlier && savedLater) << kind.name;
        ASSERT_TRUE(QFile::remove(measured));
        ASSERT_GT(made.later.size(), made.earlier.size()) << kind.name;
        contents.push_back(made);
    }
    const bool root = geteuid() == 0;
    const uid_t other = OtherUser::uid();
    // Other users must reach each case's folder.
    ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    // Where the system keeps users from writing each other's files in sticky
    // folders it refuses the save, as it refused the library's own open.
    const bool stickyFilesProtected = [] {
        int level = 0;
        std::ifstream("/proc/sys/fs/protected_regular") >> level;
        return level > 0;
    }();

    // The user's own file, shared with a group: renamed over with the group
    // set back where the user is in it, else written over.
    const auto ownGroupFile = [other](const Scene& a) {
        EXPECT_EQ(chown(a.folder.c_str(), other, other), 0);
        a.write("report.pdf", a.earlier);
        EXPECT_EQ(chown(a.at("report.pdf").c_str(), other, kGroup), 0);
        EXPECT_EQ(chmod(a.at("report.pdf").c_str(), 0640), 0);
        return a.at("report.pdf");
    };
    const auto groupKept = [other](const Scene& a, const ChildSave&) {
        const struct stat info = a.info("report.pdf");
        EXPECT_EQ(info.st_uid, other);
        EXPECT_EQ(info.st_gid, kGroup);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_TRUE(a.read("report.pdf") == a.later);
        EXPECT_EQ(a.entries(), QStringList{"report.pdf"});
    };
    // A colleague's file in a group's folder, where its members make files
    // in its group; with a second name where a_names is 2.
    const auto colleaguesFile = [](int a_names) {
        return [a_names](const Scene& a) {
            EXPECT_EQ(chown(a.folder.c_str(), kOwner, kGroup), 0);
            EXPECT_EQ(chmod(a.folder.c_str(), 02770), 0);
            a.write("report.pdf", a.earlier);
            EXPECT_EQ(chown(a.at("report.pdf").c_str(), kOwner, kGroup), 0);
            EXPECT_EQ(chmod(a.at("report.pdf").c_str(), 0660), 0);
            if (a_names == 2) {
                EXPECT_EQ(link(a.at("report.pdf").c_str(), a.at("second-name.pdf").c_str()), 0);
            }
            return a.at("report.pdf");
        };
    };
    const auto colleaguesFileKept = [](int a_names) {
        return [a_names](const Scene& a, const ChildSave&) {
            const struct stat info = a.info("report.pdf");
            EXPECT_EQ(info.st_uid, kOwner);
            EXPECT_EQ(info.st_gid, kGroup);
            EXPECT_EQ(info.st_mode & 07777, 0660u);
            EXPECT_EQ(info.st_nlink, nlink_t(a_names));
            EXPECT_TRUE(a.read("report.pdf") == a.later);
            if (a_names == 2) {
                EXPECT_TRUE(a.read("second-name.pdf") == a.later);
                EXPECT_EQ(a.entries(), (QStringList{"report.pdf", "second-name.pdf"}));
            } else {
                EXPECT_EQ(a.entries(), QStringList{"report.pdf"});
            }
        };
    };
    // A second name makes the save write over the file.
    const auto twoNames = [](const Scene& a) {
        a.write("report.pdf", a.earlier);
        EXPECT_EQ(link(a.at("report.pdf").c_str(), a.at("second-name.pdf").c_str()), 0);
        return a.at("report.pdf");
    };
    const auto twoNamesEarlierKept = [](const Scene& a, const ChildSave&) {
        EXPECT_TRUE(a.read("report.pdf") == a.earlier) << a.read("report.pdf").size() << " bytes";
        EXPECT_TRUE(a.read("second-name.pdf") == a.earlier);
        EXPECT_EQ(a.info("report.pdf").st_nlink, 2u);
        EXPECT_EQ(a.entries(), (QStringList{"report.pdf", "second-name.pdf"}));
    };
    const auto twoNamesLater = [](const Scene& a, const ChildSave&) {
        EXPECT_TRUE(a.read("report.pdf") == a.later) << a.read("report.pdf").size() << " bytes";
        EXPECT_TRUE(a.read("second-name.pdf") == a.later);
        EXPECT_EQ(a.entries(), (QStringList{"report.pdf", "second-name.pdf"}));
    };
    const auto stdoutDelivered = [](const Scene& a, const ChildSave& a_run) {
        EXPECT_TRUE(a_run.out == a.later) << a_run.out.size() << " bytes came through the pipe";
        EXPECT_TRUE(a.entries().isEmpty());
    };
    // Standard output is log.txt, opened for appending, which the save
    // reaches through the name given.
    const auto appendedLog = [](const char* a_name) {
        return [a_name](const Scene& a) {
            a.write("log.txt", "earlier lines\n");
            return std::string(a_name);
        };
    };
    const auto appendedLogKept = [](const Scene& a, const ChildSave&) {
        EXPECT_TRUE(a.read("log.txt") == "earlier lines\n" + a.later) << a.read("log.txt").size() << " bytes";
        EXPECT_EQ(a.entries(), QStringList{"log.txt"});
    };

    const SaveCase cases[] = {
        {"a colleague's file with one name, saved by a member of its group", kAllKinds, true, true, {kGroup},
         colleaguesFile(1), false, nullptr, colleaguesFileKept(1)},
        {"a colleague's file with two names, saved by a member of its group", kAllKinds, true, true, {kGroup},
         colleaguesFile(2), false, nullptr, colleaguesFileKept(2)},
        {"the user's own file of a group the user is in", kAllKinds, true, true, {kGroup}, ownGroupFile, false,
         nullptr, groupKept},
        {"the user's own file of a group the user is not in", kPdfOnly, true, true, {}, ownGroupFile, false, nullptr,
         groupKept},
        {"another user's writable file in a sticky shared folder", kAllKinds, true, true, {},
         [](const Scene& a) {
             EXPECT_EQ(chmod(a.folder.c_str(), 01777), 0);
             a.write("report.pdf", a.earlier);
             EXPECT_EQ(chown(a.at("report.pdf").c_str(), kOwner, kOwner), 0);
             EXPECT_EQ(chmod(a.at("report.pdf").c_str(), 0666), 0);
             return a.at("report.pdf");
         },
         false, stickyFilesProtected ? "opening: Permission denied" : nullptr,
         [stickyFilesProtected](const Scene& a, const ChildSave&) {
             const struct stat info = a.info("report.pdf");
             EXPECT_EQ(info.st_uid, kOwner);
             EXPECT_EQ(info.st_mode & 07777, 0666u);
             EXPECT_TRUE(a.read("report.pdf") == (stickyFilesProtected ? a.earlier : a.later));
             EXPECT_EQ(a.entries(), QStringList{"report.pdf"});
         }},
        {"a link another user planted in a sticky shared folder", kAllKinds, true, true, {},
         [other](const Scene& a) {
             // The saver's own file, and a link to it in a folder like /tmp.
             a.makeHomeAndSharedFolder(other);
             EXPECT_EQ(symlink(a.at("home/profile").c_str(), a.at("shared/report.pdf").c_str()), 0);
             EXPECT_EQ(lchown(a.at("shared/report.pdf").c_str(), kOwner, kOwner), 0);
             return a.at("shared/report.pdf");
         },
         false, "following a link of another user in a shared folder: Permission denied",
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(a.read("home/profile") == "the saver's profile\n") << "the link was followed";
             EXPECT_TRUE(S_ISLNK(a.info("shared/report.pdf").st_mode));
             EXPECT_EQ(a.entries("home"), QStringList{"profile"});
             EXPECT_EQ(a.entries("shared"), QStringList{"report.pdf"});
         }},
        {"the user's own link in another user's sticky shared folder", kAllKinds, true, true, {},
         [other](const Scene& a) {
             a.makeHomeAndSharedFolder(other);
             a.write("home/out.pdf", a.earlier);
             EXPECT_EQ(chown(a.at("home/out.pdf").c_str(), other, other), 0);
             EXPECT_EQ(chown(a.at("shared").c_str(), kOwner, kOwner), 0);
             EXPECT_EQ(symlink(a.at("home/out.pdf").c_str(), a.at("shared/report.pdf").c_str()), 0);
             EXPECT_EQ(lchown(a.at("shared/report.pdf").c_str(), other, other), 0);
             return a.at("shared/report.pdf");
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(a.read("home/out.pdf") == a.later);
             EXPECT_TRUE(S_ISLNK(a.info("shared/report.pdf").st_mode));
             EXPECT_EQ(a.entries("home"), (QStringList{"out.pdf", "profile"}));
             EXPECT_EQ(a.entries("shared"), QStringList{"report.pdf"});
         }},
        {"a folder link another user planted in a sticky shared folder", kPdfOnly, true, true, {},
         [other](const Scene& a) {
             a.makeHomeAndSharedFolder(other);
             EXPECT_EQ(symlink("../home", a.at("shared/reports").c_str()), 0);
             EXPECT_EQ(lchown(a.at("shared/reports").c_str(), kOwner, kOwner), 0);
             return a.at("shared/reports/profile");
         },
         false, "following a link of another user in a shared folder: Permission denied",
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(a.read("home/profile") == "the saver's profile\n") << "the link was followed";
             EXPECT_EQ(a.entries("home"), QStringList{"profile"});
         }},
        {"a link of the sticky folder's owner", kPdfOnly, true, true, {},
         [other](const Scene& a) {
             EXPECT_EQ(mkdir(a.at("home").c_str(), 0755), 0);
             a.write("home/out.pdf", a.earlier);
             EXPECT_EQ(chown(a.at("home").c_str(), other, other), 0);
             EXPECT_EQ(chown(a.at("home/out.pdf").c_str(), other, other), 0);
             EXPECT_EQ(mkdir(a.at("shared").c_str(), 0755), 0);
             EXPECT_EQ(chmod(a.at("shared").c_str(), 01777), 0);
             EXPECT_EQ(chown(a.at("shared").c_str(), kOwner, kOwner), 0);
             EXPECT_EQ(symlink(a.at("home/out.pdf").c_str(), a.at("shared/report.pdf").c_str()), 0);
             EXPECT_EQ(lchown(a.at("shared/report.pdf").c_str(), kOwner, kOwner), 0);
             return a.at("shared/report.pdf");
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(a.read("home/out.pdf") == a.later);
             EXPECT_TRUE(S_ISLNK(a.info("shared/report.pdf").st_mode));
             EXPECT_EQ(a.entries("home"), QStringList{"out.pdf"});
         }},
        {"a loop of links", kPdfOnly, false, false, {},
         [](const Scene& a) {
             EXPECT_EQ(symlink("b.pdf", a.at("a.pdf").c_str()), 0);
             EXPECT_EQ(symlink("a.pdf", a.at("b.pdf").c_str()), 0);
             return a.at("a.pdf");
         },
         false, std::strerror(ELOOP),
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(S_ISLNK(a.info("a.pdf").st_mode));
             EXPECT_TRUE(S_ISLNK(a.info("b.pdf").st_mode));
             EXPECT_EQ(a.entries(), (QStringList{"a.pdf", "b.pdf"}));
         }},
        {"a FIFO with no reader", kPdfOnly, false, false, {},
         [](const Scene& a) {
             EXPECT_EQ(mkfifo(a.at("report.pdf").c_str(), 0644), 0);
             return a.at("report.pdf");
         },
         false, "opening a pipe with no reader",
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(S_ISFIFO(a.info("report.pdf").st_mode));
             EXPECT_EQ(a.entries(), QStringList{"report.pdf"});
         }},
        {"/dev/stdout into a pipe", kPdfOnly, false, false, {}, [](const Scene&) { return std::string("/dev/stdout"); },
         false, nullptr, stdoutDelivered},
        {"/dev/stdout into a small pipe with a slow reader", kPdfOnly, false, false, {},
         [](const Scene&) { return std::string("/dev/stdout"); }, false, nullptr, stdoutDelivered, false,
         Output::SlowSmallPipe},
        {"/dev/fd/1 into a small non-blocking pipe with a slow reader", kPdfOnly, false, false, {},
         [](const Scene&) { return std::string("/dev/fd/1"); }, false, nullptr, stdoutDelivered, false,
         Output::SlowNonBlockingPipe},
        {"/dev/stdout into a file opened for appending", kPdfOnly, false, false, {}, appendedLog("/dev/stdout"), false,
         nullptr, appendedLogKept, false, Output::AppendedFile},
        {"/proc/self/fd/1 into a file opened for appending", kPdfOnly, false, false, {}, appendedLog("/proc/self/fd/1"), false,
         nullptr, appendedLogKept, false, Output::AppendedFile},
        {"an in-place write stopped by the file size limit", kAllKinds, false, false, {}, twoNames, true,
         "reserving space for the file: File too large", twoNamesEarlierKept},
        {"a new file stopped by the file size limit before it is renamed into place", kAllKinds, false, false, {},
         [](const Scene& a) {
             a.write("report.pdf", a.earlier);
             return a.at("report.pdf");
         },
         true, "writing: File too large",
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(a.read("report.pdf") == a.earlier) << a.read("report.pdf").size() << " bytes";
             EXPECT_EQ(a.entries(), QStringList{"report.pdf"}) << "the temporary is removed";
         }},
        {"an in-place write where the file system cannot reserve space", kAllKinds, false, false, {}, twoNames, false,
         nullptr, twoNamesLater, true},
        {"an in-place write stopped by the file size limit where the file system cannot reserve space", kAllKinds,
         false, false, {}, twoNames, true, "reserving space for the file: File too large", twoNamesEarlierKept,
         true},
        {"the user's own file with an access list", kAllKinds, false, false, {},
         [](const Scene& a) {
             a.write("report.pdf", a.earlier);
             const QByteArray list = accessList();
             EXPECT_EQ(setxattr(a.at("report.pdf").c_str(), "system.posix_acl_access", list.constData(),
                                size_t(list.size()), 0),
                       0)
                 << std::strerror(errno);
             return a.at("report.pdf");
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(accessListOf(a.at("report.pdf")) == accessList()) << "the access list was lost";
             EXPECT_EQ(a.info("report.pdf").st_mode & 07777, 0660u);
             EXPECT_TRUE(a.read("report.pdf") == a.later);
             EXPECT_EQ(a.entries(), QStringList{"report.pdf"});
         }},
        // The system's policy labels every new file, as it labelled this one.
        {"the user's own file with only a security label", kPdfOnly, true, false, {},
         [](const Scene& a) {
             a.write("report.pdf", a.earlier);
             EXPECT_EQ(setxattr(a.at("report.pdf").c_str(), "security.tarnivelle", "x", 1, 0), 0)
                 << std::strerror(errno);
             return a.at("report.pdf");
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             char label[8];
             EXPECT_LT(getxattr(a.at("report.pdf").c_str(), "security.tarnivelle", label, sizeof label), 0)
                 << "written over in place rather than renamed into place";
             EXPECT_TRUE(a.read("report.pdf") == a.later);
             EXPECT_EQ(a.entries(), QStringList{"report.pdf"});
         }},
        {"a new file with a name as long as a folder takes", kPdfOnly, false, false, {},
         [](const Scene& a) {
             // No room for a suffix: the file is made under a name of its own beside it.
             return a.at((std::string(NAME_MAX - 4, 'n') + ".pdf").c_str());
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             const std::string name = std::string(NAME_MAX - 4, 'n') + ".pdf";
             EXPECT_TRUE(a.read(name.c_str()) == a.later);
             EXPECT_EQ(a.entries(), QStringList{QString::fromStdString(name)});
         }},
        {"a new file in a folder with a default access list", kPdfOnly, false, false, {},
         [](const Scene& a) {
             giveDefaultAccessList(a.folder);
             return a.at("report.pdf");
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             // What the system gives a file made there with a plain open.
             const int made = open(a.at("plain.pdf").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
             EXPECT_GE(made, 0);
             close(made);
             EXPECT_FALSE(accessListOf(a.at("plain.pdf")).isEmpty());
             EXPECT_TRUE(accessListOf(a.at("report.pdf")) == accessListOf(a.at("plain.pdf")));
             EXPECT_EQ(a.info("report.pdf").st_mode & 07777, a.info("plain.pdf").st_mode & 07777);
             EXPECT_TRUE(a.read("report.pdf") == a.later);
             EXPECT_EQ(a.entries(), (QStringList{"plain.pdf", "report.pdf"}));
         }},
        {"the user's own file made before its folder got a default access list", kPdfOnly, false, false, {},
         [](const Scene& a) {
             a.write("report.pdf", a.earlier);
             EXPECT_EQ(chmod(a.at("report.pdf").c_str(), 0640), 0);
             giveDefaultAccessList(a.folder);
             return a.at("report.pdf");
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(accessListOf(a.at("report.pdf")).isEmpty()) << "the folder's list gave kGroup access";
             EXPECT_EQ(a.info("report.pdf").st_mode & 07777, 0640u);
             EXPECT_TRUE(a.read("report.pdf") == a.later);
             EXPECT_EQ(a.entries(), QStringList{"report.pdf"});
         }},
        {"an in-place write of a shorter file", kPdfOnly, false, false, {},
         [](const Scene& a) {
             a.write("report.pdf", QByteArray(a.later.size() * 2, 'x'));
             EXPECT_EQ(link(a.at("report.pdf").c_str(), a.at("second-name.pdf").c_str()), 0);
             return a.at("report.pdf");
         },
         false, nullptr,
         [](const Scene& a, const ChildSave&) {
             EXPECT_TRUE(a.read("report.pdf") == a.later) << "the earlier file's tail stays";
             EXPECT_TRUE(a.read("second-name.pdf") == a.later);
         }},
    };
    int row = 0;
    for (const SaveCase& c : cases) {
        for (size_t kind = 0; kind < contents.size(); ++kind) {
            if (!(c.kinds & (1u << kind)))
                continue;
            const std::string name = std::string(kKinds[kind].name) + ": " + c.name;
            SCOPED_TRACE(name);
            if (c.handsOver && !root) {
                std::printf("not run: %s (only root can hand files to other users)\n", name.c_str());
                continue;
            }
            const Contents& made = contents[kind];
            Scene scene{QFile::encodeName(path(("case" + std::to_string(row++)).c_str())).toStdString(),
                        made.earlier, made.later};
            ASSERT_EQ(mkdir(scene.folder.c_str(), 0755), 0);
            const std::string target = c.makeTarget(scene);
            if (::testing::Test::HasFatalFailure())
                return;
            const rlim_t limit = c.limited ? rlim_t((made.earlier.size() + made.later.size()) / 2) : 0;
            const ChildSave run = saveInChild(made.save, target, c.asOther, c.groups, limit, c.cannotReserve,
                                              c.output, scene.at("log.txt"));
            ASSERT_NE(run.exitCode, 4) << "the child could not become another user";
            if (c.reason) {
                EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
                EXPECT_TRUE((run.out + run.err).contains(c.reason)) << run.out.toStdString() << run.err.toStdString();
            } else {
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            }
            c.check(scene, run);
        }
    }
}

} // namespace
