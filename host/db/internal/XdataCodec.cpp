// XDATA and xrecord data: groups to result buffers and back.
#include "db/internal/XdataCodec.h"

#include "db/OdDbObject.h"
#include "db/OdDbRegApp.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

namespace kt::xdata {

using kt::dxf::Tag;
using kt::dxf::TagList;

namespace {

// Converts between the flat groups an object stores and chains of result buffers, and uses this to
// read and replace XDATA. tagsToChain and chainToTags are the two directions, both choosing the
// value's form by the kind of its group code. read and write cut an object's tags into runs that
// start at a 1001 group, one per application, and pass each run through the converters. Text is
// converted between the drawing's code page and OdString on the way.
OdString decodeText(OdDbDatabase* db, const std::string& v) {
  return db ? db->impl()->decode(v) : OdString(v);
}
// Without a database there is no code page to go by, and text is stored as UTF-8.
std::string encodeText(OdDbDatabase* db, const OdString& v) {
  return db ? db->impl()->encode(v) : v.utf8();
}

}  // namespace

// Converts the groups from `begin` up to but not including `end`; an empty range gives a null
// chain. Numbers that cannot be parsed become 0.
OdResBufPtr tagsToChain(const TagList& tags, std::size_t begin, std::size_t end,
                        OdDbDatabase* db) {
  OdResBufPtr head, tail;
  auto append = [&](const OdResBufPtr& rb) {
    if (head.isNull()) head = rb;
    else tail->setNext(rb);
    tail = rb;
  };
  for (std::size_t i = begin; i < end; ++i) {
    const Tag& t = tags[i];
    OdResBufPtr rb = OdResBuf::newRb(t.code);
    switch (OdResBuf::kindOf(t.code)) {
      case OdResBuf::Kind::Point: {
        OdGePoint3d p;
        p.x = kt::dxf::parseDouble(t.value).value_or(0);
        // A point takes up to three groups, and `i` moves past those it uses: 1010, 1020 and 1030
        // make one item. The check against `end` keeps it from taking a coordinate from beyond the
        // range.
        if (i + 1 < end && tags[i + 1].code == t.code + 10) {
          p.y = kt::dxf::parseDouble(tags[++i].value).value_or(0);
          if (i + 1 < end && tags[i + 1].code == t.code + 20) {
            p.z = kt::dxf::parseDouble(tags[++i].value).value_or(0);
          }
        }
        rb->setPoint3d(p);
        break;
      }
      case OdResBuf::Kind::Double:
        rb->setDouble(kt::dxf::parseDouble(t.value).value_or(0));
        break;
      case OdResBuf::Kind::Int8: case OdResBuf::Kind::Int16: case OdResBuf::Kind::Int32:
      case OdResBuf::Kind::Int64: case OdResBuf::Kind::Bool:
        rb->setInt64(kt::dxf::parseInt(t.value).value_or(0));
        break;
      case OdResBuf::Kind::ObjectId: {
        uint64_t h = kt::dxf::parseHandle(t.value).value_or(0);
        OdDbObjectId id = db && h ? db->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
        // A handle that leads to no object is kept as a plain handle, so chainToTags can write the
        // same value back.
        if (!id.isNull()) rb->setObjectId(id);
        else rb->setHandle(OdDbHandle(h));
        break;
      }
      case OdResBuf::Kind::Binary:
        rb->setBinaryChunk(t.value);
        break;
      default:
        rb->setString(decodeText(db, t.value));
        break;
    }
    append(rb);
  }
  return head;
}

// `end` must be null or an item further along the chain, as the loop stops only there. A point is
// written as three groups even if it was read from fewer.
TagList chainToTags(const OdResBuf* chain, OdDbDatabase* db, const OdResBuf* end) {
  TagList out;
  for (const OdResBuf* rb = chain; rb != end; rb = rb->next().get()) {
    int c = rb->restype();
    switch (OdResBuf::kindOf(c)) {
      case OdResBuf::Kind::Point: {
        OdGePoint3d p = rb->getPoint3d();
        out.emplace_back(c, kt::dxf::formatDouble(p.x));
        out.emplace_back(c + 10, kt::dxf::formatDouble(p.y));
        out.emplace_back(c + 20, kt::dxf::formatDouble(p.z));
        break;
      }
      case OdResBuf::Kind::Double:
        out.emplace_back(c, kt::dxf::formatDouble(rb->getDouble()));
        break;
      case OdResBuf::Kind::Int8: case OdResBuf::Kind::Int16: case OdResBuf::Kind::Int32:
      case OdResBuf::Kind::Int64: case OdResBuf::Kind::Bool:
        out.emplace_back(c, kt::dxf::formatInt(rb->getInt64()));
        break;
      case OdResBuf::Kind::ObjectId: case OdResBuf::Kind::Handle: {
        OdDbObjectId id = rb->getObjectId(db);
        // A handle has a meaning only within its own drawing, so an id from another one is refused
        // rather than stored.
        if (!id.isNull() && db && id.database() != db) {
          throw OdError(eWrongDatabase, "Data refer to an object of another drawing");
        }
        uint64_t h = id.isNull() ? rb->getHandle().value() : id.getHandle().value();
        out.emplace_back(c, kt::dxf::formatHandle(h));
        break;
      }
      case OdResBuf::Kind::Binary:
        out.emplace_back(c, rb->getBinaryChunk());
        break;
      case OdResBuf::Kind::None:
        break;  // an end-of-list item has no place in stored data
      default:
        out.emplace_back(c, encodeText(db, rb->getString()));
        break;
    }
  }
  return out;
}

// An empty `app` returns the data of all applications in one chain; otherwise the first match,
// compared without case, ends the search. Each part begins with its 1001 item, and null means
// nothing was found.
OdResBufPtr read(const OdDbObject& obj, const OdString& app) {
  const TagList& tags = obj.tags();
  std::size_t n = tags.size(), i = 0;
  while (i < n && tags[i].code != 1001) ++i;
  OdDbDatabase* db = obj.database();
  OdResBufPtr head, tail;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && tags[j].code != 1001) ++j;
    OdString name = decodeText(db, tags[i].value);
    if (app.isEmpty() || name.equalsNoCase(app)) {
      OdResBufPtr part = tagsToChain(tags, i, j, db);
      if (head.isNull()) head = part;
      else tail->setNext(part);
      // A part holds several items, so the next one must be linked after its last.
      tail = part.isNull() ? tail : part->last();
      if (!app.isEmpty()) break;
    }
    i = j;
  }
  return head;
}

