// Texts for the codes the registry answers when its database cannot be used as asked.
#include "platform/registry/registry_error_text.h"

#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/registry/transaction.h"

namespace zel::registry {

// A pure lookup from a result code to a fixed English phrase. It keeps no state and never touches
// the database, so it also works when the database could not be opened at all. The phrases name no
// path or key, so a caller that wants them in its message has to add them.
std::string RegistryErrorText(DWORD code) {
  switch (code) {
    case ERROR_BUSY:
      return "the registry is busy: another program kept it locked for writing";
    case ERROR_ACCESS_DENIED:
      return "access denied: the registry file or key is read-only";
    case ERROR_REGISTRY_CORRUPT:
      return "the registry database is damaged";
    case ERROR_NOT_REGISTRY_FILE:
      return "the registry file is not a registry database (another program's file, or another version)";
    case ERROR_DIRECTORY:
      return "the registry path is not a file";
    case ERROR_CANTOPEN:
      return "the registry database cannot be opened (a missing folder, or no permission)";
    case ERROR_REGISTRY_IO_FAILED:
      return "the registry database could not be read or written (disk full or an I/O error)";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "not enough memory";
    case ERROR_FILE_NOT_FOUND:
      return "not found";
    case ERROR_KEY_DELETED:
      return "the key was deleted meanwhile";
    case ERROR_TRANSACTIONAL_CONFLICT:
      return "a change outside the open registry transaction of the same thread";
    default:
      // Codes without a phrase keep their number in decimal: ERROR_TRANSACTION_NOT_ACTIVE has no
      // case above and comes out as "error 6701".
      return "error " + std::to_string(code);
  }
}

}  // namespace zel::registry
