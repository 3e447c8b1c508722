// Tests of result-buffer chains: building, linking, inserting and the typed values.
#include "db/OdResBuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows next() until it meets a null pointer and collects the type codes in chain order, so
// tests can compare a whole chain with one vector. A null head gives an empty vector; a chain
// linked back to itself would never end the loop.
std::vector<int> types(const OdResBufPtr& head) {
  std::vector<int> out;
  for (OdResBufPtr p = head; !p.isNull(); p = p->next()) out.push_back(p->restype());
  return out;
}

TEST(OdResBufTest, NewItemsStartEmptyOfTheirType) {
  OdResBufPtr none = OdResBuf::newRb();
  EXPECT_EQ(none->restype(), OdResBuf::kRtNone);
  EXPECT_TRUE(none->next().isNull());

  OdResBufPtr text = OdResBuf::newRb(OdResBuf::kDxfXdAsciiString);
  EXPECT_TRUE(text->getString().isEmpty());
  EXPECT_EQ(OdResBuf::newRb(40)->getDouble(), 0.0);
  EXPECT_EQ(OdResBuf::newRb(70)->getInt16(), 0);

  // The two factories have different defaults: newRb() without a code gives kRtNone,
  // createObject() gives kDxfText and so holds a string from the start.
  OdResBufPtr fresh = OdResBuf::createObject();
  EXPECT_EQ(fresh->restype(), OdResBuf::kDxfText);
  EXPECT_TRUE(fresh->getString().isEmpty());
}

TEST(OdResBufTest, TypeCodesMapToTheKindOfValueTheyCarry) {
  struct Case {
    int restype;
    OdResBuf::Kind kind;
  };
  // The kind follows how the value is stored, not what it means: an angle is a Double, and code 62
  // is an Int16 while kRtColor has a Color kind of its own. The soft and hard pointer codes 330
  // and 360 share ObjectId.
  const Case cases[] = {
      {OdResBuf::kRtString, OdResBuf::Kind::String},
      {OdResBuf::kRtInt16, OdResBuf::Kind::Int16},
      {OdResBuf::kRtInt32, OdResBuf::Kind::Int32},
      {OdResBuf::kRtDouble, OdResBuf::Kind::Double},
      {OdResBuf::kRtAngle, OdResBuf::Kind::Double},
      {OdResBuf::kRtPoint3d, OdResBuf::Kind::Point},
      {OdResBuf::kRtEntName, OdResBuf::Kind::ObjectId},
      {OdResBuf::kRtColor, OdResBuf::Kind::Color},
      {1, OdResBuf::Kind::String},
      {8, OdResBuf::Kind::String},
      {10, OdResBuf::Kind::Point},
      {40, OdResBuf::Kind::Double},
      {62, OdResBuf::Kind::Int16},
      {90, OdResBuf::Kind::Int32},
      {160, OdResBuf::Kind::Int64},
      {280, OdResBuf::Kind::Int8},
      {290, OdResBuf::Kind::Bool},
      {310, OdResBuf::Kind::Binary},
      {330, OdResBuf::Kind::ObjectId},
      {360, OdResBuf::Kind::ObjectId},
      {OdResBuf::kDxfXdAsciiString, OdResBuf::Kind::String},
      {OdResBuf::kDxfRegAppName, OdResBuf::Kind::String},
      {OdResBuf::kDxfXdLayerName, OdResBuf::Kind::String},
      {OdResBuf::kDxfXdBinaryChunk, OdResBuf::Kind::Binary},
      {OdResBuf::kDxfXdHandle, OdResBuf::Kind::ObjectId},
      {OdResBuf::kDxfXdXCoord, OdResBuf::Kind::Point},
      {OdResBuf::kDxfXdReal, OdResBuf::Kind::Double},
      {OdResBuf::kDxfXdInteger16, OdResBuf::Kind::Int16},
      {OdResBuf::kDxfXdInteger32, OdResBuf::Kind::Int32},
  };
  for (const Case& c : cases) {
    // Adds the type code to the failure message, since the rows share a single expectation.
    SCOPED_TRACE(c.restype);
    EXPECT_EQ(OdResBuf::kindOf(c.restype), c.kind);
  }
}

TEST(OdResBufTest, SetNextLinksAndDropsTheOldFollower) {
  OdResBufPtr head = OdResBuf::newRb(1001, OdString("APP"));
  // setNext() returns the new follower, not the item it is called on, which lets a chain be built
  // by calling it again on the result.
  OdResBufPtr second = head->setNext(OdResBuf::newRb(1000, OdString("x")));
  EXPECT_EQ(second->getString(), "x");
  second->setNext(OdResBuf::newRb(1070, 5));
  EXPECT_EQ(types(head), (std::vector<int>{1001, 1000, 1070}));

  // Replacing the follower cuts the rest of the chain off.
  head->setNext(OdResBuf::newRb(1040, 2.5));
  EXPECT_EQ(types(head), (std::vector<int>{1001, 1040}));
  // A null pointer is a valid follower: it ends the chain at the head.
  head->setNext(OdResBufPtr());
  EXPECT_EQ(types(head), (std::vector<int>{1001}));
}

