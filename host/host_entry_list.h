// The host library ZEFIRA's entries, one line each: the one place where an entry's ordinal, name,
// calling convention, argument bytes, fallback and C signature are stated. Everything else that
// names an entry is generated from these lines or checked against them:
//   host/host_entries.h             the declarations and the HostOrdinal enum
//   host/host_entry_checks.cpp      the checks of the bytes column against the signatures
//   frame/win32/host_entry_table.S  slot, call thunk, lazy entry, initializer and row of each
//   frame/fallback_rule.cpp         the check of the stub column against the fallback rule
//   sim/host_model.h                the simulated host's entry methods
//   sim/native_entries.cpp          the native entries that forward to it (and the ZEFIRA double's)
//   tools/zefira-def                the ZEFIRA double's .def and the plug-in's import of 30005
// Adding an entry is one line here (and its model method's body in sim/).
//
//   HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, result, (parameters), (arguments))
//   HOST_ENTRY_VARIADIC(..., last)   the same for an entry whose parameters end in "..." after
//                                    the parameter `last`; the model takes a va_list there
//
// kind        SLOT: bound through a slot of the frame's entry table at load, in the order of
//             these lines; STATIC_IMPORT: bound by the platform loader (a static import);
//             LOOKED_UP: looked up by the load step, never bound to a slot
// convention  ENTRY_REMOVES: the entry removes its arguments on return (stdcall);
//             CALLER_REMOVES: the caller removes them (cdecl)
// bytes       what the entry removes on return: its parameters' sizes on i386, each rounded up to
//             4 (a double counts 8); 0 for CALLER_REMOVES. Checked against the signature
// stub        STUB or NO_STUB: whether a host that lacks the entry, answered Ignore, gets a
//             fallback stub in its place (the ordinal's last digits decide, frame/fallback_rule.h)
// result, (parameters), (arguments)
//             the C signature, and the parameters' names in order
//
// Define HOST_ENTRY (and HOST_ENTRY_VARIADIC, which otherwise reads as HOST_ENTRY) before
// including this file; it undefines both at its end, so it can be included again. It holds only
// comments and macro invocations: plain C++, the preprocessor of a GAS source and tools read it.

#ifndef HOST_ENTRY_VARIADIC
#define HOST_ENTRY_VARIADIC(ordinal, name, kind, convention, bytes, stub, result, parameters, \
                            arguments, last)                                                  \
  HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, result, parameters, arguments)
#endif

// clang-format off

