// Tests of the RX layer: class registration errors, checked casts, protocol extensions and
// reference counting.
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdError.h"
#include "db/OdRxClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A class that each test registers by itself with rxInit(), so registration can be tested from the
// unregistered state. Its destructor counts, which makes the moment of deletion visible.
class KtTestWidget : public OdRxObject {
  KT_RX_DECLARE_MEMBERS(KtTestWidget)
 public:
  ~KtTestWidget() override { ++destroyed; }
  static int destroyed;
};
// The count is static and carries over from test to test, so a test that reads it must set it to
// zero first.
int KtTestWidget::destroyed = 0;
// Gives the class its parent, its factory function, its DXF name and its application name. The
// registration test reads the parent and both names back from desc().
KT_RX_DEFINE_MODULE_CLASS(KtTestWidget, OdRxObject, &odrxCreateInstance<KtTestWidget>,
                          "KTWIDGET", "KtTestApp")

class KtTestGadget : public KtTestWidget {
  KT_RX_DECLARE_MEMBERS(KtTestGadget)
};
KT_RX_DEFINE_MODULE_CLASS(KtTestGadget, KtTestWidget, &odrxCreateInstance<KtTestGadget>, "", "")

// The assertions raised while a test runs.
std::vector<std::string> g_asserts;
// Stores the text and returns, so execution goes on after the assertion and the OdError that
// follows can be caught. The file and line arguments are dropped.
void recordAssert(const char* text, const char*, int) { g_asserts.emplace_back(text); }

// Replaces the assert handler for the length of a test and unregisters the test classes
// afterwards, so each test starts with both unregistered.
class OdRxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global; without this, the exact counts checked in the tests would include
    // messages of earlier ones.
    g_asserts.clear();
    m_previous = odSetAssertHandler(&recordAssert);
  }
  void TearDown() override {
    odSetAssertHandler(m_previous);
    // desc() is null while a class is not registered, and rxUninit() would then raise, so it is
    // asked first. The derived class goes before its parent, the reverse of the order in which the
    // tests register them.
    if (KtTestGadget::desc()) KtTestGadget::rxUninit();
    if (KtTestWidget::desc()) KtTestWidget::rxUninit();
  }
  OdAssertHandler m_previous = nullptr;
};

bool endsWith(const std::string& s, const std::string& tail) {
  // The length is compared first: with a shorter s the unsigned subtraction would wrap round to a
  // huge position and compare() would throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(OdRxTest, RegisteringAClassTwiceAssertsAndRaises313) {
  KtTestWidget::rxInit();
  ASSERT_NE(KtTestWidget::desc(), nullptr);
  EXPECT_EQ(KtTestWidget::desc()->name(), "KtTestWidget");
  EXPECT_EQ(KtTestWidget::desc()->dxfName(), "KTWIDGET");
  EXPECT_EQ(KtTestWidget::desc()->appName(), "KtTestApp");
  EXPECT_EQ(KtTestWidget::desc()->myParent(), OdRxObject::desc());
  EXPECT_EQ(odrxFindClass("KtTestWidget"), KtTestWidget::desc());
  EXPECT_EQ(odrxFindClassByDxfName("KTWIDGET"), KtTestWidget::desc());
  EXPECT_TRUE(g_asserts.empty());

  try {
    // This call has to do two things, report through the assert handler and then throw. If it
    // returns, FAIL() ends the test body, and TearDown() still unregisters the class.
    KtTestWidget::rxInit();
    FAIL() << "the second registration must raise";
  } catch (const OdError& e) {
    // Checked as a number and by name, which pins the numeric value of the constant as well.
    EXPECT_EQ(e.code(), 313);
    EXPECT_EQ(e.code(), eAlreadyRegistered);
  }
  // ASSERT rather than EXPECT, because the next lines read g_asserts[0], which must exist.
  ASSERT_EQ(g_asserts.size(), 1u);
  EXPECT_TRUE(endsWith(g_asserts[0], "is already initialized.")) << g_asserts[0];
  EXPECT_NE(g_asserts[0].find("KtTestWidget"), std::string::npos);
  // The first registration stays usable.
  EXPECT_EQ(odrxFindClass("KtTestWidget"), KtTestWidget::desc());
}

