/*
 * Writes the invoice file's bytes straight from resolved position values, once through a Cursor
 * over memcpy and std::to_chars and once through snprintf, after checking the buffer against
 * ReferenceBufferSize. Both emit the same header, with the document date twice, then one section
 * per position taken from the cycle in order. Each section scales the host's integer units down
 * and passes every amount through Printable before printing.
 */
#include "bench/reference_writers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

constexpr char kHead[] =
    "[Info]\nProgram=KORVANT QARN_ZAK_FAKT_ZBIORCZA\nKodowanie=Windows 1250\n"
    "[Dokument]\nRejestr=FakturySpr\nSymbolKontrahenta=Import\nTypDok=1\nDataSprzed=";
// The same date text fills both DataSprzed and DataWyst.
constexpr char kHeadMiddle[] = "\nDataWyst=";
constexpr char kHeadEnd[] = "\n\n[ZawartoscDokumentu]\n";
// The most a position writes besides its texts: keys, numbers, line feeds.
constexpr size_t kPositionOverhead = 256;

[[noreturn]] void Overflow() {
  std::fprintf(stderr, "bench: reference buffer too small\n");
  std::abort();
}

// The value to print with correct rounding so that the invoice's rule comes out: a value exactly
// halfway between two printable results (value x scale exactly k + 1/2, the product exact) moves
// one step away from zero, which the printing then rounds away from zero instead of to even;
// a zero loses its sign.
double Printable(double value, double scale) {
  // Returning a literal zero turns -0.0 into 0.0, so a negative zero prints without a minus sign.
  if (value == 0) return 0.0;
  const double scaled = value * scale;
  // The fma residual is zero only when value times scale is exact, so a product that merely rounds
  // to a half is left alone. For example, 0.125 at scale 100 gives exactly 12.5, so the value
  // moves up one step and prints 0.13 at two decimals instead of the even 0.12; -0.125 likewise
  // prints -0.13.
  if (std::fma(value, scale, -scaled) == 0 && std::fabs(scaled - std::trunc(scaled)) == 0.5) {
    return std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL);
  }
  return value;
}

struct Cursor {
  char* next;
  char* end;

  // Copies without checking end; the writers ensure room by checking the whole buffer size first.
  void Literal(const char* text, size_t length) {
    std::memcpy(next, text, length);
    next += length;
  }
  template <size_t N>
  void Literal(const char (&text)[N]) {
    // N - 1 leaves out the literal's terminating NUL.
    Literal(text, N - 1);
  }
  void Text(const std::string& text) { Literal(text.data(), text.size()); }
  void Fixed(double value, int decimals) {
    next = std::to_chars(next, end, value, std::chars_format::fixed, decimals).ptr;
  }
  void Whole(int value) { next = std::to_chars(next, end, value).ptr; }
};

}  // namespace

size_t ReferenceBufferSize(const BenchDocument& document, int64_t positions) {
  size_t longest = 0;
  for (const PositionValues& p : document.cycle) {
    const size_t texts =
        p.name.size() + p.symbol.size() + p.unit.size() + p.classification.size() + p.vat.size();
    if (texts > longest) longest = texts;
  }
  // Every position is charged the longest text total of any cycle position plus the fixed
  // overhead; the sizeof terms each count a NUL, and 64 bytes more is slack.
  return static_cast<size_t>(positions) * (longest + kPositionOverhead) + sizeof kHead +
         2 * document.today.size() + sizeof kHeadMiddle + sizeof kHeadEnd + 64;
}

size_t WriteWithToChars(const BenchDocument& document, int64_t positions, char* buffer,
                        size_t size) {
  if (size < ReferenceBufferSize(document, positions)) Overflow();
  Cursor out{buffer, buffer + size};
  out.Literal(kHead);
  out.Text(document.today);
  out.Literal(kHeadMiddle);
  out.Text(document.today);
  out.Literal(kHeadEnd);
  const size_t perCycle = document.cycle.size();
  for (int64_t i = 0; i < positions; ++i) {
    const PositionValues& p = document.cycle[static_cast<size_t>(i) % perCycle];
    const int number = static_cast<int>(i + 1);
    out.Literal("[Poz");
    // Pads like %02d: position 7 writes [Poz07], 12 writes [Poz12], 100 writes [Poz100].
    if (number < 10) *out.next++ = '0';
    out.Whole(number);
    out.Literal("]\nNazwa=");
    out.Text(p.name);
    out.Literal("\nSymbol=");
    out.Text(p.symbol);
    out.Literal("\nJm=");
    out.Text(p.unit);
    out.Literal("\nIlosc=");
    // Quantity is in thousandths and prints three decimals, so its halfway test uses scale 1000;
    // the two-decimal amounts below use 100.
    out.Fixed(Printable(static_cast<double>(p.quantity) * 0.001, 1000), 3);
    out.Literal("\nPKWIU=");
    out.Text(p.classification);
    out.Literal("\nRabat=");
    out.Fixed(Printable(p.discount * 0.001, 100), 2);
    out.Literal("\nVat=");
    out.Text(p.vat);
    out.Literal("\nCenaNetto=");
    out.Fixed(Printable(p.net * 0.0001, 100), 2);
    out.Literal("\nCenaBrutto=");
    out.Fixed(Printable(p.gross * 0.0001, 100), 2);
    out.Literal("\nMag=");
    out.Whole(p.warehouse);
    *out.next++ = '\n';
  }
  return static_cast<size_t>(out.next - buffer);
}

size_t WriteWithSnprintf(const BenchDocument& document, int64_t positions, char* buffer,
                         size_t size) {
  if (size < ReferenceBufferSize(document, positions)) Overflow();
  char* next = buffer;
  char* const end = buffer + size;
  // Each snprintf writes a NUL that the next call overwrites; the last one lies just past the
  // returned length.
  next += std::snprintf(next, static_cast<size_t>(end - next), "%s%s%s%s%s", kHead,
                        document.today.c_str(), kHeadMiddle, document.today.c_str(), kHeadEnd);
  const size_t perCycle = document.cycle.size();
  for (int64_t i = 0; i < positions; ++i) {
    const PositionValues& p = document.cycle[static_cast<size_t>(i) % perCycle];
    next += std::snprintf(
        next, static_cast<size_t>(end - next),
        "[Poz%02d]\nNazwa=%s\nSymbol=%s\nJm=%s\nIlosc=%.3f\nPKWIU=%s\nRabat=%.2f\nVat=%s\n"
        "CenaNetto=%.2f\nCenaBrutto=%.2f\nMag=%d\n",
        static_cast<int>(i + 1), p.name.c_str(), p.symbol.c_str(), p.unit.c_str(),
        Printable(static_cast<double>(p.quantity) * 0.001, 1000), p.classification.c_str(),
        Printable(p.discount * 0.001, 100), p.vat.c_str(), Printable(p.net * 0.0001, 100),
        Printable(p.gross * 0.0001, 100), static_cast<int>(p.warehouse));
  }
  return static_cast<size_t>(next - buffer);
}

}  // namespace bench
