// The attach-time comparison of record sizes, and the report the host asks for on refusal.
#pragma once

#include <cstdint>

#include "host/host_types.h"
#include "mismatch/mismatch_list.h"

// The handshake's state: its three nodes, filled at every attach in this order. Read it
// freely, change it only through the routines below.
struct HandshakeState {
  TableSizeNode dDek;
  TableSizeNode document;
  TableSizeNode k9;
};
extern HandshakeState g_handshake;

// As a fresh load of the plug-in finds it: three empty nodes.
void ResetHandshake();

inline constexpr int kReportBufferSize = 3072;

// 0 when the attach is accepted (hook in place, notice shown), -1 when refused.
int32_t RecordSizeHandshake();
// The differing tables, or the version message when none differ.
void ShowMismatchReport();
