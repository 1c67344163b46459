/*
 * Tests ProcessHandle, which opens a process by pid with chosen rights and then reads or writes
 * that process's memory at a numeric address. Most tests open the test's own process, so the
 * target is a local array or variable whose bytes can be checked directly. Two tests fork a child
 * instead; after fork the child has the parent's address layout, so an address taken in the parent
 * names the same object in the child. PageEdge maps two pages and unmaps the second, which gives a
 * readable range whose end is known to be followed by unmapped memory.
 */
#include "platform/process_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {

using platform::ProcessAccess;
using platform::ProcessHandle;

// Turns a pointer into the numeric address that Read and Write take. In the test's own process,
// both name the same bytes.
std::uint64_t AddressOf(const void* p)
{
    return reinterpret_cast<std::uint64_t>(p);
}

// Two pages of this process whose second page is not mapped any more.
class PageEdge : public ::testing::Test {
protected:
    void SetUp() override
    {
        page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        // Both pages are mapped in one call so that the second lies right after the first. SetUp
        // then unmaps the second, so base_ + page_ is the first unmapped byte.
        void* two = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(two, MAP_FAILED);
        base_ = static_cast<std::byte*>(two);
        ::munmap(base_ + page_, page_);
    }
    // Only the first page is still mapped, so only that page is released.
    void TearDown() override { ::munmap(base_, page_); }

    std::size_t page_ = 0;
    std::byte* base_ = nullptr;
};

TEST(ProcessHandle, ReadsAndWritesExactlyTheValue)
{
    // The four bytes are written into the middle of eight zeroed bytes. A write that spilled one
    // byte to either side would change target[1] or target[6].
    std::array<std::byte, 8> target {};
    auto process = ProcessHandle::Open(::getpid(), ProcessAccess::AllAccess);
    ASSERT_TRUE(process);
    const std::array<std::byte, 4> value { std::byte { 1 }, std::byte { 2 }, std::byte { 3 }, std::byte { 4 } };
    // This covers indexes 2 to 5; indexes 1 and 6 are the neighbours checked next.
    ASSERT_TRUE(process->Write(AddressOf(target.data() + 2), value));
    EXPECT_EQ(target[1], std::byte { 0 });
    EXPECT_EQ(target[6], std::byte { 0 });
    std::array<std::byte, 4> back {};
    ASSERT_TRUE(process->Read(AddressOf(target.data() + 2), back));
    EXPECT_EQ(back, value);
}

TEST(ProcessHandle, ReadRightsDoNotWrite)
{
    std::int32_t target = 5;
    // The handle has read rights only. The read below succeeds, but the write must fail and leave
    // target at 5.
    auto process = ProcessHandle::Open(::getpid(), ProcessAccess::VmRead);
    ASSERT_TRUE(process);
    std::array<std::byte, 4> bytes {};
    EXPECT_TRUE(process->Read(AddressOf(&target), bytes));
    EXPECT_FALSE(process->Write(AddressOf(&target), std::array<std::byte, 4> {}));
    EXPECT_EQ(target, 5);
}

TEST_F(PageEdge, ATransferCrossingIntoUnmappedMemoryFails)
{
    auto process = ProcessHandle::Open(::getpid(), ProcessAccess::AllAccess);
    ASSERT_TRUE(process);
    std::array<std::byte, 4> bytes {};
    // These are the last four bytes of the mapped page, so all of them are readable.
    EXPECT_TRUE(process->Read(AddressOf(base_ + page_ - 4), bytes));
    // The read starts at page_ - 2, so it needs page_ + 1. Even a partial read of the first two
    // bytes must report failure.
    EXPECT_FALSE(process->Read(AddressOf(base_ + page_ - 2), bytes)); // two bytes there, two not
    EXPECT_FALSE(process->Read(AddressOf(base_ + page_), bytes));
    EXPECT_FALSE(process->Write(AddressOf(base_ + page_), bytes));
    // Address 0 is unmapped. The address below starts two bytes under 2^64, so a four-byte read
    // would also run past the top of the address range.
    EXPECT_FALSE(process->Read(0, bytes));
    EXPECT_FALSE(process->Read(~std::uint64_t { 0 } - 1, bytes));
}

TEST(ProcessHandle, AProcessThatIsGoneCannotBeOpened)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(ProcessHandle::Open(child, ProcessAccess::VmRead));
    EXPECT_FALSE(ProcessHandle::Open(0, ProcessAccess::VmRead));
    EXPECT_FALSE(ProcessHandle::Open(-1, ProcessAccess::AllAccess));
}

TEST(ProcessHandle, AHandleOfAProcessThatEndedReadsNothing)
{
    // The child blocks reading the pipe until every write end is closed. It closes its own copy
    // first, so the parent's close of ready[1] is what releases it. This keeps the child alive
    // while the handle is opened and read.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[1]);
        char c = 0;
        (void)::read(ready[0], &c, 1); // lives until the parent has opened it
        ::_exit(0);
    }
    // The variable is static, so after fork it has the same address in the child. Its value is not
    // checked, only whether the read succeeds.
    static std::int32_t value = 7; // at the same address in the child
    auto process = ProcessHandle::Open(child, ProcessAccess::VmRead);
    ASSERT_TRUE(process);
    std::array<std::byte, 4> bytes {};
    EXPECT_TRUE(process->Read(AddressOf(&value), bytes));
    ::close(ready[1]);
    ::waitpid(child, nullptr, 0);
    // The handle is still open, but its process has been reaped, so the read fails.
    EXPECT_FALSE(process->Read(AddressOf(&value), bytes));
    ::close(ready[0]);
}

TEST(ProcessHandle, MovingHandsOverTheDescriptor)
{
    std::int32_t target = 9;
    auto first = ProcessHandle::Open(::getpid(), ProcessAccess::VmRead);
    ASSERT_TRUE(first);
    // After the move, the descriptor belongs to second, so a read through first fails.
    ProcessHandle second = std::move(*first);
    std::array<std::byte, 4> bytes {};
    EXPECT_FALSE(first->Read(AddressOf(&target), bytes));
    EXPECT_TRUE(second.Read(AddressOf(&target), bytes));
}

} // namespace
