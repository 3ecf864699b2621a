// The plug-in's handler in the Qarn_wyc table's document-action slot: action 23 writes the
// collective invoice, every other action goes on to the handler the host had there.
#include "export/document_hook.h"

#include "export/invoice_writer.h"
#include "host/host_entries.h"
#include "host/host_types.h"
#include "mismatch/mismatch_list.h"

DocumentHookState g_documentHook = {};

void ResetDocumentHook() { g_documentHook = DocumentHookState{}; }

namespace {

// A table's object, prepared, with its record buffer and the record size it gives; null and 0
// when the host has no object for the number, so that a missing table is never touched.
struct PreparedTable {
  unsigned char* record;
  int16_t recordSize;
};

PreparedTable Prepare(int number) {
  HostTable table = HostTableByNumber(number);
  if (table == nullptr) return {nullptr, 0};
  HostTablePrepare(table, kTablePrepareAll);
  return {TableRecordBuffer(table), TableRecordSize(table)};
}

// The handler the host had in the slot, when one is known: never the hook itself (a slot that
// already held it, left by an earlier load of the plug-in that was never detached, says nothing
// of the host's own handler) and never null.
bool IsHostHandler(DocumentActionHandler handler) {
  return handler != nullptr && handler != &DocumentActionHook;
}

int32_t RemoveHook() {
  if (g_documentHook.hookedTable != nullptr) {
    // Without a known handler of the host's there is nothing to put back: the slot keeps the
    // hook rather than a null or a handler that calls itself.
    if (IsHostHandler(g_documentHook.savedHandler))
      SetTableActionHandler(g_documentHook.hookedTable, g_documentHook.savedHandler);
    g_documentHook.hookedTable = nullptr;
  }
  return 0;
}

int32_t InstallHook() {
  if (g_documentHook.hookedTable != nullptr) return 0;  // already in place: the saved handler stays

  HostTable table = HostTableByNumber(kTableDocument);
  if (table != nullptr && TableRecordSize(table) == kSizeDocument) {
    const DocumentActionHandler previous = TableActionHandler(table);
    g_documentHook.savedHandler = IsHostHandler(previous) ? previous : nullptr;
    SetTableActionHandler(table, &DocumentActionHook);
    g_documentHook.hookedTable = table;
    return 0;
  }
  // The handshake reports the refusal; the install only records which table was wrong.
  FillTableSizeNode(&g_documentHook.hookNode, kTableNameDocument, kSizeDocument, table);
  AppendMismatch(&g_documentHook.hookNode);
  return -1;
}

}  // namespace

int32_t SetDocumentHook(int32_t install) { return install != 0 ? InstallHook() : RemoveHook(); }

int32_t RestoreDocumentHandler() { return RemoveHook(); }

extern "C" int32_t HOST_CDECL DocumentActionHook(uintptr_t action, uintptr_t a2, uintptr_t count,
                                                 uintptr_t a4, uintptr_t a5, uintptr_t a6,
                                                 uintptr_t a7, uintptr_t a8, uintptr_t a9,
                                                 uintptr_t a10, uintptr_t a11) {
  // Both tables are prepared for every action, the forwarded ones included.
  const PreparedTable document = Prepare(kTableDocument);
  const PreparedTable k9 = Prepare(kTableK9);

  if (static_cast<int32_t>(action) != kActionCollectiveInvoice) {
    // A host whose handler is not known (an empty slot, or one that held the hook already) has
    // no handler to go on to: the action answers 0, as an action the host does not handle.
    if (!IsHostHandler(g_documentHook.savedHandler)) return 0;
    return g_documentHook.savedHandler(action, a2, count, a4, a5, a6, a7, a8, a9, a10, a11);
  }
  // Without the document table, or with records too short for the fields the writer reads,
  // there is no record to read.
  if (document.record != nullptr &&
      document.recordSize >= static_cast<int32_t>(document_record::kFieldsEnd)) {
    WriteCollectiveInvoice(reinterpret_cast<const int32_t*>(count), a6,
                           reinterpret_cast<const int32_t*>(a7), a8, document.record, k9.record,
                           k9.recordSize);
  }
  return 0;
}
