// The list of host entries checked against itself and, on i386, against the entries' C
// signatures: the argument bytes the thunk table, the fallback stubs and the ZEFIRA double's
// decorated names take from the list are what each entry really removes. (The stub column is
// checked against the fallback rule in frame/fallback_rule.cpp.)
#include "host/host_entries.h"

namespace {

enum class Convention { ENTRY_REMOVES, CALLER_REMOVES };

// What an entry of this signature would remove on return as stdcall on this platform: each
// parameter rounded up to a whole 4-byte word, a double two of them.
template <typename Signature>
struct StdcallBytes;
template <typename Result, typename... Parameters>
struct StdcallBytes<Result(Parameters...)> {
  static constexpr unsigned value =
      (0u + ... + static_cast<unsigned>((sizeof(Parameters) + 3) / 4 * 4));
};

#if defined(__i386__) || defined(_M_IX86)
constexpr bool kSizesAreThoseOfI386 = true;
#else
constexpr bool kSizesAreThoseOfI386 = false;
#endif

constexpr bool ArgumentBytesAgree(Convention convention, unsigned listed, unsigned fromSignature) {
  if (convention == Convention::CALLER_REMOVES) return listed == 0;
  if (listed % 4 != 0) return false;
  return !kSizesAreThoseOfI386 || listed == fromSignature;
}

}  // namespace

#define HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, result, parameters, arguments)  \
  static_assert(                                                                                 \
      ArgumentBytesAgree(Convention::convention, bytes, StdcallBytes<result parameters>::value), \
      #name ": the listed argument bytes are not what its parameters take");
#define HOST_ENTRY_VARIADIC(ordinal, name, kind, convention, bytes, stub, result, parameters, \
                            arguments, last)                                                  \
  static_assert(Convention::convention == Convention::CALLER_REMOVES,                         \
                #name ": a variadic entry leaves its arguments to the caller");               \
  HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, result, parameters, arguments)
#include "host/host_entry_list.h"
