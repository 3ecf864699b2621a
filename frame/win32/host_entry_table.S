# The host entry table: for every host entry the plug-in binds, in binding order,
#   an entry slot      the entry's current call target (first its lazy entry),
#   a call thunk       what every caller calls: one jump through the slot,
#   a lazy entry       binds the slot on the first call, then continues into the thunk,
#   an initializer     binds the slot at load; eax = 0 when bound, -1 when left empty,
# and a row of the table g_hostEntryRows (host_entry_table.h) that ties them together.
#
# The rows come from the list of host entries (host/host_entry_list.h), one for each entry bound
# through a slot, in the list's order. The thunk is named as the C++ callers reference the
# entry: stdcall "_Name@N" (N = argument bytes the entry removes, a double counting 8), cdecl
# "_Name".

        .section .rdata,"dr"
        .balign 4
        .globl _g_hostEntryRows
_g_hostEntryRows:

# ENTRY_ROW ordinal, thunk, bytes: one row. `bytes` is what the entry removes on return
# (0 when the caller removes the arguments).
.macro ENTRY_ROW ordinal, thunk, bytes
        .data
        .balign 4
        .globl _g_hostSlot\ordinal
_g_hostSlot\ordinal:
        .long lazy\ordinal

        .text
        .globl \thunk
        .balign 16
\thunk:
        jmp *_g_hostSlot\ordinal

# The caller's return address and arguments stay where they are; every general register and
# the flags are kept, so the target sees the call exactly as the caller made it.
lazy\ordinal:
        pushfl
        pushal
        cld
        pushl $_g_hostSlot\ordinal
        pushl $\ordinal
        call _ResolveHostEntry
        addl $8, %esp
        cmpl $0, _g_hostSlot\ordinal
        je 1f
        popal
        popfl
        jmp \thunk
# Left without a target (no caller reaches a lazy entry that binds nothing; should one, it must
# not jump to address 0): answer 0 and remove what the entry would have removed.
1:      popal
        popfl
        xorl %eax, %eax
  .if \bytes
        ret $\bytes
  .else
        ret
  .endif

# Load-time initializer: registers kept, the result in eax.
init\ordinal:
        pushal
        pushl $_g_hostSlot\ordinal
        pushl $\ordinal
        call _ResolveHostEntry
        addl $8, %esp
        popal
        cmpl $1, _g_hostSlot\ordinal    # carry set only for an empty slot
        sbbl %eax, %eax                 # 0, or -1 for an empty slot
        ret

        .section .rdata,"dr"
        .long \ordinal, _g_hostSlot\ordinal, lazy\ordinal, init\ordinal, \bytes
.endm

# A row of the list: the thunk's name from the entry's name and convention.
.macro LISTED_ENTRY ordinal, name, convention, bytes
  .ifc \convention,ENTRY_REMOVES
        ENTRY_ROW \ordinal, "_\name\()@\bytes", \bytes
  .else
        ENTRY_ROW \ordinal, _\name, \bytes
  .endif
.endm

#define HOST_ENTRY(ordinal, name, kind, convention, bytes, ...) \
  LISTED_ENTRY_##kind(ordinal, name, convention, bytes)
#define LISTED_ENTRY_SLOT(ordinal, name, convention, bytes) \
  LISTED_ENTRY ordinal, name, convention, bytes
#define LISTED_ENTRY_STATIC_IMPORT(ordinal, name, convention, bytes)
#define LISTED_ENTRY_LOOKED_UP(ordinal, name, convention, bytes)
#include "host/host_entry_list.h"

        .section .rdata,"dr"
        .globl _g_hostEntryRowsEnd
_g_hostEntryRowsEnd:
