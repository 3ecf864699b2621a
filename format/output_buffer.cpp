// A field padded to its directive's width in the bounded output.
#include "format/format_parts.h"

namespace formatter {

// Writes in a fixed order: spaces before the field, the prefix, zeros, the pieces, then spaces
// after the field, each clipped by Output. For example, width 6, prefix '-', piece "42" and the 0
// flag give padding 3 and the text "-00042".
void Emit(Output& out, const Directive& directive, const Field& field, bool zeroPadAllowed) {
  const size_t padding = directive.width > field.size ? directive.width - field.size : 0;
  // The - flag overrides 0, and the caller turns zeros off entirely, for example for texts or for
  // integers given a precision.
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

}  // namespace formatter
