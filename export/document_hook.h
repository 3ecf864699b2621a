// The plug-in's handler in the document table's action slot.
#pragma once

#include <cstdint>

#include "host/host_types.h"
#include "mismatch/mismatch_list.h"

inline constexpr int32_t kActionCollectiveInvoice = 23;

// The hook's state, one record for the process: read it freely, change it only through the
// routines below.
struct DocumentHookState {
  HostTable hookedTable;               // the table-112 object whose slot holds the hook; null
                                       // while the hook is not in place
  DocumentActionHandler savedHandler;  // the handler that was in that slot before, when known
  TableSizeNode hookNode;              // the install's own record of a failed install
};
extern DocumentHookState g_documentHook;

// As a fresh load of the plug-in finds it: not installed, no handler known, an empty node.
void ResetDocumentHook();

// Non-zero installs (0 in place, -1 refused), zero removes (0).
int32_t SetDocumentHook(int32_t install);
int32_t RestoreDocumentHandler();

extern "C" int32_t HOST_CDECL DocumentActionHook(uintptr_t action, uintptr_t a2, uintptr_t count,
                                                 uintptr_t a4, uintptr_t a5, uintptr_t a6,
                                                 uintptr_t a7, uintptr_t a8, uintptr_t a9,
                                                 uintptr_t a10, uintptr_t a11);
