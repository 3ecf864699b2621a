#!/usr/bin/env python3
"""Writes the seed inputs of export_fuzz and mismatch_fuzz into tools/fuzz/corpus/.

Each seed spells one scenario in the target's input layout (see the targets' opening comments),
so that fuzzing starts from the cases that matter instead of finding them by chance."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def w16(v):
    return struct.pack('<H', v & 0xFFFF)


def w32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def w64(v):
    return struct.pack('<Q', v & 0xFFFFFFFFFFFFFFFF)


# ---- export_fuzz ---------------------------------------------------------------------------
NAME, SYMBOL, UNIT, PKWIU = 0, 1, 2, 3
NET, GROSS, QTY, DISCOUNT, VAT, MAG, ARTICLE, VALUE = range(8)
# SpecialDouble's table indices
D_ZERO, D_NEG_ZERO, D_NAN, D_NEG_NAN, D_INF, D_NEG_INF, D_DENORM = 0, 1, 2, 3, 4, 5, 6
D_MAX = 8
D_100, D_BELOW_100, D_99, D_1234500, D_125 = 10, 11, 13, 14, 15
# SpecialInt's table indices
I_ZERO, I_ONE, I_MINUS_ONE, I_MIN, I_MAX, I_1000, I_MINUS_1000, I_1500, I_MINUS_2000 = range(9)


def text(field, data, whole=False):
    """A text patch: `data` repeated over the field, whole span without a terminator if asked."""
    assert 1 <= len(data) <= 8
    kind = 0x81 if whole else 0x01
    out = bytes([kind, field])
    if not whole:
        out += w16(len(data) * 3)
    return out + bytes([len(data) - 1]) + data


def number(field, choice):
    return bytes([0x02, field, choice])


def raw(offset, data):
    return bytes([0x00]) + w16(offset) + bytes([len(data)]) + data


def plain():
    return bytes([0x03])


def record(*patches):
    return bytes([len(patches)]) + b''.join(patches)


def scenario(records, count_shape=0, count_raw=None, setup=0, setup_bytes=b'', vat=(), find=0,
             k9=(), context=(7, 70)):
    out = bytes([setup]) + setup_bytes + bytes([len(records)])
    out += bytes([3]) + w32(count_raw) if count_raw is not None else bytes([count_shape])
    out += w32(4711) + w32(6) + w32(8)
    for r in records:
        out += r
    out += bytes([len(vat)])
    for code, shape, data in vat:
        out += bytes([code, shape]) + data
    out += w32(find) + record(*k9)
    out += w16(context[0]) + w32(context[1])
    return out


def position(name=b'Towar', qty=I_1000, value=D_99, article=None):
    patches = [plain(), text(NAME, name[:8]), text(SYMBOL, b'S-1'), text(UNIT, b'szt'),
               text(PKWIU, b'10.71'), number(QTY, qty), number(VALUE, value),
               number(NET, D_99), number(GROSS, D_125)]
    if article is not None:
        patches.append(number(ARTICLE, article))
    return record(*patches)


EXPORT = {
    'plain_three_positions': scenario([position(b'Sruba'), position(b'\x86\x92\x98%d%s'),
                                       position(b'Lozysko', qty=I_MINUS_2000, value=D_1234500)]),
    'skipped_and_beyond_the_records': scenario(
        [position(), record(text(SYMBOL, b'no name')), position(qty=I_ZERO)], count_shape=2 + 4 * 5),
    'negative_count': scenario([position()], count_raw=-5),
    'failing_read_of_an_exported_record': scenario([position(), position(), position()],
                                                   setup=0x04, setup_bytes=bytes([1])),
    'failing_calloc_in_the_vat_line': scenario([position(), position()], setup=0x08,
                                               setup_bytes=w16(12)),
    'failing_calloc_first_line': scenario([position()], setup=0x08, setup_bytes=w16(0)),
    'k9_missing_with_an_article': scenario([position(value=D_99, article=I_1000)], setup=0x02),
    'k9_found_prices': scenario([position(value=D_99, article=I_1000)], find=1,
                                k9=(bytes([0x82, D_1234500]), bytes([0x02, D_100]))),
    'k9_other_size_nan_price': scenario([position(value=D_99, article=I_ONE)], setup=0x03,
                                        setup_bytes=w16(4), find=0x10001,
                                        k9=(bytes([0x82, D_NAN]),)),
    'long_vat_text': scenario([record(plain(), number(VAT, 1))],
                              vat=[(1, 3, bytes([4])), (2, 0, b'')]),
    'vat_texts_null_and_odd': scenario(
        [record(plain(), number(VAT, 2)), record(plain(), number(VAT, 3))],
        vat=[(2, 0, b''), (3, 1, bytes([9]) + b'7%\x01\n\xff\x86\x92x')]),
    'nan_infinities_denormals': scenario([
        record(plain(), number(QTY, I_MIN), number(DISCOUNT, D_NAN), number(VALUE, D_INF)),
        record(plain(), number(QTY, I_MAX), number(DISCOUNT, D_NEG_ZERO), number(VALUE, D_NEG_NAN),
               number(MAG, I_MINUS_ONE)),
        record(plain(), number(QTY, I_MINUS_ONE), number(DISCOUNT, D_DENORM),
               number(VALUE, D_100), number(NET, D_NEG_INF))]),
    'texts_filling_their_spans': scenario([record(
        plain(), text(NAME, b'N', True), text(SYMBOL, b'S', True), text(UNIT, b'U', True),
        text(PKWIU, b'K', True))]),
    'raw_record_bytes': scenario([record(raw(0, bytes(range(1, 256))), raw(560, bytes([0xAB] * 200)),
                                         raw(1070, bytes(range(255, 0, -1))))]),
    'today_without_terminator': scenario([position()], setup=0x10, setup_bytes=b'2026-12-11XY'),
    'forwarded_action': scenario([position()], setup=0x20,
                                 setup_bytes=bytes([0]) + w32(5) +
                                 b''.join(w64(0x1111111100000000 * (i % 3) + i) for i in range(11)) +
                                 w32(17)),
    'file_open_fails': scenario([position()], setup=0x40, setup_bytes=bytes([0])),
    'texts_with_line_breaks_and_end_of_file': scenario(
        [record(plain(), text(NAME, b'A\r[Poz3]'), text(SYMBOL, b'\n'), text(UNIT, b'\x1a\t'),
                text(PKWIU, b'\x01\x0b\x1f'), number(VAT, 1))],
        setup=0x10, setup_bytes=b'2026\r12\n11\x1a\x00',
        vat=[(1, 1, bytes([12]) + b'23%\rCenaN=1')]),
    'short_k9_record': scenario([position(value=D_99, article=I_ONE)], setup=0x03,
                                setup_bytes=w16(200), find=1,
                                k9=(bytes([0x82, D_1234500]), bytes([0x02, D_100]))),
    'gross_beyond_32_bits': scenario([record(plain(), text(NAME, b'Drogi'), number(QTY, I_1000),
                                             bytes([0x02, VALUE, 0xC0]) + struct.pack('<d', 1.8e9))]),
    'infinite_gross_price': scenario([position(value=D_MAX)]),
    'write_fails_in_the_vat_line': scenario([position(), position()], setup=0x80,
                                            setup_bytes=bytes([1]) + w16(9)),
    'write_fails_at_the_info_block': scenario([position()], setup=0x80,
                                              setup_bytes=bytes([1]) + w16(0)),
    'close_fails': scenario([position(), position()], setup=0x80, setup_bytes=bytes([2])),
}

# ---- mismatch_fuzz -------------------------------------------------------------------------
ATTACH, DETACH, REFILL, STALE, PATH, REPORT = range(6)


def op(kind, node=0):
    return bytes([kind | node << 3])


def table(shape, size=0):
    return bytes([shape]) + (w16(size) if shape % 4 == 1 else b'')


def attach(ddek, doc, k9):
    return op(ATTACH) + ddek + doc + k9


SAME = table(2)
MISSING = table(0)

MISMATCH = {
    'accepted_attach_no_difference': bytes([0, 0]) + attach(SAME, SAME, SAME) + op(REPORT),
    'all_three_differ': bytes([0, 0]) + attach(table(1, 2400), table(1, 1900), table(1, 0x8000)) +
    op(REPORT) + attach(table(1, 2400), table(1, 1900), table(1, 0x8000)) + op(REPORT),
    'missing_tables': bytes([0, 0]) + attach(MISSING, MISSING, MISSING) + op(PATH) + w16(12) +
    b'C:\\qarn\\x.dll' + op(REPORT),
    'refill_cuts_the_tail': bytes([2, 0]) + attach(table(1, 1), table(1, 2), table(1, 3)) +
    op(REFILL, 1) + w32(5) + bytes([1]) + w16(6) + bytes([1]) + op(REPORT) + op(STALE, 2) +
    bytes([4]) + op(REPORT),
    'long_names_and_path': bytes([255, 201]) + op(STALE, 4) + bytes([0]) + op(STALE, 5) +
    bytes([1]) + op(PATH) + w16(299) + bytes(range(1, 256)) + bytes(range(1, 45)) + op(REPORT),
}


def write(directory, seeds):
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    write(os.path.join(HERE, 'corpus', 'export'), EXPORT)
    write(os.path.join(HERE, 'corpus', 'mismatch'), MISMATCH)
