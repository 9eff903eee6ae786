// Writes through a handle say exactly how much the system took, against the real system calls.
#include "platform/win32/write_all.h"

#include <string>

#include "platform/win32/unique_handle.h"
#include "win32/scratch_folder.h"

namespace skein::platform::win32 {
namespace {

class WriteAllTest : public testing::ScratchFolderTest {};

TEST_F(WriteAllTest, EveryChunkGoesAfterTheOneBefore) {
  const UniqueHandle file(::CreateFileA(Path("12.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.Valid());
  const Written written = WriteAll(file.Get(), "0123456789\r\n", 5);
  EXPECT_EQ(written.bytes, 12u);
  EXPECT_EQ(written.failure, "");
  EXPECT_EQ(Read(Path("12.log")), "0123456789\r\n");
}

TEST_F(WriteAllTest, ARefusalFromTheStartTakesNothingAndSaysWhy) {
  Write(Path("12.log"), "kept");
  const UniqueHandle readOnly(::CreateFileA(Path("12.log").c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(readOnly.Valid());
  const Written written = WriteAll(readOnly.Get(), "line\r\n");
  EXPECT_EQ(written.bytes, 0u);
  EXPECT_EQ(written.failure, SystemReason(ERROR_ACCESS_DENIED));
}

// A pipe that never waits takes what its buffer holds and then nothing: the count is exactly
// what the reader gets, so the rest can be handed again later.
TEST_F(WriteAllTest, APartialWriteCountsExactlyWhatArrived) {
  const std::string name =
      "\\\\.\\pipe\\skein-write-all-" + std::to_string(::GetCurrentProcessId());
  const UniqueHandle reader(::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                               PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 0, 16, 0, nullptr));
  ASSERT_TRUE(reader.Valid());
  const UniqueHandle writer(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer.Valid());
  DWORD mode = PIPE_NOWAIT;
  ASSERT_TRUE(::SetNamedPipeHandleState(writer.Get(), &mode, nullptr, nullptr));

  const std::string bytes = "2026-12-11 12:00:00.000 record 0001 1\r\n";
  const Written written = WriteAll(writer.Get(), bytes, 10);
  EXPECT_GT(written.bytes, 0u);
  EXPECT_LT(written.bytes, bytes.size());
  EXPECT_FALSE(written.failure.empty());

  std::string arrived(bytes.size(), '\0');
  DWORD read = 0;
  ASSERT_TRUE(
      ::ReadFile(reader.Get(), arrived.data(), static_cast<DWORD>(arrived.size()), &read, nullptr));
  arrived.resize(read);
  EXPECT_EQ(arrived, bytes.substr(0, written.bytes));
}

// Once the reader is gone, nothing is taken and the system says why.
TEST_F(WriteAllTest, AWriteToAClosedPipeTakesNothing) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  const UniqueHandle writer(writeEnd);
  UniqueHandle(readEnd).Reset();
  const Written written = WriteAll(writer.Get(), "line\r\n");
  EXPECT_EQ(written.bytes, 0u);
  EXPECT_FALSE(written.failure.empty());
  EXPECT_NE(written.failure, "the file took nothing");
}

}  // namespace
}  // namespace skein::platform::win32
