#include "capture/record_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace skein {
namespace {

using Kind = LogItem::Kind;

struct Item {
  Kind kind;
  std::string text, base;
  bool operator==(const Item&) const = default;
};

std::vector<Item> PopAll(RecordQueue& queue) {
  std::vector<Item> items;
  LogItem item;
  while (queue.Pop(item)) items.push_back({item.kind, item.text, item.base});
  return items;
}

// Every byte of a text comes out as it went in, whatever it is, and in the order pushed.
TEST(RecordQueue, ItemsComeOutWholeAndInOrder) {
  std::string everyByte;
  for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
  const std::vector<Item> items = {
      {Kind::kFirstText, "", ""},
      {Kind::kRollover, "2026-12-11 12:00 text", "/logs/"},
      {Kind::kRecord, everyByte, ""},
      {Kind::kFlush, "", ""},
      {Kind::kRecord, std::string(256, '\xFF'), ""},
      {Kind::kRollover, "", std::string(5000, 'b')},
      {Kind::kExit, "2026-12-11 13", ""},
  };
  RecordQueue queue;
  for (const Item& item : items) queue.Push(item.kind, item.text, item.base);
  std::vector<Item> visited;
  queue.Visit([&](const LogItem& item) { visited.push_back({item.kind, item.text, item.base}); });
  EXPECT_EQ(visited, items) << "looking leaves them queued";
  EXPECT_EQ(PopAll(queue), items);
  EXPECT_EQ(queue.Bytes(), 0u);
}

TEST(RecordQueue, CountsRecordsAndFlushes) {
  RecordQueue queue;
  queue.Push(Kind::kRecord, "a");
  queue.Push(Kind::kFlush);
  queue.Push(Kind::kRecord, "b");
  queue.Push(Kind::kRollover, "c", "/");
  EXPECT_EQ(queue.RecordsPushed(), 2u);
  EXPECT_EQ(queue.RecordsQueued(), 2u);
  EXPECT_EQ(queue.FlushesPushed(), 1u);
  LogItem item;
  ASSERT_TRUE(queue.Pop(item));
  EXPECT_EQ(queue.RecordsQueued(), 1u);
  EXPECT_EQ(queue.RecordsPushed(), 2u);
}

// The bound is the poll's to keep: past it the queue says so, and still takes what it is given,
// since nothing the poll decided may be lost.
TEST(RecordQueue, PastItsBoundItSaysSoAndStillTakesItems) {
  RecordQueue queue(100);
  EXPECT_TRUE(queue.HasRoom());
  queue.Push(Kind::kRecord, std::string(95, 'a'));
  EXPECT_FALSE(queue.HasRoom());
  queue.Push(Kind::kRecord, std::string(95, 'b'));
  EXPECT_EQ(PopAll(queue).size(), 2u);
  EXPECT_TRUE(queue.HasRoom());
}

TEST(RecordQueue, AWaitEndsWithAnItemOrAWakeUp) {
  RecordQueue queue;
  queue.Push(Kind::kRecord, "x");
  EXPECT_TRUE(queue.WaitForItem()) << "an item already queued";
  LogItem item;
  ASSERT_TRUE(queue.Pop(item));

  std::thread pusher([&] { queue.Push(Kind::kRecord, "y"); });
  while (!queue.WaitForItem()) {
  }
  pusher.join();
  ASSERT_TRUE(queue.Pop(item));

  std::thread waker([&] { queue.Wake(); });
  EXPECT_FALSE(queue.WaitForItem()) << "woken with nothing queued";
  waker.join();
  queue.Wake();
  queue.Pause(std::chrono::hours(1));  // a wake-up before the pause ends it at once
}

}  // namespace
}  // namespace skein
