// The record channel on Windows: a named mapping, against the real system calls.
#include "platform/win32/named_mapping_block.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/record_writer.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace skein::platform::win32 {
namespace {

// A name of this test's own, so that it never meets a real writer.
std::string TestName(const char* what) {
  return "skein-test-" + std::to_string(::GetCurrentProcessId()) + "-" + what;
}

TEST(NamedMappingBlock, IsCreatedZeroFilledAndSharedByName) {
  const std::string name = TestName("shared");
  auto reader = SharedMemoryBlock::Open(name);
  ASSERT_NE(reader, nullptr);
  std::array<char, 256> bytes{};
  bytes.fill('x');
  ASSERT_EQ(reader->Read(bytes), 256u);
  EXPECT_EQ(bytes, (std::array<char, 256>{})) << "a new block holds zero bytes";

  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Publish("2026-12-11 12:00:00 a record"));
  ASSERT_EQ(reader->Read(bytes), 256u);
  EXPECT_EQ(std::string(bytes.data()), "2026-12-11 12:00:00 a record");
}

// A block another program made smaller than asked is read within what it really holds.
TEST(NamedMappingBlock, ABlockMadeSmallerByItsCreatorIsReadWithinItsPages) {
  const std::string name = TestName("small");
  const UniqueHandle other(
      ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str()));
  ASSERT_TRUE(other.Valid());
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  std::array<char, 256> bytes{};
  const std::size_t read = block->Read(bytes);
  EXPECT_GT(read, 0u);
  EXPECT_LE(read, 256u);
}

TEST(NamedMappingBlock, ANameHeldByAnotherKindOfObjectIsRefused) {
  const std::string name = TestName("event");
  const UniqueHandle event(::CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
  ASSERT_TRUE(event.Valid());
  EXPECT_EQ(SharedMemoryBlock::Open(name), nullptr);
  EXPECT_EQ(SharedMemoryBlock::Open(std::string("a\0b", 3)), nullptr);
  EXPECT_EQ(SharedMemoryBlock::Open(""), nullptr);
}

}  // namespace
}  // namespace skein::platform::win32