// Unlike setNext(), insert() loses nothing: the old follower of the item is joined to the end of
// the inserted chain.
TEST(OdResBufTest, InsertPutsAWholeChainBetweenAnItemAndItsFollower) {
  OdResBufPtr head = OdResBuf::newRb(1001, OdString("APP"));
  head->setNext(OdResBuf::newRb(1070, 9));
  OdResBufPtr piece = OdResBuf::newRb(1000, OdString("a"));
  piece->setNext(OdResBuf::newRb(1000, OdString("b")));
  // The head is followed by 1070 and the piece is 1000, 1000, so the result reads 1001, 1000,
  // 1000, 1070. The return value is the first item of the piece.
  OdResBufPtr got = head->insert(piece);
  EXPECT_EQ(got.get(), piece.get());
  EXPECT_EQ(types(head), (std::vector<int>{1001, 1000, 1000, 1070}));
  // Both inserted items have code 1000, so the codes alone can't show their order; the text of the
  // second one does.
  EXPECT_EQ(head->next()->next()->getString(), "b");
  // Inserting at the end and inserting nothing.
  head->last()->insert(OdResBuf::newRb(1071, 1));
  EXPECT_EQ(types(head), (std::vector<int>{1001, 1000, 1000, 1070, 1071}));
  // Inserting null returns null and keeps the old follower, so the chain still has its five items.
  EXPECT_TRUE(head->insert(OdResBufPtr()).isNull());
  EXPECT_EQ(types(head).size(), 5u);
}

TEST(OdResBufTest, LastFindsTheEndOfTheChain) {
  OdResBufPtr single = OdResBuf::newRb(1);
  EXPECT_EQ(single->last().get(), single.get());
  OdResBufPtr head = OdResBuf::newRb(1);
  // Each setNext() returns the item just linked, so the second call extends the chain from item 2
  // and tail ends up as item 3.
  OdResBufPtr tail = head->setNext(OdResBuf::newRb(2))->setNext(OdResBuf::newRb(3));
  EXPECT_EQ(head->last().get(), tail.get());
  // last() looks forward from the item it is called on, so starting in the middle reaches the same
  // end.
  EXPECT_EQ(head->next()->last().get(), tail.get());
}

TEST(OdResBufTest, TypedValuesKeepWhatWasSet) {
  OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtString, OdString("Ünïcödé ЖЗ"));
  EXPECT_EQ(rb->getString(), "Ünïcödé ЖЗ");

  OdResBufPtr i = OdResBuf::newRb(OdResBuf::kDxfXdInteger32);
  // The value needs the full 32 bits: it is far outside the 16-bit range but above the 32-bit
  // minimum of -2147483648.
  i->setInt32(-2000000000);
  EXPECT_EQ(i->getInt32(), -2000000000);
  // The type code doesn't limit the setters: this item was made as a 32-bit integer, yet it takes
  // 2 to the power of 40, which 32 bits can't hold, and then a bool. Each getter is called right
  // after its own setter.
  i->setInt64(1LL << 40);
  EXPECT_EQ(i->getInt64(), 1LL << 40);
  i->setBool(true);
  EXPECT_TRUE(i->getBool());

  OdResBufPtr p = OdResBuf::newRb(10);
  p->setPoint3d(OdGePoint3d(1, 2, 3));
  EXPECT_EQ(p->getPoint3d(), OdGePoint3d(1, 2, 3));

  OdResBufPtr c = OdResBuf::newRb(OdResBuf::kRtColor);
  c->setColor(OdCmColor::fromRGB(1, 2, 3));
  EXPECT_EQ(c->getColor(), OdCmColor::fromRGB(1, 2, 3));

  OdResBufPtr h = OdResBuf::newRb(OdResBuf::kDxfXdHandle);
  // The handle is kept as a plain number, so it can be read back without a database. Turning it
  // into an object id needs one, which is why getObjectId() gives null here.
  h->setHandle(OdDbHandle(0x2AF));
  EXPECT_EQ(h->getHandle().value(), 0x2AFu);
  EXPECT_TRUE(h->getObjectId().isNull()) << "no database to resolve the handle in";

  OdResBufPtr b = OdResBuf::newRb(OdResBuf::kDxfXdBinaryChunk);
  // The length 3 is passed because the data starts with a zero byte. Built from the literal alone,
  // the string would end there and be empty, and the test would compare nothing.
  b->setBinaryChunk(std::string("\0\x01\xFF", 3));
  EXPECT_EQ(b->getBinaryChunk(), std::string("\0\x01\xFF", 3));
}

TEST(OdResBufTest, EqualityComparesTypeAndValueButNotTheLink) {
  OdResBufPtr a = OdResBuf::newRb(1000, OdString("x"));
  OdResBufPtr b = OdResBuf::newRb(1000, OdString("x"));
  // Gives b a follower that a lacks, so the equality below shows that the rest of the chain is
  // left out of the comparison.
  b->setNext(OdResBuf::newRb(1070, 1));
  EXPECT_TRUE(a->isEqualTo(*b));
  EXPECT_FALSE(a->isEqualTo(*OdResBuf::newRb(1000, OdString("y"))));
  // The same text under another type code is a different value.
  EXPECT_FALSE(a->isEqualTo(*OdResBuf::newRb(1003, OdString("x"))));
  // 0.5 has an exact binary form, so this holds whether or not doubles are compared with a
  // tolerance.
  EXPECT_TRUE(OdResBuf::newRb(1040, 0.5)->isEqualTo(*OdResBuf::newRb(1040, 0.5)));
  EXPECT_FALSE(OdResBuf::newRb(1070, 1)->isEqualTo(*OdResBuf::newRb(1070, 2)));
}

}  // namespace