TEST_F(OdRxTest, UnregisteringAClassNotRegisteredAssertsAndRaises255) {
  try {
    KtTestWidget::rxUninit();
    FAIL() << "unregistering without registration must raise";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), 255);
    EXPECT_EQ(e.code(), eNotRegistered);
  }
  ASSERT_EQ(g_asserts.size(), 1u);
  EXPECT_TRUE(endsWith(g_asserts[0], "is not initialized yet.")) << g_asserts[0];

  // Registered and unregistered once: a second unregistration is again an error.
  KtTestWidget::rxInit();
  KtTestWidget::rxUninit();
  EXPECT_EQ(odrxFindClass("KtTestWidget"), nullptr);
  EXPECT_THROW(KtTestWidget::rxUninit(), OdError);
  // One message comes from the first failed call and one from the last; the valid rxInit() and
  // rxUninit() pair between them adds none.
  EXPECT_EQ(g_asserts.size(), 2u);
}

TEST_F(OdRxTest, ANameRegisteredByAnotherClassIsRefused) {
  // Creates the descriptor directly, without a C++ class behind it, which shows that the refusal
  // depends on the name and not on a class being initialized twice.
  OdRxClass* own = newOdRxClass("KtTestDuplicateName", OdRxObject::desc());
  try {
    newOdRxClass("KtTestDuplicateName", OdRxObject::desc());
    // ADD_FAILURE() lets the test run on, where FAIL() would return and leave the name registered
    // for later tests, since TearDown() doesn't know this descriptor.
    ADD_FAILURE() << "no error";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), eAlreadyRegistered);
  }
  deleteOdRxClass(own);
  EXPECT_EQ(odrxFindClass("KtTestDuplicateName"), nullptr);
  deleteOdRxClass(nullptr);  // allowed, does nothing
}

TEST_F(OdRxTest, ClassesCreateInstancesOfThemselves) {
  // The parent is registered before the class derived from it.
  KtTestWidget::rxInit();
  KtTestGadget::rxInit();
  // create() goes through the factory function named in the class definition, so the descriptor
  // alone is enough to make an object of the right class.
  OdRxObjectPtr obj = KtTestGadget::desc()->create();
  ASSERT_FALSE(obj.isNull());
  EXPECT_EQ(obj->isA(), KtTestGadget::desc());
  EXPECT_TRUE(obj->isKindOf(KtTestWidget::desc()));
  EXPECT_TRUE(obj->isKindOf(OdRxObject::desc()));
  EXPECT_FALSE(obj->isKindOf(OdDbLayerTableRecord::desc()));
  EXPECT_TRUE(KtTestGadget::desc()->isDerivedFrom(KtTestWidget::desc()));
  EXPECT_FALSE(KtTestWidget::desc()->isDerivedFrom(KtTestGadget::desc()));
  // A class without a factory function can't be instantiated: create() answers null instead of
  // raising.
  OdRxClass abstract("KtTestAbstract", OdRxObject::desc(), nullptr, "", "");
  EXPECT_TRUE(abstract.create().isNull());
}

