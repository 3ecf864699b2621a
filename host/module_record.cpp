/*
 * Holds the process-wide module record; recording a path zeroes the field first, then copies at
 * most its 300 bytes.
 */
#include "host/module_record.h"

#include <cstring>

ModuleRecord g_moduleRecord;

void ResetModuleRecord() { g_moduleRecord = ModuleRecord{}; }

void RecordModulePath(const char* bytes, size_t count) {
  std::memset(g_moduleRecord.path, 0, sizeof g_moduleRecord.path);
  std::memcpy(g_moduleRecord.path, bytes, count < kModulePathSize ? count : kModulePathSize);
}
