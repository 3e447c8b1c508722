// Tests of OdArray: copies share their buffer until one is written, every bad index raises.
#include "db/OdArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using IntArray = OdArray<int>;

// Copying an OdArray shares one buffer, and the first write through a copy gives that copy its
// own, so the other keeps its values. The tests watch this with sharesBufferWith and by comparing
// contents after each kind of write. Bad indices, and first or last on an empty array, must raise
// eInvalidIndex and leave the array as it was. Each case starts from a fresh array, since a write
// would separate copies for good.
TEST(OdArrayTest, CopiesShareTheBufferUntilOneIsChanged) {
  IntArray a{1, 2, 3};
  IntArray b = a;
  EXPECT_TRUE(a.sharesBufferWith(b));

  // Reading through a const reference must not separate the copies.
  const IntArray& cb = b;
  EXPECT_EQ(cb[1], 2);
  EXPECT_EQ(cb.last(), 3);
  int sum = 0;
  for (int v : cb) sum += v;
  EXPECT_EQ(sum, 6);
  EXPECT_TRUE(a.sharesBufferWith(b));

  // The write copies the buffer first, so b gets the 10 and a still has its 1.
  b.setAt(0, 10);
  EXPECT_FALSE(a.sharesBufferWith(b));
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(b[0], 10);
}

TEST(OdArrayTest, EveryKindOfWriteLeavesTheOtherCopyAlone) {
  struct Case {
    const char* id;
    std::function<void(IntArray&)> write;
  };
  // The last rows but one write through a reference, an iterator or a raw pointer. The array
  // cannot see such a write, so it has to separate when it hands out the access.
  const Case cases[] = {
      {"ARR-append", [](IntArray& x) { x.append(9); }},
      {"ARR-push-back", [](IntArray& x) { x.push_back(9); }},
      {"ARR-insert", [](IntArray& x) { x.insertAt(1, 9); }},
      {"ARR-remove-at", [](IntArray& x) { x.removeAt(0); }},
      {"ARR-remove-value", [](IntArray& x) { x.remove(2); }},
      {"ARR-remove-last", [](IntArray& x) { x.removeLast(); }},
      {"ARR-clear", [](IntArray& x) { x.clear(); }},
      {"ARR-resize", [](IntArray& x) { x.resize(7, 4); }},
      {"ARR-index", [](IntArray& x) { x[2] = 9; }},
      {"ARR-iterator", [](IntArray& x) { *x.begin() = 9; }},
      {"ARR-raw-pointer", [](IntArray& x) { x.asArrayPtr()[0] = 9; }},
      {"ARR-append-self", [](IntArray& x) { x.append(x); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A new pair for each case: once separated, the copies would no longer show whether the next
    // write does it.
    IntArray original{1, 2, 3};
    IntArray copy = original;
    c.write(copy);
    EXPECT_EQ(original, (IntArray{1, 2, 3}));
    EXPECT_FALSE(original.sharesBufferWith(copy));
  }
}

TEST(OdArrayTest, AppendingAnArrayToItselfDoublesIt) {
  IntArray a{1, 2};
  // Source and target are the same object, so the length must be taken and the elements kept
  // readable while the array grows: two become four, not an endless or broken run.
  a.append(a);
  EXPECT_EQ(a, (IntArray{1, 2, 1, 2}));
}

TEST(OdArrayTest, EveryIndexOutsideTheArrayRaisesInvalidIndex) {
  struct Case {
    const char* id;
    std::function<void(IntArray&)> access;
  };
  // The cast in the first row picks the const operator, which has its own check. Insertion may go
  // one further than reading: in an array of three, 3 is the end and allowed, 4 is refused.
  const Case cases[] = {
      {"IDX-read-past-end", [](IntArray& x) { (void)static_cast<const IntArray&>(x)[3]; }},
      {"IDX-write-past-end", [](IntArray& x) { x[3] = 1; }},
      {"IDX-huge", [](IntArray& x) { (void)x.at(0xFFFFFFFFu); }},
      {"IDX-set-at", [](IntArray& x) { x.setAt(5, 1); }},
      {"IDX-insert-after-end", [](IntArray& x) { x.insertAt(4, 1); }},
      {"IDX-remove-past-end", [](IntArray& x) { x.removeAt(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    IntArray a{1, 2, 3};
    try {
      c.access(a);
      ADD_FAILURE() << "no error raised";
    } catch (const OdError& e) {
      EXPECT_EQ(e.code(), eInvalidIndex);
    }
    // The index must be checked before elements move or the size changes.
    EXPECT_EQ(a, (IntArray{1, 2, 3})) << "a failed access must change nothing";
  }
}

TEST(OdArrayTest, AnEmptyArrayHasNoFirstOrLastElement) {
  IntArray empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_THROW(empty.first(), OdError_InvalidIndex);
  EXPECT_THROW(empty.last(), OdError_InvalidIndex);
  EXPECT_THROW(empty.removeLast(), OdError_InvalidIndex);
  EXPECT_THROW(empty.removeFirst(), OdError_InvalidIndex);
  // Equal iterators mean that a loop over an empty array does not run.
  EXPECT_EQ(empty.begin(), empty.end());
  // Inserting at the end of an empty array is allowed.
  empty.insertAt(0, 5);
  EXPECT_EQ(empty, IntArray{5});
}

TEST(OdArrayTest, FindAndContainsStartWhereAsked) {
  OdArray<std::string> a{"a", "b", "a"};
  // A start value that no search here can return, so the 2 below must have been written by find.
  OdArray<std::string>::size_type at = 99;
  // The search begins at index 1, so the "a" at 0 is skipped and the one at 2 is found.
  EXPECT_TRUE(a.find("a", at, 1));
  EXPECT_EQ(at, 2u);
  // The "b" is at 1, before the start at 2.
  EXPECT_FALSE(a.contains("b", 2));
  EXPECT_FALSE(a.find("z", at));
  EXPECT_EQ(at, 2u) << "a failed find leaves the index alone";
  // Removes the first match only; the second "a" stays.
  EXPECT_TRUE(a.remove("a"));
  EXPECT_EQ(a, (OdArray<std::string>{"b", "a"}));
}

}  // namespace
