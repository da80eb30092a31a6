#pragma once

#include <unistd.h>

// A file descriptor, closed when it goes. close() closes it at once and
// tells whether that worked, which matters for a file just written.
class FileDescriptor {
public:
    explicit FileDescriptor(int a_fd) : m_fd(a_fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    void swap(FileDescriptor& a_other)
    {
        const int fd = m_fd;
        m_fd = a_other.m_fd;
        a_other.m_fd = fd;
    }

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // False, with errno set, when the close failed.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};
