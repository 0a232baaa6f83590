// The shared reference count: made with one reference, deleted by the last release only.
#include "platform/com/ref_counted.h"

#include <gtest/gtest.h>

#include "platform/com/com_objects.h"

namespace {

// Checks that the shared reference count starts at one and deletes the object when it reaches
// zero, which the object reports by setting the caller's flag in its destructor.
class CountedObject final : public zel::com::RefCounted<CountedObject, IUnknown> {
 public:
  explicit CountedObject(bool* deleted) : m_deleted(deleted) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }

 private:
  // The destructor is private, so the base needs this to delete the object.
  friend class zel::com::RefCounted<CountedObject, IUnknown>;
  ~CountedObject() { *m_deleted = true; }
  bool* m_deleted;
};

TEST(RefCounted, TheLastReleaseDeletesTheObject) {
  bool deleted = false;
  IUnknown* object = new CountedObject(&deleted);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(deleted);
}

}  // namespace
