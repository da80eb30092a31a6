/*
 * Checks how the arrays and the string grow, refuse misuse and give their memory back. A failure
 * shows twice, in the returned yqResult and in the reports that ReportRecorder collects while it
 * is alive, and the tests compare both. CountingHeap stands in for the module's heap during its
 * lifetime, to count or refuse memory. PODArrayPOD is used between init() and deinit(), whereas
 * the ArrayPOD test leaves the release to the destructor.
 */
#include "Array.h"
#include "ReportRecorder.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

const char* const k_uninitialized = "error:   Leave: R_Uninitialized (2)";
const char* const k_outOfRange = "error:   Leave: R_IndexOutOfRange (5)";

// Counts what goes through the memory hooks and can refuse to give any.
class CountingHeap : public HeapManager {
public:
    int allocations = 0;
    int releases = 0;
    bool exhausted = false;
    // The previous manager is remembered and put back by the destructor, so nested instances have
    // to end in reverse order.
    CountingHeap() : m_saved(g_currentModule.heapManager) { g_currentModule.heapManager = this; }
    ~CountingHeap() override { g_currentModule.heapManager = m_saved; }
    void* realloc(void* a_ptr, size_t a_size) override
    {
        // Refusing counts nothing and leaves the old block as it was, as a failed realloc does.
        if (exhausted)
            return nullptr;
        // Only a null pointer asks for a new block. Resizing an existing one is not counted.
        allocations += a_ptr ? 0 : 1;
        return HeapManager::realloc(a_ptr, a_size);
    }
    void free(void* a_ptr) override
    {
        ++releases;
        HeapManager::free(a_ptr);
    }

private:
    HeapManager* m_saved;
};

PODArrayPOD<int> garbageArray()
{
    PODArrayPOD<int> array;
    std::memset(&array, 0xAB, sizeof array); // as found inside an uninitialised record
    return array;
}

} // namespace

TEST(PODArray, CapacityGrowsByHalf)
{
    ReportRecorder recorder;
    PODArrayPOD<int> array;
    array.init();
    // Each new capacity adds half of the old one, rounded down but at least one: 1 becomes 2, 4
    // becomes 6, 9 becomes 13 and 13 becomes 19. Nineteen pushes fill the last of these exactly.
    std::vector<size_t> reached;
    for (int i = 0; i < 19; ++i) {
        ASSERT_EQ(array.push(i), R_Success);
        if (reached.empty() || reached.back() != array.m_capacity)
            reached.push_back(array.m_capacity);
    }
    EXPECT_EQ(reached, (std::vector<size_t>{1, 2, 3, 4, 6, 9, 13, 19}));
    for (size_t i = 0; i < array.m_size; ++i)
        EXPECT_EQ(array.data()[i], int(i));
    array.deinit();
    EXPECT_TRUE(recorder.errors.empty());
}

