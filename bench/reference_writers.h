// Two hand-written writers of the invoice file's bytes, for comparison with the plug-in: one
// built on std::to_chars into one buffer, one on snprintf. They take the positions' values
// already resolved (texts in Windows-1250) and write the whole file into one buffer; an amount
// exactly halfway between two printable results is moved a step away from zero first, so that
// the library's correct rounding gives the invoice's half-away-from-zero result. The benchmarks
// check their bytes equal to the plug-in's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/bench_document.h"

namespace bench {

// A buffer that holds the file of `positions` positions of `document`.
size_t ReferenceBufferSize(const BenchDocument& document, int64_t positions);

// Each writes the file of `positions` positions (the document's cycle repeated) into `buffer`
// of `size` bytes and returns its length; both abort when the buffer is too small.
size_t WriteWithToChars(const BenchDocument& document, int64_t positions, char* buffer,
                        size_t size);
size_t WriteWithSnprintf(const BenchDocument& document, int64_t positions, char* buffer,
                         size_t size);

}  // namespace bench
