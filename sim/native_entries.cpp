// The host entries as plain functions that reach the simulated host, one for every entry of the
// list bound through a slot. Natively the plug-in's code calls these in place of the frame's
// call thunks; on Win32 the ZEFIRA double exports the same functions by ordinal.
#include "sim/native_entries.h"

#include "host/host_entries.h"
#include "sim/host_model.h"

namespace sim {

HostEntryHooks g_hostEntryHooks;

void SetHostEntryHooks(const HostEntryHooks& hooks) { g_hostEntryHooks = hooks; }

}  // namespace sim

extern "C" {

#define HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, result, parameters, arguments) \
  NATIVE_ENTRY_##kind(name, HOST_CONVENTION_##convention, result, parameters, arguments)
#define HOST_ENTRY_VARIADIC(ordinal, name, kind, convention, bytes, stub, result, parameters,     \
                            arguments, last)                                                      \
  NATIVE_VARIADIC_ENTRY_##kind(name, HOST_CONVENTION_##convention, result, parameters, arguments, \
                               last)

#define NATIVE_ENTRY_SLOT(name, convention, result, parameters, arguments) \
  result convention name parameters {                                      \
    const sim::InsideHostEntry inside;                                     \
    return sim::Host().name arguments;                                     \
  }
// The model takes the further values as a va_list after the fixed arguments.
#define NATIVE_VARIADIC_ENTRY_SLOT(name, convention, result, parameters, arguments, last) \
  result convention name HOST_ENTRY_WITH_ELLIPSIS parameters {                            \
    const sim::InsideHostEntry inside;                                                    \
    va_list values;                                                                       \
    va_start(values, last);                                                               \
    const result answer = sim::Host().name(HOST_ENTRY_UNPARENTHESIZED arguments, values); \
    va_end(values);                                                                       \
    return answer;                                                                        \
  }
// The ZEFIRA double defines these itself, with the platform's types (sim/win32).
#define NATIVE_ENTRY_STATIC_IMPORT(name, convention, result, parameters, arguments)
#define NATIVE_ENTRY_LOOKED_UP(name, convention, result, parameters, arguments)

#include "host/host_entry_list.h"

}  // extern "C"
