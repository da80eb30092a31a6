#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

// Root ignores permissions: under root the process acts as an unprivileged
// user while this lives, the paths named handed to that user first. For any
// other user it does nothing. unavailable() says why it could not switch.
class OtherUser {
public:
    explicit OtherUser(std::initializer_list<std::string> a_handedOver)
    {
        if (geteuid() != 0)
            return;
        for (const std::string& path : a_handedOver) {
            if (chown(path.c_str(), kUid, kUid) != 0) {
                m_unavailable = "there is no unprivileged user to save as";
                return;
            }
        }
        if (seteuid(kUid) != 0) {
            m_unavailable = "there is no unprivileged user to save as";
            return;
        }
        m_switched = true;
    }
    ~OtherUser()
    {
        // Every later test would run as the other user.
        if (m_switched && seteuid(0) != 0)
            std::abort();
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool switched() const { return m_switched; }
    const std::string& unavailable() const { return m_unavailable; }

    // The unprivileged user (and its own group) switched to.
    static uid_t uid() { return kUid; }
    // Only in a forked child, which stays that user to its end: under root,
    // becomes the unprivileged user for good, with a_groups as its further
    // groups (a member of a file's group). False where that cannot be done
    // and for any other user.
    static bool becomeInChild(const std::vector<gid_t>& a_groups)
    {
        return geteuid() == 0 && setgroups(a_groups.size(), a_groups.data()) == 0 && setgid(kUid) == 0 &&
               setuid(kUid) == 0;
    }

private:
    static constexpr uid_t kUid = 65534;

    bool m_switched = false;
    std::string m_unavailable;
};
