// Annotative XDATA: "AcadAnnotative" {version, flag} and "AcadAnnoPO" 1.
#include "db/OdDbAnnotative.h"

#include "db/OdDbObject.h"

// Reads and writes an object's annotative state as two XDATA groups. The reader takes the second
// 16-bit integer of the first group as the flag, the one before it being the version, and reports
// false when there is none. The writer builds both groups as one chain for a single setXData call.
bool odDbIsAnnotative(const OdDbObject& obj, bool* matchOrientation) {
  bool annotative = false;
  OdResBufPtr rb = obj.xData("AcadAnnotative");
  int ints = 0;
  for (OdResBufPtr p = rb; !p.isNull(); p = p->next()) {
    if (p->restype() == OdResBuf::kDxfXdInteger16 && ++ints == 2) {
      annotative = p->getInt16() != 0;
      break;
    }
  }
  if (matchOrientation) {
    *matchOrientation = false;
    OdResBufPtr po = obj.xData("AcadAnnoPO");
    for (OdResBufPtr p = po; !p.isNull(); p = p->next()) {
      if (p->restype() == OdResBuf::kDxfXdInteger16) *matchOrientation = p->getInt16() != 0;
    }
  }
  return annotative;
}

void odDbSetAnnotative(OdDbObject& obj, bool annotative, bool matchOrientation) {
  bool hadData = !obj.xData("AcadAnnotative").isNull();
  OdResBufPtr head = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString("AcadAnnotative"));
  // With no earlier data and nothing to set, the application name stays alone and no flag group is
  // started.
  if (annotative || hadData) {
    OdResBufPtr t = head->setNext(OdResBuf::newRb(OdResBuf::kDxfXdAsciiString, OdString("AnnotativeData")));
    t = t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdControlString, OdString("{")));
    t = t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, 1));
    t = t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, annotative ? 1 : 0));
    t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdControlString, OdString("}")));
  }
  OdResBufPtr po = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString("AcadAnnoPO"));
  // A cleared orientation flag is passed on as the bare application name, without a value.
  if (matchOrientation) po->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, 1));
  head->last()->setNext(po);
  obj.setXData(head);
}
