// Transaction handles: a kernel object naming one registry transaction, which rolls it back
// when its last handle goes without a commit.
#pragma once

#include "platform/kernel/handle_table.h"
#include "platform/registry/transaction_gate.h"

namespace zel::registry {

class TransactionObject : public zel::kernel::KernelObject {
 public:
  explicit TransactionObject(TransactionId id) : id(id) {}
  ~TransactionObject() override;
  const TransactionId id;
};

// The transaction a handle names; kNoTransaction for any other handle.
TransactionId TransactionOfHandle(HANDLE hTransaction);

}  // namespace zel::registry