TEST_F(OdRxTest, CheckedConversionsRaiseNotThatKindOfClass) {
  // Held as a pointer to the common base class, so the compiler can't tell what it is and the
  // conversions below must check at run time.
  OdRxObjectPtr linetype(OdDbLinetypeTableRecord::createObject().get());

  // Implicit conversion between unrelated classes checks the class.
  try {
    OdDbLayerTableRecordPtr layer = linetype;
    FAIL() << "converted a linetype into a layer";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
    // The description names both the actual class and the wanted one.
    std::string text = e.description().utf8();
    EXPECT_NE(text.find("OdDbLinetypeTableRecord"), std::string::npos) << text;
    EXPECT_NE(text.find("OdDbLayerTableRecord"), std::string::npos) << text;
  }
  // Building the smart pointer from a raw pointer goes through the same check, and the error can
  // be caught by its own type.
  EXPECT_THROW(OdDbLayerTableRecordPtr(linetype.get()), OdError_NotThatKindOfClass);

  // A conversion that fits keeps the object; null always converts to null.
  OdDbLinetypeTableRecordPtr lt = linetype;
  EXPECT_EQ(lt.get(), linetype.get());
  OdSmartPtr<OdDbSymbolTableRecord> rec = linetype;
  // Both sides are brought to the base type, so the comparison is about the identity of the
  // object.
  EXPECT_EQ(static_cast<OdRxObject*>(rec.get()), linetype.get());
  OdRxObjectPtr none;
  OdDbLayerTableRecordPtr fromNull = none;
  EXPECT_TRUE(fromNull.isNull());

  // cast() answers null instead of raising.
  EXPECT_TRUE(OdDbLayerTableRecord::cast(linetype).isNull());
  EXPECT_FALSE(OdDbLinetypeTableRecord::cast(linetype).isNull());
  EXPECT_TRUE(OdDbLayerTableRecord::cast(nullptr).isNull());
}

TEST_F(OdRxTest, ProtocolExtensionsAreFoundOnTheClassChainAndGoWithDelX) {
  KtTestWidget::rxInit();
  KtTestGadget::rxInit();
  // The extension is a KtTestWidget but is registered under KtTestGadget below: the class serves
  // as the lookup key and need not be the class of the extension object.
  OdRxObjectPtr extension = KtTestWidget::desc()->create();
  // Registered on the base class of all records: every record finds it, other objects not.
  OdDbSymbolTableRecord::desc()->addX(KtTestGadget::desc(), extension.get());
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
  EXPECT_EQ(layer->queryX(KtTestGadget::desc()), extension.get());
  EXPECT_EQ(lt->queryX(KtTestGadget::desc()), extension.get());
  // KtTestWidget doesn't derive from OdDbSymbolTableRecord, so the search up its class chain never
  // meets the extension.
  EXPECT_EQ(extension->queryX(KtTestGadget::desc()), nullptr);
  // The object itself answers for its own classes.
  EXPECT_EQ(layer->queryX(OdDbSymbolTableRecord::desc()), layer.get());
  // delX() hands the extension back. It has to be removed here because the record class outlives
  // the test, while TearDown() unregisters the class used as key.
  OdRxObjectPtr removed = OdDbSymbolTableRecord::desc()->delX(KtTestGadget::desc());
  EXPECT_EQ(removed.get(), extension.get());
  EXPECT_EQ(layer->queryX(KtTestGadget::desc()), nullptr);
}

TEST_F(OdRxTest, TheLastReferenceDeletesAndStaticObjectsAreNeverDeleted) {
  KtTestWidget::rxInit();
  // Earlier tests have destroyed widgets too, so the count starts afresh.
  KtTestWidget::destroyed = 0;
  {
    OdRxObjectPtr a = KtTestWidget::desc()->create();
    // The object comes out of create() with one reference, which a now holds; there is no extra
    // one to release.
    EXPECT_EQ(a->numRefs(), 1);
    {
      OdRxObjectPtr b = a;
      EXPECT_EQ(a->numRefs(), 2);
    }
    EXPECT_EQ(a->numRefs(), 1);
    // Moving hands the reference over instead of adding one: the count stays 1 and the source
    // becomes null.
    OdRxObjectPtr moved = std::move(a);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(moved->numRefs(), 1);
    EXPECT_EQ(KtTestWidget::destroyed, 0);
  }
  EXPECT_EQ(KtTestWidget::destroyed, 1);

  {
    // Lives on the stack, so smart pointers must not delete it. The count stays 1 with two
    // pointers to it, and because p and q are declared later they go before the object does.
    OdStaticRxObject<KtTestWidget> member;
    OdRxObjectPtr p(&member);
    OdRxObjectPtr q = p;
    EXPECT_EQ(member.numRefs(), 1);
  }
  // One from the block above plus one for the stack object; a delete through p or q would have
  // raised the count further.
  EXPECT_EQ(KtTestWidget::destroyed, 2) << "only the member's own destructor ran";
}

}  // namespace
