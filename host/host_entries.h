// The host's services, exported by its library ZEFIRA by ordinal only.
//
// Each entry is stated once, in host/host_entry_list.h; the declarations and the ordinals here
// are generated from it. On Win32 each name is a call thunk of the frame that jumps through
// the entry's slot; natively the same names reach the simulated host.
//
// Calling conventions: an entry that removes its own arguments is stdcall (HOST_STDCALL); the
// others leave that to the caller (HOST_CDECL), the two variadic entries among them.
#pragma once

#include <cstdarg>
#include <cstdint>

#if defined(__i386__) || defined(_M_IX86)
#define HOST_STDCALL __attribute__((stdcall))
#define HOST_CDECL __attribute__((cdecl))
#else
#define HOST_STDCALL
#define HOST_CDECL
#endif
// The list's conventions (host/host_entry_list.h) as the attributes above.
#define HOST_CONVENTION_ENTRY_REMOVES HOST_STDCALL
#define HOST_CONVENTION_CALLER_REMOVES HOST_CDECL

// A host table object: opaque bytes of the host's, read only at the positions of host_types.h.
typedef unsigned char* HostTable;
// A host file handle, as HostFileOpen returns it; null means the open failed.
typedef void* HostFile;

// The host's ordinals: kOrdHostMessage = 52028, ... (kOrd and the entry's name).
enum HostOrdinal : unsigned {
#define HOST_ENTRY(ordinal, name, ...) kOrd##name = ordinal,
#include "host/host_entry_list.h"
};

// Text codes of HostConvertText.
enum : int { kCodeMazovia = 1, kCodeWindows1250 = 3 };

// HostProfile modes.
enum : int { kProfileRead = 1, kProfileWrite = 2 };

// Helpers for the consumers of the list: a parenthesized list without its parentheses, and the
// parameters of a variadic entry with its "...".
#define HOST_ENTRY_UNPARENTHESIZED(...) __VA_ARGS__
#define HOST_ENTRY_WITH_ELLIPSIS(...) (__VA_ARGS__, ...)

// The entries the plug-in calls: those bound through slots (host/host_entry_list.h says what
// each does). 30005 and 30007 are reached without a C declaration: the frame jumps to the
// translator through its import, and the load step looks the hook up.
extern "C" {
#define HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, result, parameters, arguments) \
  HOST_ENTRY_DECLARATION_##kind(name, HOST_CONVENTION_##convention, result, parameters)
#define HOST_ENTRY_VARIADIC(ordinal, name, kind, convention, bytes, stub, result, parameters, \
                            arguments, last)                                                  \
  HOST_ENTRY_DECLARATION_##kind(name, HOST_CONVENTION_##convention, result,                   \
                                HOST_ENTRY_WITH_ELLIPSIS parameters)
#define HOST_ENTRY_DECLARATION_SLOT(name, convention, result, parameters) \
  result convention name parameters;
#define HOST_ENTRY_DECLARATION_STATIC_IMPORT(name, convention, result, parameters)
#define HOST_ENTRY_DECLARATION_LOOKED_UP(name, convention, result, parameters)
#include "host/host_entry_list.h"
#undef HOST_ENTRY_DECLARATION_SLOT
#undef HOST_ENTRY_DECLARATION_STATIC_IMPORT
#undef HOST_ENTRY_DECLARATION_LOOKED_UP
}  // extern "C"
