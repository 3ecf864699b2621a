// The list of host tables whose record size differs from the plug-in's.
#pragma once

#include <cstdint>

#include "host/host_types.h"

// One table's record-size comparison and its link in the list.
struct TableSizeNode {
  int32_t expectedSize;
  int32_t hostSize;  // the object's int16 size widened with its sign; 0 without an object
  const char* name;
  TableSizeNode* next;
};

// Head of the list; null while it is empty. Nodes are static records of their owners. The
// list's one piece of state: read it freely, change it only through the routines below.
extern TableSizeNode* g_mismatchList;

// Empties the list, as a fresh load of the plug-in finds it.
void ResetMismatchList();

// Appends `node` (whose next is null) unless it is already in the list; returns -1.
int32_t AppendMismatch(TableSizeNode* node);
// Appends `node` when its sizes differ and returns -1; returns 0 when they agree.
int32_t NoteTableSize(TableSizeNode* node);
// Fills a node for a table the host answered with `table` (null: host size 0), next null.
void FillTableSizeNode(TableSizeNode* node, const char* name, int32_t expectedSize,
                       HostTable table);
