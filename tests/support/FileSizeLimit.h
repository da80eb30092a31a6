#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, files larger than the limit cannot be written, as on a
// full disk (root ignores permissions, so a read-only folder would not do).
// The signal the system sends then is ignored, unless programs started
// meanwhile must meet it at its default, as from a shell.
class FileSizeLimit {
public:
    enum Signal { SignalIgnored, SignalAtDefault };
    explicit FileSizeLimit(rlim_t a_bytes, Signal a_signal = SignalIgnored)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = signal(SIGXFSZ, a_signal == SignalIgnored ? SIG_IGN : SIG_DFL);
        rlimit limit = m_saved;
        limit.rlim_cur = a_bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved;
    void (*m_oldHandler)(int);
};
