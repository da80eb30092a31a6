#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>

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

private:
    static constexpr uid_t kUid = 65534;

    bool m_switched = false;
    std::string m_unavailable;
};
