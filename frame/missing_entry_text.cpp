/*
 * Builds the message shown when a host entry is missing. The module name, the entry and the
 * plug-in's name fill the template's three %s in that order. The module name comes from the
 * caller, from a path source, or is a fixed unknown name. The entry is written as its ordinal's
 * decimal digits or as its name. Each writer keeps one byte for the NUL, terminates the text and
 * returns its length without the NUL; a size of 0 writes nothing. ReplaceMarkupBytes turns the two
 * markup bytes into spaces in place.
 */
#include "frame/missing_entry_text.h"

#include "frame/fallback_rule.h"
#include "host/host_types.h"

// The Mazovia bytes: ł 92, ą 86, ż A7, ć 8D, Ż A1, Ł 9C, Ą 8F.
const char kMissingEntryTemplate[] =
    "W module \x02%s\x01\nbrak wpisu \x02%s\x01\nWywo\x92"  // Wywołano
    "ano z wtyczki \x02%s\x01.\n\n"
    "B\x92\x86"                                             // Błąd
    "d ten mo\xA7"                                          // można
    "na zignorowa\x8D"                                      // zignorować
    " lecz dalsza praca\nprogramu w tych warunkach mo\xA7"  // może
    "e by\x8D"                                              // być
    " niebezpieczna.\n\nKonieczna jest aktualizacja programu!";

const char kMissingEntryTitle[] =
    "POWA\xA1"      // POWAŻNY
    "NY B\x9C\x8F"  // BŁĄD
    "D WTYCZKI";

namespace {

// Appends `text` to the bounded buffer; `length` is the bytes written so far.
void Append(char* buffer, size_t size, size_t& length, const char* text, size_t count) {
  // The copy stops at count, at the text's NUL, or once only the terminator's byte is left; with
  // size 8 at most 7 bytes are stored.
  for (size_t i = 0; i < count && text[i] != '\0' && length + 1 < size; ++i) {
    buffer[length++] = text[i];
  }
}

size_t Length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

}  // namespace

const char* MissingEntryModuleName(const char* moduleName, ModulePathSource source, char* buffer,
                                   size_t size) {
  if (moduleName != nullptr) return moduleName;
  if (size == 0) return kUnknownModuleName;
  const size_t length = source(buffer, size);
  if (length == 0) return kUnknownModuleName;
  // A length of size or more means the source filled the buffer, so the NUL overwrites its last
  // byte.
  buffer[length < size ? length : size - 1] = '\0';
  return buffer;
}

size_t FormatEntryText(char* buffer, size_t size, uintptr_t entry) {
  if (size == 0) return 0;
  size_t length = 0;
  if (IsOrdinalEntry(entry)) {
    // The digits are collected lowest first and then copied in reverse, so 52028 is gathered as
    // 8,2,0,2,5 and written "52028". The do loop makes 0 print "0".
    char digits[8];
    size_t count = 0;
    unsigned value = static_cast<unsigned>(entry);
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0 && length + 1 < size) buffer[length++] = digits[--count];
  } else {
    const char* name = reinterpret_cast<const char*>(entry);
    Append(buffer, size, length, name, Length(name));
  }
  buffer[length] = '\0';
  return length;
}

size_t ComposeMissingEntryText(char* buffer, size_t size, const char* moduleName,
                               const char* entryText, const char* pluginName) {
  if (size == 0) return 0;
  const char* const inserts[] = {moduleName, entryText, pluginName};
  size_t next = 0;
  size_t length = 0;
  const char* fixed = kMissingEntryTemplate;
  for (const char* p = kMissingEntryTemplate; *p != '\0'; ++p) {
    // Only the first three %s take inserts; any later one stays as written. A null insert reads as
    // empty.
    if (p[0] == '%' && p[1] == 's' && next < sizeof inserts / sizeof inserts[0]) {
      Append(buffer, size, length, fixed, static_cast<size_t>(p - fixed));
      const char* insert = inserts[next] != nullptr ? inserts[next] : "";
      Append(buffer, size, length, insert, Length(insert));
      ++next;
      fixed = p + 2;
      // This skips the 's', and the loop's own step then moves past it.
      ++p;
    }
  }
  // The text after the last insert.
  Append(buffer, size, length, fixed, Length(fixed));
  buffer[length] = '\0';
  return length;
}

void ReplaceMarkupBytes(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == kMarkupCommand || *p == kMarkupEmphasis) *p = ' ';
  }
}
