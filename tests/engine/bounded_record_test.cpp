// The record of sounds, events and calls keeps its last entries, in order, and counts them all.
#include "engine/bounded_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "tests/engine/engine_fixture.h"

using engine::BoundedRecord;

namespace {

BoundedRecord<int> recordOf(std::size_t capacity, int entries) {
  BoundedRecord<int> record(capacity);
  for (int i = 0; i < entries; ++i) record.push_back(i);
  return record;
}

}  // namespace

TEST(BoundedRecordTest, KeepsTheLastEntriesOldestFirst) {
  struct Case {
    std::size_t capacity;
    int added;
    std::vector<int> held;
  };
  const Case cases[] = {
      {3, 0, {}},        {3, 2, {0, 1}}, {3, 3, {0, 1, 2}}, {3, 4, {1, 2, 3}},  // the first replaced
      {3, 7, {4, 5, 6}},                                                        // around the ring twice
      {3, 9, {6, 7, 8}},  // a whole turn: the head back at the start
      {1, 5, {4}},
  };
  for (const Case& c : cases) {
    const BoundedRecord<int> record = recordOf(c.capacity, c.added);
    EXPECT_EQ(record.toVector(), c.held) << c.capacity << " / " << c.added;
    EXPECT_TRUE(record == c.held);
    EXPECT_EQ(record.total(), static_cast<std::size_t>(c.added));
    EXPECT_EQ(record.dropped(), c.added - c.held.size());
    EXPECT_EQ(std::vector<int>(record.rbegin(), record.rend()), std::vector<int>(c.held.rbegin(), c.held.rend()));
    if (!c.held.empty()) {
      EXPECT_EQ(record.back(), c.held.back());
    }
  }
}

TEST(BoundedRecordTest, AnEntryIsFoundByItsNumberWhileItIsHeld) {
  BoundedRecord<int> record = recordOf(4, 10);  // holds 6..9
  EXPECT_EQ(record.entryNumber(5), nullptr) << "gone to make room";
  EXPECT_EQ(record.entryNumber(10), nullptr) << "not added yet";
  for (int n : {6, 7, 9}) {
    ASSERT_NE(record.entryNumber(n), nullptr);
    EXPECT_EQ(*record.entryNumber(n), n);
  }
  *record.entryNumber(7) = -7;  // a record corrected after the fact lands on its own entry
  EXPECT_EQ(record.toVector(), (std::vector<int>{6, -7, 8, 9}));
  record.clear();
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(record.total(), 0u);
  record.push_back(1);
  EXPECT_EQ(record.toVector(), std::vector<int>{1});
}

using OutsideRecordTest = EngineTest;

// However long the game runs, the events it recorded stay as many as the record holds, the
// newest last, and the count of them all goes on.
TEST_F(OutsideRecordTest, ALongRunKeepsTheLastEventsAndCountsThemAll) {
  const int events = static_cast<int>(engine::kRecordCapacity) * 4 + 3;
  for (int i = 0; i < events; ++i) engine::ctx().events().dispatchCustomEvent("event_" + std::to_string(i));
  const auto& record = engine::ctx().requests().events;
  EXPECT_EQ(record.size(), engine::kRecordCapacity);
  EXPECT_EQ(record.total(), static_cast<std::size_t>(events));
  EXPECT_EQ(record.back(), "event_" + std::to_string(events - 1));
  EXPECT_EQ(record[0], "event_" + std::to_string(events - static_cast<int>(engine::kRecordCapacity)));
}
