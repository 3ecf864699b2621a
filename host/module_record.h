// The module record: written once by the load step, read by the missing-entry dialog and the
// report. Plain process-wide data, never freed.
#pragma once

#include <cstddef>

inline constexpr size_t kModulePathSize = 300;  // at most 299 characters and a NUL

struct ModuleRecord {
  void* module;                // the plug-in's own module handle
  char path[kModulePathSize];  // its full path; all zero when the platform gives none
  void* hostLibrary;           // ZEFIRA, found without loading it; null until found
};

// Written by the load step alone; read it freely.
extern ModuleRecord g_moduleRecord;

// All zero, as the plug-in's image holds it before the load step.
void ResetModuleRecord();
// The path as the platform could give it: `count` bytes (at most the record's 300, with or
// without a NUL among them), the rest zero.
void RecordModulePath(const char* bytes, size_t count);