TEST(PODArray, ChecksOfAnUninitialisedArrayReportAndTouchNothing)
{
    // pop() and data() return no result code, so their lambdas translate the 0 or null of a
    // rejected call into R_Uninitialized. That lets one loop check all seven.
    struct Case {
        const char* name;
        yqResult (*run)(PODArrayPOD<int>&);
    } cases[] = {
        {"clear", [](PODArrayPOD<int>& a) { return a.clear(); }},
        {"push", [](PODArrayPOD<int>& a) { return a.push(7); }},
        {"push_back", [](PODArrayPOD<int>& a) { return a.push_back(7); }},
        {"reserve", [](PODArrayPOD<int>& a) { return a.reserve(10); }},
        {"pop_back", [](PODArrayPOD<int>& a) { return a.pop_back(); }},
        {"pop", [](PODArrayPOD<int>& a) -> yqResult { return a.pop() == 0 ? R_Uninitialized : R_Failure; }},
        {"data", [](PODArrayPOD<int>& a) -> yqResult { return a.data() ? R_Failure : R_Uninitialized; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportRecorder recorder;
        PODArrayPOD<int> array = garbageArray();
        // The byte-for-byte comparison covers each field, including a data pointer full of garbage
        // that must not be followed or released.
        const PODArrayPOD<int> before = array;
        EXPECT_EQ(c.run(array), R_Uninitialized);
        EXPECT_EQ(std::memcmp(&array, &before, sizeof array), 0);
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.errors[0].code, R_Uninitialized);
        EXPECT_EQ(recorder.errors[0].message, "m_magic == 0x01020304");
        EXPECT_EQ(recorder.leaves(), Texts{k_uninitialized});
    }
}

TEST(PODArray, DeinitReleasesAndLaterUseIsRejected)
{
    CountingHeap heap;
    ReportRecorder recorder;
    PODArrayPOD<int> array;
    array.init();
    array.push(1);
    array.deinit();
    EXPECT_EQ(heap.releases, 1);
    EXPECT_EQ(array.m_data, nullptr);
    // After deinit() the array counts as uninitialised again, so the push is refused and must not
    // allocate a new block.
    EXPECT_EQ(array.push(2), R_Uninitialized);
    EXPECT_EQ(array.m_data, nullptr);
    EXPECT_EQ(recorder.leaves(), Texts{k_uninitialized});
    array.deinit(); // a second release is harmless
    EXPECT_EQ(heap.releases, 1);
}

TEST(PODArray, PopOnEmptyReportsOutOfRange)
{
    ReportRecorder recorder;
    PODArrayPOD<int> array;
    array.init();
    array.push(42);
    EXPECT_EQ(array.pop(), 42);
    EXPECT_EQ(array.m_size, 0u);
    EXPECT_TRUE(recorder.errors.empty()); // the last element goes without a report

    // The 0 returned here could equally be a stored element. Only the report tells the two apart.
    EXPECT_EQ(array.pop(), 0);
    EXPECT_EQ(array.pop_back(), R_IndexOutOfRange);
    EXPECT_EQ(array.m_size, 0u);
    ASSERT_EQ(recorder.errors.size(), 2u);
    EXPECT_EQ(recorder.errors[0].message, "a_pos < m_size");
    EXPECT_EQ(recorder.leaves(), (Texts{k_outOfRange, k_outOfRange}));
    array.deinit();
}

TEST(PODArray, CheckIndexAndReserveBounds)
{
    ReportRecorder recorder;
    PODArrayPOD<int> array;
    array.init();
    array.push(1);
    array.push(2);
    EXPECT_EQ(array.checkIndex(1), R_Success);
    EXPECT_EQ(array.checkIndex(2), R_IndexOutOfRange);
    // Two elements are stored, so a capacity of 1 is refused and the capacity stays at 2. Together
    // with the failed index check this makes the two reports expected below.
    EXPECT_EQ(array.reserve(1), R_IndexOutOfRange); // would drop an element
    EXPECT_EQ(array.m_capacity, 2u);
    EXPECT_EQ(array.clear(), R_Success);
    EXPECT_EQ(array.m_size, 0u);
    // Clearing drops the elements but keeps the storage for reuse.
    EXPECT_EQ(array.m_capacity, 2u);
    EXPECT_EQ(recorder.leaves(), (Texts{k_outOfRange, k_outOfRange}));
    array.deinit();
}

TEST(PODArray, ExhaustedHeapKeepsContents)
{
    ReportRecorder recorder;
    CountingHeap heap;
    PODArrayPOD<int> array;
    array.init();
    array.push(5);
    heap.exhausted = true;
    // Size and capacity are both 1, so this push has to grow the array and meets the refusal. The
    // old element, size and capacity must all survive it.
    EXPECT_EQ(array.push(6), R_Failure);
    heap.exhausted = false;
    EXPECT_EQ(array.m_size, 1u);
    EXPECT_EQ(array.m_capacity, 1u);
    EXPECT_EQ(array.data()[0], 5);
    EXPECT_EQ(recorder.leaves(), Texts{"error:   Leave: R_Failure (14)"});
    array.deinit();
}

TEST(ArrayPODTest, DestructorReleasesStorage)
{
    CountingHeap heap;
    {
        ArrayPOD<int> empty;
        ArrayPOD<int> filled;
        EXPECT_EQ(filled.m_capacity, 0u);
        // The block is put in directly and the capacity stays 0, so the destructor has to go by
        // the pointer. The empty array owns nothing and must add no release, which leaves a count
        // of one.
        filled.m_data = static_cast<int*>(yqAllocateMemory(4 * sizeof(int)));
    }
    EXPECT_EQ(heap.releases, 1);
}

TEST(PODStringTest, KeepsTerminatorBehindCountedBytes)
{
    ReportRecorder recorder;
    PODString text;
    text.init();
    // Before the first assignment there is no storage, and so no empty string to point at.
    EXPECT_EQ(text.c_str(), nullptr);
    text = "Hello";
    text += " World";
    text += "!!!";
    EXPECT_STREQ(text.c_str(), "Hello World!!!");
    // 5, 6 and 3 characters make 14. The terminator sits at index 14, just behind the counted
    // bytes, so the storage must have room for one more than the size.
    EXPECT_EQ(text.m_array.m_size, 14u);
    EXPECT_EQ(text.m_array.m_data[14], '\0');
    // Assigning a shorter text has to move the terminator forward, or the tail of the old one
    // would show.
    text = "Reset";
    EXPECT_STREQ(text.c_str(), "Reset");
    EXPECT_EQ(text.m_array.m_size, 5u);
    text.deinit();
    EXPECT_TRUE(recorder.errors.empty());
}
