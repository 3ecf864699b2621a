// Writes the collective sales invoice file for document action 23.
#pragma once

#include <cstdint>

inline constexpr char kInvoiceFileName[] = "qarn_zak_fakt_zbiorcza.txt";

// A position's net and gross unit prices, in ten-thousandths, by the invoice's price rule: the
// record's own, the k9 record's (the warehouse lookup runs for a record below the threshold that
// names an article), or the unit value with the host's gross price. The writer's own rule,
// exposed so that the benchmarks' reference writers start from the same values.
struct UnitPrices {
  double net;
  double gross;
};
UnitPrices ResolvePrices(const unsigned char* record, unsigned char* k9Record,
                         int16_t k9RecordSize);

// count: the number of records, read anew at every test; readArg6 and readArg8 are passed on to
// HostReadRecord, and the value behind readSource is read for every record. The two buffers
// are the document (112) and k9 (49) record buffers; k9Record may be null when the host has no
// k9 table, and k9RecordSize is the record size the k9 table's object gives (0 without one).
void WriteCollectiveInvoice(const int32_t* count, uintptr_t readArg6, const int32_t* readSource,
                            uintptr_t readArg8, unsigned char* documentRecord,
                            unsigned char* k9Record, int16_t k9RecordSize);