// 52028: shows a message (Mazovia, with host markup). Flags 1, 0x5001 or 0xC001.
HOST_ENTRY(52028, HostMessage, SLOT, ENTRY_REMOVES, 12, STUB, int, (const char* title, const char* text, int flags), (title, text, flags))
// 52029: the host formats `format` with the further values and shows it.
HOST_ENTRY_VARIADIC(52029, HostMessageF, SLOT, CALLER_REMOVES, 0, NO_STUB, int, (const char* title, const char* format, int flags), (title, format, flags), flags)
// 52158: converts `source` (may equal `destination`) from code `from` to code `to`, same length.
HOST_ENTRY(52158, HostConvertText, SLOT, ENTRY_REMOVES, 16, NO_STUB, int, (char* destination, const char* source, int from, int to), (destination, source, from, to))
// 38417: bound at load, never called.
HOST_ENTRY(38417, HostUnused38417, SLOT, ENTRY_REMOVES, 0, NO_STUB, int, (), ())
// 21285: a zero-filled block of count*size bytes, or null.
HOST_ENTRY(21285, HostCalloc, SLOT, CALLER_REMOVES, 0, NO_STUB, void*, (uint32_t count, uint32_t size), (count, size))
// 21287: returns a block from HostCalloc.
HOST_ENTRY(21287, HostFree, SLOT, CALLER_REMOVES, 0, NO_STUB, void, (void* block), (block))
// 52224: reads (mode 1: `argument` points at the destination's address) or writes (mode 2:
// `argument` points at the value) one setting. Read: low 16 bits 0 means the value was stored.
HOST_ENTRY(52224, HostProfile, SLOT, CALLER_REMOVES, 0, STUB, int, (int mode, const char* section, const char* key, const char* format, va_list argument), (mode, section, key, format, argument))
// 52178: rounds to a 32-bit integer.
HOST_ENTRY(52178, HostRoundToInt, SLOT, ENTRY_REMOVES, 8, NO_STUB, int, (double value), (value))
// 52256: the table object for a table number, or null.
HOST_ENTRY(52256, HostTableByNumber, SLOT, ENTRY_REMOVES, 4, STUB, HostTable, (int table), (table))
// 52023: shows dialog `dialog`; it may change the 16-bit value at `value`.
HOST_ENTRY(52023, HostShowDialog, SLOT, CALLER_REMOVES, 0, NO_STUB, int, (int dialog, void* value, int reserved, const char* text), (dialog, value, reserved, text))
// 52030: shows an error message.
HOST_ENTRY(52030, HostErrorMessage, SLOT, ENTRY_REMOVES, 4, NO_STUB, int, (const char* text), (text))
// 52265 / 52266: addresses of the host's 16-bit and 32-bit search context values.
HOST_ENTRY(52265, HostCurrentWord, SLOT, ENTRY_REMOVES, 0, NO_STUB, int16_t*, (), ())
HOST_ENTRY(52266, HostCurrentLong, SLOT, ENTRY_REMOVES, 0, NO_STUB, int32_t*, (), ())
// 30204: today's date text into a 12-byte buffer.
HOST_ENTRY(30204, HostTodayText, SLOT, ENTRY_REMOVES, 4, STUB, int, (char* buffer), (buffer))
// 52434: 0 before a search, 1 after it.
HOST_ENTRY(52434, HostQuietMode, SLOT, ENTRY_REMOVES, 4, NO_STUB, int, (int mode), (mode))
// 52534: opens a file (`mode` as the C library's fopen takes it); null on failure.
HOST_ENTRY(52534, HostFileOpen, SLOT, ENTRY_REMOVES, 20, NO_STUB, HostFile, (const char* name, const char* mode, int a, int b, int c), (name, mode, a, b, c))
// 52305: closes a file; below zero as fclose when its last flush failed.
HOST_ENTRY(52305, HostFileClose, SLOT, ENTRY_REMOVES, 4, NO_STUB, int, (HostFile file), (file))
// 52228, 52230, 52232, 52234: the progress indicator.
HOST_ENTRY(52228, HostProgressOpen, SLOT, ENTRY_REMOVES, 4, STUB, int, (int id), (id))
HOST_ENTRY(52230, HostProgressClose, SLOT, ENTRY_REMOVES, 0, NO_STUB, int, (), ())
HOST_ENTRY(52232, HostProgressStep, SLOT, ENTRY_REMOVES, 8, STUB, int, (int done, int total), (done, total))
HOST_ENTRY(52234, HostProgressPoll, SLOT, ENTRY_REMOVES, 0, NO_STUB, int, (), ())
// 52465: makes the table's record buffer usable (the plug-in passes 255).
HOST_ENTRY(52465, HostTablePrepare, SLOT, ENTRY_REMOVES, 8, NO_STUB, int, (HostTable table, int mode), (table, mode))
// 52289: gross price for (2, VAT code, net price, 100).
HOST_ENTRY(52289, HostGrossPrice, SLOT, ENTRY_REMOVES, 20, NO_STUB, double, (int kind, int vat, double net, int scale), (kind, vat, net, scale))
// 52541: the host formats and writes to the file; below zero as fprintf on a full disk.
HOST_ENTRY_VARIADIC(52541, HostFilePrintf, SLOT, CALLER_REMOVES, 0, NO_STUB, int, (HostFile file, const char* format), (file, format), format)
// 52286: reads record `index` into the document record buffer; low 16 bits 0 means failure.
HOST_ENTRY(52286, HostReadRecord, SLOT, ENTRY_REMOVES, 20, NO_STUB, int, (int32_t source, int32_t index, uintptr_t arg6, int32_t zero, uintptr_t arg8), (source, index, arg6, zero, arg8))
// 52451: the text of a VAT rate code (selector 'S').
HOST_ENTRY(52451, HostVatText, SLOT, ENTRY_REMOVES, 16, NO_STUB, const char*, (int a, int b, const uint16_t* code, int selector), (a, b, code, selector))
// 52412: searches table 49 with the context values; low 16 bits non-zero means found.
HOST_ENTRY(52412, HostFindRecord, SLOT, ENTRY_REMOVES, 8, STUB, int, (int a, int b), (a, b))

// 30005: the host's structured-exception translator, which every attach makes the calling
// thread's (`exceptionPointers`: the platform's EXCEPTION_POINTERS).
HOST_ENTRY(30005, HostSeTranslator, STATIC_IMPORT, CALLER_REMOVES, 0, NO_STUB, void, (unsigned code, void* exceptionPointers), (code, exceptionPointers))
// 30007: the host's delay-load notification hook, which governs the loading of NOVRT.dll
// (`info`: the platform's DelayLoadInfo; the answer a service's address, or null).
HOST_ENTRY(30007, HostDelayLoadHook, LOOKED_UP, ENTRY_REMOVES, 8, NO_STUB, void*, (unsigned notification, void* info), (notification, info))

// clang-format on

#undef HOST_ENTRY
#undef HOST_ENTRY_VARIADIC
