#pragma once

#include "OtherUser.h"

#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, the folder of a file takes no new files while the file
// itself stays writable: a save cannot make its temporary beside the file.
// Under root the process acts as an unprivileged user meanwhile (OtherUser,
// the file given to that user); where that cannot be arranged, unavailable()
// says why and the test skips.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& a_file)
        : m_file(a_file), m_folder(parentOf(a_file)), m_parent(parentOf(m_folder))
    {
        struct stat parent;
        if (stat(m_parent.c_str(), &parent) == 0) {
            m_parentMode = parent.st_mode & 07777;
            // The other user must reach the file through the test's folder.
            chmod(m_parent.c_str(), m_parentMode | 0111);
        }
        chmod(m_folder.c_str(), 0555);
        m_user.emplace(std::initializer_list<std::string>{m_file});
        if (!m_user->unavailable().empty()) {
            m_unavailable = m_user->unavailable();
            return;
        }
        if (faccessat(AT_FDCWD, m_folder.c_str(), W_OK, AT_EACCESS) == 0)
            m_unavailable = "this user may make files in any folder";
        else if (faccessat(AT_FDCWD, m_file.c_str(), W_OK, AT_EACCESS) != 0)
            m_unavailable = "the saving user cannot write the file";
    }
    ~ReadOnlyFolder()
    {
        m_user.reset(); // back to the test's own user, who owns the folders
        chmod(m_folder.c_str(), 0755);
        if (m_parentMode)
            chmod(m_parent.c_str(), m_parentMode);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Empty when a save meets the folder as an unprivileged user would.
    const std::string& unavailable() const { return m_unavailable; }

private:
    static std::string parentOf(const std::string& a_path)
    {
        const size_t slash = a_path.rfind('/');
        return slash == std::string::npos ? std::string(".") : a_path.substr(0, slash);
    }

    std::string m_file;
    std::string m_folder;
    std::string m_parent;
    mode_t m_parentMode = 0;
    std::optional<OtherUser> m_user;
    std::string m_unavailable;
};