// Replaces the data of the applications named in the chain and leaves those of others as they are;
// a null chain changes nothing. Each application is stored before the next is looked at, so an
// error further on leaves the earlier ones in place.
void write(OdDbObject& obj, const OdResBuf* chain) {
  OdDbDatabase* db = obj.database();
  TagList& tags = obj.tags();
  for (const OdResBuf* rb = chain; rb;) {
    if (rb->restype() != OdResBuf::kDxfRegAppName) {
      throw OdError(eInvalidInput, "XDATA must start with an application name (1001)");
    }
    OdString app = rb->getString();
    const OdResBuf* end = rb->next().get();
    while (end && end->restype() != OdResBuf::kDxfRegAppName) end = end->next().get();
    // The application's group as groups, without the chain's tail.
    TagList group = chainToTags(rb, db, end);
    std::size_t n = tags.size(), i = 0;
    while (i < n && tags[i].code != 1001) ++i;
    // Stays at the end when the application has no data yet, so that nothing is erased and the new
    // groups are appended.
    std::size_t at = n;
    std::size_t stop = n;
    for (; i < n;) {
      std::size_t j = i + 1;
      while (j < n && tags[j].code != 1001) ++j;
      if (decodeText(db, tags[i].value).equalsNoCase(app)) {
        at = i;
        stop = j;
        break;
      }
      i = j;
    }
    if (at < n) tags.erase(tags.begin() + static_cast<long>(at), tags.begin() + static_cast<long>(stop));
    // A 1001 with nothing after it only removes the old data. Otherwise the new groups go where
    // the old ones were: with old data at 6 to 8, three tags are erased and the insertion is at 6.
    if (group.size() > 1) {
      if (db) odDbRegisterApp(db, app);
      tags.insert(tags.begin() + static_cast<long>(std::min(at, tags.size())), group.begin(),
                  group.end());
    }
    rb = end;
  }
}

}  // namespace kt::xdata
