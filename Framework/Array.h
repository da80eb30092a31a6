#pragma once

#include "Utilities.h"

#include <cstddef>
#include <cstdint>

// Growable array of byte-wise copyable elements that can live inside plain
// records: no constructor or destructor, the owner calls init and deinit.
// Every operation first tests the magic value; a failed check is reported
// and the operation then leaves the memory alone.
template <typename T>
struct PODArrayPOD {
    T* m_data;
    size_t m_capacity;
    size_t m_size;
    uint32_t m_magic;

    void init()
    {
        m_magic = 0x01020304;
        m_capacity = 0;
        m_size = 0;
        m_data = nullptr;
    }

    // Also resets the magic, so that use after release is caught by the checks.
    void deinit()
    {
        if (m_data)
            yqFreeMemory(m_data);
        m_data = nullptr;
        m_capacity = 0;
        m_size = 0;
        m_magic = 0;
    }

    yqResult checkInited() const
    {
        YQ_CHECK(m_magic == 0x01020304, R_Uninitialized);
        return R_Success;
    }

    yqResult checkIndex(size_t a_pos) const
    {
        YQ_CHECK(a_pos < m_size, R_IndexOutOfRange);
        return R_Success;
    }

    yqResult reserve(size_t a_count)
    {
        yqResult result = checkInited();
        if (result == R_Success)
            result = checkReserve(a_count);
        if (result != R_Success)
            return result;
        // Keeps the old storage when the heap has nothing to give.
        T* data = static_cast<T*>(yqReallocateMemory(m_data, a_count * sizeof(T)));
        if (!data && a_count)
            return reportNoMemory();
        m_data = data;
        m_capacity = a_count;
        return R_Success;
    }

    yqResult ensureSpaceFor(size_t a_count)
    {
        const size_t needed = m_size + a_count;
        const size_t grown = m_capacity + m_capacity / 2;
        return reserve(needed > grown ? needed : grown);
    }

    yqResult push_back(const T& a_element)
    {
        yqResult result = checkInited();
        if (result == R_Success && m_size == m_capacity)
            result = ensureSpaceFor(1);
        if (result != R_Success)
            return result;
        m_data[m_size++] = a_element;
        return R_Success;
    }

    yqResult push(const T& a_element)
    {
        const yqResult result = checkInited();
        return result == R_Success ? push_back(a_element) : result;
    }

    yqResult pop_back()
    {
        yqResult result = checkInited();
        if (result == R_Success && m_size == 0)
            result = checkIndex(0);
        if (result != R_Success)
            return result;
        --m_size;
        return R_Success;
    }

    // The element just removed (still in the storage); a zero element when
    // there was none.
    T pop()
    {
        if (pop_back() != R_Success)
            return T();
        return m_data[m_size];
    }

    yqResult clear()
    {
        const yqResult result = checkInited();
        if (result == R_Success)
            m_size = 0;
        return result;
    }

    const T* data() const { return checkInited() == R_Success ? m_data : nullptr; }
    T* data() { return checkInited() == R_Success ? m_data : nullptr; }

private:
    // Shrinking below the count would leave elements outside the storage.
    yqResult checkReserve(size_t a_count) const
    {
        YQ_CHECK(a_count >= m_size, R_IndexOutOfRange);
        return R_Success;
    }

    yqResult reportNoMemory() const { YQ_FAIL(R_Failure, "%s", "out of memory"); }
};

// An array whose storage its destructor releases.
template <typename T>
struct ArrayPOD {
    T* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;

    ArrayPOD() = default;
    ArrayPOD(const ArrayPOD&) = delete; // would release the storage twice
    ArrayPOD& operator=(const ArrayPOD&) = delete;
    ~ArrayPOD()
    {
        if (m_data)
            yqFreeMemory(m_data);
    }
};

// Zero-terminated text on the plain array; the terminator lies in the
// storage but is not counted.
struct PODString {
    PODArrayPOD<char> m_array;

    void init() { m_array.init(); }
    void deinit() { m_array.deinit(); }

    PODString& operator=(const char* a_text)
    {
        m_array.clear();
        return *this += a_text;
    }

    PODString& operator+=(const char* a_text)
    {
        for (const char* p = a_text; p && *p; ++p)
            m_array.push_back(*p);
        m_array.push('\0');
        m_array.pop();
        return *this;
    }

    const char* c_str() const { return m_array.data(); }
};
