#include "core/item_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void* P(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(i)); }

std::vector<int> Items(const CItemArray& a) {
  std::vector<int> out;
  for (int i = 0; i < a.GetCount(); ++i) out.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a.GetAt(i))));
  return out;
}

// The first pointers live in the array itself: every operation must keep the order across the
// step from there to the heap, at the sizes around it.
TEST(ItemArray, OperationsAcrossItsOwnRoomAndTheHeap) {
  for (int n = 0; n <= 12; ++n) {
    SCOPED_TRACE(n);
    CItemArray a;
    std::vector<int> expect;
    for (int i = 1; i <= n; ++i) {
      a.Add(P(i));
      expect.push_back(i);
    }
    EXPECT_EQ(Items(a), expect);
    a.InsertAt(P(100), n / 2);
    expect.insert(expect.begin() + n / 2, 100);
    EXPECT_EQ(Items(a), expect);

    CItemArray copy(a);
    CItemArray assigned;
    assigned.Add(P(7));
    assigned = a;
    const std::vector<int> before = expect;
    a.RemoveAt(0);
    expect.erase(expect.begin());
    EXPECT_EQ(Items(a), expect);
    EXPECT_EQ(Items(copy), before);  // the copies keep their own pointers
    EXPECT_EQ(Items(assigned), before);

    a.InsertAt(P(9), a.GetCount() + 2);  // beyond the end: padded with nulls
    EXPECT_EQ(a.GetAt(a.GetCount() - 2), nullptr);
    EXPECT_EQ(a.GetAt(a.GetCount() - 1), P(9));
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    a.Add(P(5));
    EXPECT_EQ(Items(a), std::vector<int>{5});
  }
}

TEST(ItemArray, BadIndices) {
  CItemArray a;
  a.Add(P(1));
  EXPECT_EQ(a.GetAt(-1), nullptr);
  EXPECT_EQ(a.GetAt(1), nullptr);
  EXPECT_THROW(a.SetAt(P(2), 1), CInvalidArgException);
  EXPECT_THROW(a.RemoveAt(-1), CInvalidArgException);
  EXPECT_THROW(a.RemoveAt(1), CInvalidArgException);
  EXPECT_THROW(a.InsertAt(P(2), -1), CInvalidArgException);
  a.Reserve(1000);
  EXPECT_EQ(Items(a), std::vector<int>{1});
}

}  // namespace
