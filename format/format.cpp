// The plug-in's own printf-style formatter. It owns no memory beyond its stack, knows no locale
// and stops writing at the end of the caller's buffer.
#include "format/format.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "format/digit_conversion.h"
#include "format/negative_zero_filter.h"

namespace {

// ---- where the e, f and g digits come from --------------------------------------------------

// Once the frame's load-time patch is in force (QARN_DIGITS_PATCHED), the digit-conversion
// routine's own entry leads through NegativeZeroFilter, so calling the routine is enough.
// Without the patch (natively, or before it exists) the formatter goes through the filter
// itself. Either way a zero never reaches the digits with its sign bit set.
int ConvertForFormat(double value, int32_t ndigits, DigitRecord* record, char* buffer,
                     int32_t size) {
#if defined(QARN_DIGITS_PATCHED)
  return ConvertDigits(value, ndigits, record, buffer, size);
#else
  return NegativeZeroFilter(value, ndigits, record, buffer, size);
#endif
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- the bounded output -----------------------------------------------------------------------

// Copies a run touching no byte outside it on either side: up to 16 bytes as two overlapping
// words (most texts of a position are that short), longer runs through memcpy.
inline void CopyRun(char* to, const char* from, size_t count) {
  if (count > 16) {
    std::memcpy(to, from, count);
  } else if (count >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count > 0) {
    const char first = from[0], middle = from[count / 2], last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

// Every write is cut at `end`, where the terminator goes; a run is copied in one step.
struct Output {
  char* next;
  char* end;

  bool Full() const { return next == end; }
  size_t Room() const { return static_cast<size_t>(end - next); }
  void Put(char c) {
    if (next != end) *next++ = c;
  }
  void Repeat(char c, size_t count) {
    if (count > Room()) count = Room();
    std::memset(next, c, count);
    next += count;
  }
  void Write(const char* text, size_t count) {
    if (count > Room()) count = Room();
    CopyRun(next, text, count);
    next += count;
  }
  // For a short run whose source is readable kWordRun bytes far: copied as one block when the
  // room allows it; the bytes past the run are overwritten later or lie past the terminator.
  static constexpr size_t kWordRun = 16;
  void WriteShort(const char* text, size_t count) {
    if (count <= kWordRun && Room() >= kWordRun) {
      std::memcpy(next, text, kWordRun);
      next += count;
    } else {
      Write(text, count);
    }
  }
};

// ---- literal text -----------------------------------------------------------------------------

// Where the first '%' of a word is (its bytes in memory order), or 8 when it has none. A byte
// of `match` is zero where the word has '%'; the lowest flagged byte is the first such one (a
// borrow only ever flags bytes above a real zero).
size_t FirstPercent(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  constexpr uint64_t kPercents = kOnes * '%';
  const uint64_t match = word ^ kPercents;
  const uint64_t flagged = (match - kOnes) & ~match & kHighBits;
  return flagged != 0 ? static_cast<size_t>(__builtin_ctzll(flagged)) / 8 : 8;
}

// Copies the format's text from `p` up to the next '%' (or `end`) and returns where it stopped.
// A line's closing line feed first; then eight bytes at a time while the format and the output
// both have eight to spare: each word is stored whole, and the output moves on only past its
// literal part; a shorter rest byte by byte.
const char* CopyLiteral(Output& out, const char* p, const char* end) {
  constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  constexpr size_t kWord = 8;
  // Locals, not `out.next`: a store of a char could otherwise alias the pointer itself.
  char* next = out.next;
  char* const last = out.end;
  if (end - p == 1 && *p != '%' && next != last) {
    *next = *p;  // a line's closing line feed
    out.next = next + 1;
    return end;
  }
  if (kLittleEndian) {
    while (static_cast<size_t>(end - p) >= kWord && static_cast<size_t>(last - next) >= kWord) {
      uint64_t word;
      std::memcpy(&word, p, kWord);
      std::memcpy(next, &word, kWord);
      const size_t literal = FirstPercent(word);
      if (literal < kWord) {
        out.next = next + literal;
        return p + literal;
      }
      next += kWord;
      p += kWord;
    }
  }
  const size_t room = static_cast<size_t>(last - next);
  const char* const stop = static_cast<size_t>(end - p) < room ? end : p + room;
  while (p != stop && *p != '%') *next++ = *p++;
  out.next = next;
  return p;
}

// ---- one conversion directive ------------------------------------------------------------

enum class Length { kDefault, kChar, kShort, kLong, kLongLong, kIntMax, kSize, kPtrDiff };

struct Directive {
  bool left = false;       // -
  bool plus = false;       // +
  bool space = false;      // space
  bool zero = false;       // 0
  bool alternate = false;  // #
  size_t width = 0;
  int precision = -1;  // -1: none given
  Length length = Length::kDefault;
  char conversion = '\0';
};

// A field is a short prefix (sign, 0x) and up to kMaxPieces pieces, each a run of text or a
// run of one repeated character, so that long zero runs need no buffer of their own.
struct Piece {
  const char* text;  // null: `count` copies of `fill`
  size_t count;
  char fill;
};
constexpr int kMaxPieces = 8;

struct Field {
  char prefix[3];
  size_t prefixLength = 0;
  Piece pieces[kMaxPieces];  // only the first pieceCount are set
  int pieceCount = 0;
  size_t size = 0;

  void Prefix(char c) {
    prefix[prefixLength++] = c;
    ++size;
  }
  void Text(const char* text, size_t count) {
    if (count > 0) pieces[pieceCount++] = Piece{text, count, '\0'};
    size += count;
  }
  void Fill(char c, size_t count) {
    if (count > 0) pieces[pieceCount++] = Piece{nullptr, count, c};
    size += count;
  }
};

// Pads the field to the width: spaces after it (-), zeros between prefix and body (0, where
// the conversion allows it), or spaces before it.
void Emit(Output& out, const Directive& directive, const Field& field, bool zeroPadAllowed) {
  const size_t padding = directive.width > field.size ? directive.width - field.size : 0;
  const bool zeroPad = zeroPadAllowed && directive.zero && !directive.left;
  if (padding > 0 && !directive.left && !zeroPad) out.Repeat(' ', padding);
  for (size_t i = 0; i < field.prefixLength; ++i) out.Put(field.prefix[i]);
  if (padding > 0 && zeroPad) out.Repeat('0', padding);
  for (int i = 0; i < field.pieceCount; ++i) {
    const Piece& piece = field.pieces[i];
    if (piece.text != nullptr) {
      out.Write(piece.text, piece.count);
    } else {
      out.Repeat(piece.fill, piece.count);
    }
  }
  if (padding > 0 && directive.left) out.Repeat(' ', padding);
}

size_t Clamp(int64_t value) { return value > 0 ? static_cast<size_t>(value) : 0; }

// ---- integers ---------------------------------------------------------------------------------

// Writes the digits of `magnitude` so that they end at `end`; returns where they begin.
// Nothing for zero. The base is a constant in each loop, so no division is a real one.
char* IntegerDigits(uint64_t magnitude, char conversion, char* end) {
  char* first = end;
  if (conversion == 'o') {
    for (; magnitude != 0; magnitude >>= 3) *--first = static_cast<char>('0' + (magnitude & 7));
  } else if (conversion == 'x' || conversion == 'X' || conversion == 'p') {
    const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (; magnitude != 0; magnitude >>= 4) *--first = digitSet[magnitude & 15];
  } else {
    // 64-bit division is a library call on a 32-bit processor: leave the wide part early.
    for (; magnitude > UINT32_MAX; magnitude /= 10) {
      *--first = static_cast<char>('0' + magnitude % 10);
    }
    for (uint32_t rest = static_cast<uint32_t>(magnitude); rest != 0; rest /= 10) {
      *--first = static_cast<char>('0' + rest % 10);
    }
  }
  return first;
}

void FormatInteger(Output& out, const Directive& directive, uint64_t magnitude, bool negative,
                   bool isSigned) {
  const char conversion = directive.conversion;
  // 22 octal digits for 64 bits end at kDigitsEnd; what follows keeps a short run's block
  // read inside the array.
  constexpr size_t kDigitsEnd = 24;
  // Filled by IntegerDigits through a pointer.
  // cppcheck-suppress unassignedVariable
  char digits[kDigitsEnd + Output::kWordRun];
  const char* first = IntegerDigits(magnitude, conversion, digits + kDigitsEnd);
  const size_t count = static_cast<size_t>(digits + kDigitsEnd - first);
  // Without a precision at least one digit is shown; precision 0 shows nothing for zero.
  const size_t minimumDigits =
      directive.precision < 0 ? 1 : static_cast<size_t>(directive.precision);
  size_t leadingZeros = minimumDigits > count ? minimumDigits - count : 0;
  if (conversion == 'o' && directive.alternate && leadingZeros == 0 &&
      (count == 0 || *first != '0')) {
    leadingZeros = 1;  // # makes an octal number start with 0
  }

  Field field;
  if (isSigned) {
    if (negative) {
      field.Prefix('-');
    } else if (directive.plus) {
      field.Prefix('+');
    } else if (directive.space) {
      field.Prefix(' ');
    }
  }
  if ((directive.alternate && magnitude != 0 && (conversion == 'x' || conversion == 'X')) ||
      conversion == 'p') {
    field.Prefix('0');
    field.Prefix(conversion == 'X' ? 'X' : 'x');
  }
  if (directive.width == 0 && leadingZeros == 0) {
    // Nothing to pad: the prefix and the digits as they are.
    for (size_t i = 0; i < field.prefixLength; ++i) out.Put(field.prefix[i]);
    out.WriteShort(first, count);
    return;
  }
  field.Fill('0', leadingZeros);
  field.Text(first, count);
  Emit(out, directive, field, directive.precision < 0);
}

int64_t ReadSigned(const Directive& directive, va_list& args) {
  switch (directive.length) {
    case Length::kChar:
      return static_cast<signed char>(va_arg(args, int));
    case Length::kShort:
      return static_cast<short>(va_arg(args, int));
    case Length::kLong:
      return va_arg(args, long);
    case Length::kLongLong:
      return va_arg(args, long long);
    case Length::kIntMax:
      return va_arg(args, intmax_t);
    case Length::kSize:
      return va_arg(args, std::make_signed_t<size_t>);
    case Length::kPtrDiff:
      return va_arg(args, ptrdiff_t);
    case Length::kDefault:
      break;
  }
  return va_arg(args, int);
}

uint64_t ReadUnsigned(const Directive& directive, va_list& args) {
  switch (directive.length) {
    case Length::kChar:
      return static_cast<unsigned char>(va_arg(args, unsigned));
    case Length::kShort:
      return static_cast<unsigned short>(va_arg(args, unsigned));
    case Length::kLong:
      return va_arg(args, unsigned long);
    case Length::kLongLong:
      return va_arg(args, unsigned long long);
    case Length::kIntMax:
      return va_arg(args, uintmax_t);
    case Length::kSize:
      return va_arg(args, size_t);
    case Length::kPtrDiff:
      return static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(args, ptrdiff_t));
    case Length::kDefault:
      break;
  }
  return va_arg(args, unsigned);
}

// ---- texts ------------------------------------------------------------------------------------

void FormatPlain(Output& out, const Directive& directive, const char* text, size_t count) {
  Field field;
  field.Text(text, count);
  Emit(out, directive, field, false);
}

void FormatString(Output& out, const Directive& directive, const char* text) {
  if (text == nullptr) {
    // Only a precision that leaves room for all of "(null)" shows it; a shorter one shows
    // nothing rather than a piece of it.
    static constexpr char kNull[] = "(null)";
    constexpr int kNullLength = sizeof kNull - 1;
    const bool shown = directive.precision < 0 || directive.precision >= kNullLength;
    FormatPlain(out, directive, kNull, shown ? kNullLength : 0);
    return;
  }
  // Never read past the precision: the text need not be terminated within it.
  size_t count;
  if (directive.precision < 0) {
    count = std::strlen(text);
  } else {
    const size_t limit = static_cast<size_t>(directive.precision);
    const void* terminator = std::memchr(text, '\0', limit);
    count = terminator != nullptr ? static_cast<size_t>(static_cast<const char*>(terminator) - text)
                                  : limit;
  }
  if (directive.width == 0) {
    out.Write(text, count);  // the common case: no padding to work out
    return;
  }
  FormatPlain(out, directive, text, count);
}

// ---- floating values --------------------------------------------------------------------------

// e+dd, e-dd or e+ddd after the digits.
size_t ExponentText(char* text, char letter, int32_t exponent) {
  size_t count = 0;
  text[count++] = letter;
  text[count++] = exponent < 0 ? '-' : '+';
  const int32_t magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude >= 100) text[count++] = static_cast<char>('0' + magnitude / 100);
  text[count++] = static_cast<char>('0' + magnitude / 10 % 10);
  text[count++] = static_cast<char>('0' + magnitude % 10);
  return count;
}

void FormatNonFinite(Output& out, const Directive& directive, double value, bool upper) {
  Field field;
  if (std::signbit(value)) {
    field.Prefix('-');
  } else if (directive.plus) {
    field.Prefix('+');
  } else if (directive.space) {
    field.Prefix(' ');
  }
  const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
  field.Text(text, 3);
  Emit(out, directive, field, false);
}

// d.ddd(e|E)(+|-)dd from `significant` requested digits, of which `record` holds the first
// record.length; `fractionShown` digits follow the point (zeros past the given ones).
void LayOutExponential(Field& field, const DigitRecord& record, size_t available,
                       size_t fractionShown, bool point, char* exponentText, char letter) {
  field.Text(record.digits, 1);
  if (point) field.Text(".", 1);
  const size_t fractionGiven = available - 1 < fractionShown ? available - 1 : fractionShown;
  field.Text(record.digits + 1, fractionGiven);
  field.Fill('0', fractionShown - fractionGiven);
  field.Text(exponentText, ExponentText(exponentText, letter, record.exponent));
}

// Fixed notation from significant digits with the first at 10^record.exponent: `available`
// of them are given, `fractionShown` digits follow the point.
void LayOutFixedFromSignificant(Field& field, const DigitRecord& record, size_t available,
                                size_t fractionShown, bool point) {
  const int32_t exponent = record.exponent;
  if (exponent >= 0) {
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    const size_t integerGiven = available < integerDigits ? available : integerDigits;
    field.Text(record.digits, integerGiven);
    field.Fill('0', integerDigits - integerGiven);
    if (point) field.Text(".", 1);
    const size_t fractionGiven =
        available - integerGiven < fractionShown ? available - integerGiven : fractionShown;
    field.Text(record.digits + integerGiven, fractionGiven);
    field.Fill('0', fractionShown - fractionGiven);
  } else {
    field.Text("0", 1);
    if (point) field.Text(".", 1);
    const size_t leadingZeros = static_cast<size_t>(-exponent) - 1;
    field.Fill('0', leadingZeros);
    const size_t rest = fractionShown - leadingZeros;
    const size_t given = available < rest ? available : rest;
    field.Text(record.digits, given);
    field.Fill('0', rest - given);
  }
}

// Pads and lays out the digits of a finite value in any style, with `sign` ('\0' for none).
__attribute__((noinline)) void LayOutFloat(Output& out, const Directive& directive,
                                           const DigitRecord& record, int64_t precision,
                                           char sign) {
  const char conversion = directive.conversion;
  const char kind = static_cast<char>(conversion | 0x20);  // f, e or g
  const char letter = (conversion == 'E' || conversion == 'G') ? 'E' : 'e';
  const size_t available = static_cast<size_t>(record.length);
  Field field;
  if (sign != '\0') field.Prefix(sign);
  char exponentText[8];

  if (kind == 'f') {
    const size_t integerDigits = static_cast<size_t>(record.exponent);
    const size_t fraction = static_cast<size_t>(precision);
    const size_t fractionGiven = available - integerDigits;
    field.Text(record.digits, integerDigits);
    if (fraction > 0 || directive.alternate) field.Text(".", 1);
    field.Text(record.digits + integerDigits, fractionGiven);
    field.Fill('0', fraction - fractionGiven);
  } else if (kind == 'e') {
    const size_t fraction = static_cast<size_t>(precision);
    LayOutExponential(field, record, available, fraction, fraction > 0 || directive.alternate,
                      exponentText, letter);
  } else {
    const int64_t significant = precision == 0 ? 1 : precision;
    const int64_t exponent = record.exponent;
    // Without # the trailing zeros of the significant digits go, and the point with them when
    // nothing follows it.
    size_t kept = available;
    if (!directive.alternate) {
      while (kept > 1 && record.digits[kept - 1] == '0') --kept;
    }
    const int64_t total = directive.alternate ? significant : static_cast<int64_t>(kept);
    if (exponent < significant && exponent >= -4) {
      const size_t fraction = Clamp(total - 1 - exponent);
      LayOutFixedFromSignificant(field, record, kept, fraction,
                                 fraction > 0 || directive.alternate);
    } else {
      const size_t fraction = Clamp(total - 1);
      LayOutExponential(field, record, kept, fraction, fraction > 0 || directive.alternate,
                        exponentText, letter);
    }
  }
  Emit(out, directive, field, true);
}

void FormatFloat(Output& out, const Directive& directive, double value) {
  const char conversion = directive.conversion;
  if (!std::isfinite(value)) {
    FormatNonFinite(out, directive, value,
                    conversion == 'F' || conversion == 'E' || conversion == 'G');
    return;
  }
  const int64_t precision = directive.precision < 0 ? 6 : directive.precision;
  const bool fixed = conversion == 'f' || conversion == 'F';

  // Room for every answer, and a short run's block read never leaves the buffer.
  char digitBuffer[kDigitBufferSize + Output::kWordRun];
  DigitRecord record{};
  int64_t requested;
  if (fixed) {
    record.mode = 'f';
    requested = precision < kMaxFractionDigits ? precision : kMaxFractionDigits;
  } else {
    // e: one digit before the point and `precision` after it; g: `precision` significant
    // digits, at least one, laid out from the e digits.
    const int64_t significant =
        (conversion | 0x20) == 'e' ? precision + 1 : (precision == 0 ? 1 : precision);
    record.mode = 'e';
    requested = significant < kMaxSignificantDigits ? significant : kMaxSignificantDigits;
  }
  if (ConvertForFormat(value, static_cast<int32_t>(requested), &record, digitBuffer,
                       kDigitBufferSize) != 0) {
    return;  // cannot happen for a finite value with this buffer
  }
  const char sign = record.sign == '-' ? '-' : directive.plus ? '+' : directive.space ? ' ' : '\0';

  // Every amount of an invoice: fixed, nothing to pad, no zeros past the given digits, and
  // both digit runs short: each copied as one block, the room for both blocks being there.
  constexpr size_t kRun = Output::kWordRun;
  if (fixed && directive.width == 0 && record.length - record.exponent == precision &&
      static_cast<size_t>(record.exponent) <= kRun && static_cast<size_t>(precision) <= kRun &&
      out.Room() >= 2 * kRun + 2) {
    const size_t integerDigits = static_cast<size_t>(record.exponent);
    char* next = out.next;
    if (sign != '\0') *next++ = sign;
    std::memcpy(next, record.digits, kRun);
    next += integerDigits;
    if (precision > 0 || directive.alternate) *next++ = '.';
    std::memcpy(next, record.digits + integerDigits, kRun);
    out.next = next + precision;
    return;
  }
  LayOutFloat(out, directive, record, precision, sign);
}

// ---- the common directives ------------------------------------------------------------------

// A bare %d: the sign and the digits, straight into the output when its room holds the longest
// int; through the general path otherwise, so that a short buffer cuts the same bytes.
void FormatPlainInt(Output& out, int value) {
  constexpr size_t kLongest = 11;  // -2147483648
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (out.Room() < kLongest) {
    Directive directive;
    directive.conversion = 'd';
    FormatInteger(out, directive, magnitude, value < 0, true);
    return;
  }
  const size_t count = magnitude < 10 ? 1 : magnitude < 100 ? 2 : 0;
  char* next = out.next;
  if (value < 0) *next++ = '-';
  if (count == 1) {
    *next = static_cast<char>('0' + magnitude);
  } else if (count == 2) {
    next[0] = static_cast<char>('0' + magnitude / 10);
    next[1] = static_cast<char>('0' + magnitude % 10);
  } else {
    char digits[10];
    char* const end = digits + sizeof digits;
    const char* const first = IntegerDigits(magnitude, 'd', end);
    const size_t length = static_cast<size_t>(end - first);
    std::memcpy(next, first, length);
    out.next = next + length;
    return;
  }
  out.next = next + count;
}

// %.Nf (N one digit) without flags or width, as every amount of an invoice is written: the
// integer digits and the decimals each copied as one block straight behind the sign, where the
// room holds both blocks. Anything else (not finite, long, little room) takes the general path.
void FormatPlainFixed(Output& out, int precision, char conversion, double value) {
  constexpr size_t kRun = Output::kWordRun;
  Directive directive;
  directive.precision = precision;
  directive.conversion = conversion;
  if (__builtin_expect(!std::isfinite(value) || out.Room() < 2 * kRun + 2, 0)) {
    FormatFloat(out, directive, value);
    return;
  }
  // Room for every answer, and a block read never leaves the buffer.
  char digitBuffer[kDigitBufferSize + kRun];
  DigitRecord record{};
  record.mode = 'f';
  if (ConvertForFormat(value, precision, &record, digitBuffer, kDigitBufferSize) != 0) return;
  const char sign = record.sign == '-' ? '-' : '\0';
  const size_t integerDigits = static_cast<size_t>(record.exponent);
  if (record.length - record.exponent != precision || integerDigits > kRun) {
    LayOutFloat(out, directive, record, precision, sign);
    return;
  }
  char* next = out.next;
  if (sign != '\0') *next++ = sign;
  std::memcpy(next, record.digits, kRun);
  next += integerDigits;
  if (precision > 0) *next++ = '.';
  std::memcpy(next, record.digits + integerDigits, kRun);
  out.next = next + precision;
}

// The directives of nearly every line the plug-in writes, without the general reading of flags,
// width and length: %s, %d, %i and a fixed conversion with a one-digit precision (%.2f). `p` is
// just past the '%'; on true it is past the letter and the argument is taken; on false nothing
// was read or written.
bool FormatCommonDirective(Output& out, const char*& p, va_list& args) {
  const char letter = *p;
  if (letter == 's') {
    const char* const text = va_arg(args, const char*);
    if (text != nullptr) {
      out.Write(text, std::strlen(text));
    } else {
      Directive directive;
      directive.conversion = 's';
      FormatString(out, directive, text);
    }
    ++p;
    return true;
  }
  if (letter == 'd' || letter == 'i') {
    FormatPlainInt(out, va_arg(args, int));
    ++p;
    return true;
  }
  if (letter == '.' && IsDigit(p[1]) && (p[2] == 'f' || p[2] == 'F')) {
    FormatPlainFixed(out, p[1] - '0', p[2], va_arg(args, double));
    p += 3;
    return true;
  }
  return false;
}

// ---- the format text --------------------------------------------------------------------------

// A decimal number in the format, saturated so that a huge width cannot overflow.
int ReadNumber(const char*& p) {
  int value = 0;
  for (; IsDigit(*p); ++p) {
    const int digit = *p - '0';
    value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
  }
  return value;
}

// The characters that may stand between '%' and the conversion letter.
struct DirectiveParts {
  bool part[256];
  constexpr DirectiveParts() : part() {
    for (const char c : "-+ 0#*.123456789hljzt") part[static_cast<unsigned char>(c)] = true;
    part[0] = false;
  }
};
constexpr DirectiveParts kDirectiveParts;

// Reads flags, width, precision and length after a '%'; `p` ends on the conversion letter.
void ReadDirective(const char*& p, Directive& directive, va_list& args) {
  if (!kDirectiveParts.part[static_cast<unsigned char>(*p)]) {
    directive.conversion = *p;  // the common bare "%s" or "%d"
    return;
  }
  for (;; ++p) {
    switch (*p) {
      case '-':
        directive.left = true;
        continue;
      case '+':
        directive.plus = true;
        continue;
      case ' ':
        directive.space = true;
        continue;
      case '0':
        directive.zero = true;
        continue;
      case '#':
        directive.alternate = true;
        continue;
      default:
        break;
    }
    break;
  }
  if (*p == '*') {
    ++p;
    const int width = va_arg(args, int);
    if (width < 0) {
      directive.left = true;  // a negative width given through * means - and its magnitude
      directive.width = static_cast<size_t>(-static_cast<int64_t>(width));
    } else {
      directive.width = static_cast<size_t>(width);
    }
  } else if (IsDigit(*p)) {
    directive.width = static_cast<size_t>(ReadNumber(p));
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      ++p;
      const int precision = va_arg(args, int);
      directive.precision = precision < 0 ? -1 : precision;  // negative: as if none were given
    } else {
      directive.precision = ReadNumber(p);
    }
  }
  switch (*p) {
    case 'h':
      ++p;
      directive.length = Length::kShort;
      if (*p == 'h') {
        ++p;
        directive.length = Length::kChar;
      }
      break;
    case 'l':
      ++p;
      directive.length = Length::kLong;
      if (*p == 'l') {
        ++p;
        directive.length = Length::kLongLong;
      }
      break;
    case 'j':
      ++p;
      directive.length = Length::kIntMax;
      break;
    case 'z':
      ++p;
      directive.length = Length::kSize;
      break;
    case 't':
      ++p;
      directive.length = Length::kPtrDiff;
      break;
    default:
      break;
  }
  directive.conversion = *p;
}

// Formats one conversion; false when the letter is not one this formatter knows.
bool FormatConversion(Output& out, const Directive& directive, va_list& args) {
  const bool plainLength = directive.length == Length::kDefault;
  switch (directive.conversion) {
    case 'd':
    case 'i': {
      const int64_t value = ReadSigned(directive, args);
      const uint64_t magnitude =
          value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
      FormatInteger(out, directive, magnitude, value < 0, true);
      return true;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      FormatInteger(out, directive, ReadUnsigned(directive, args), false, false);
      return true;
    case 'c': {
      if (!plainLength) return false;  // wide characters are not supported
      const char c = static_cast<char>(va_arg(args, int));
      FormatPlain(out, directive, &c, 1);
      return true;
    }
    case 's':
      if (!plainLength) return false;  // wide texts are not supported
      FormatString(out, directive, va_arg(args, const char*));
      return true;
    case 'p': {
      if (!plainLength) return false;
      const void* pointer = va_arg(args, const void*);
      if (pointer == nullptr) {
        Directive nil = directive;
        nil.precision = -1;
        FormatPlain(out, nil, "(nil)", 5);
      } else {
        // glibc shows a + or space flag before a pointer as before a positive number.
        FormatInteger(out, directive, reinterpret_cast<uintptr_t>(pointer), false, true);
      }
      return true;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      if (!plainLength && directive.length != Length::kLong) return false;  // %lf is %f
      FormatFloat(out, directive, va_arg(args, double));
      return true;
    case '%':
      out.Put('%');
      return true;
    default:
      return false;  // %n among them: nothing is ever written through an argument
  }
}

}  // namespace

size_t FormatText(char* buffer, size_t size, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return 0;
  Output out{buffer, buffer + size - 1};
  if (format == nullptr) format = "";
  va_list values;
  va_copy(values, args);
  const char* p = format;
  const char* const end = format + std::strlen(format);
  for (;;) {
    p = CopyLiteral(out, p, end);
    if (p == end || out.Full()) break;
    const char* const percent = p++;
    if (FormatCommonDirective(out, p, values)) continue;
    Directive directive;
    ReadDirective(p, directive, values);
    if (FormatConversion(out, directive, values)) {
      ++p;
    } else {
      // Unknown: copied as written, up to and including the letter (if any).
      if (*p != '\0') ++p;
      out.Write(percent, static_cast<size_t>(p - percent));
    }
  }
  va_end(values);
  *out.next = '\0';
  return static_cast<size_t>(out.next - buffer);
}

size_t FormatTextF(char* buffer, size_t size, const char* format, ...) {
  va_list values;
  va_start(values, format);
  const size_t length = FormatText(buffer, size, format, values);
  va_end(values);
  return length;
}
