# Writes the report and label forms the report tests use into the current
# folder: a .FRM is 1990 bytes (expression pool, column records,
# parameters), a .LBL 1034 (remark, sizes, a 60-byte expression a line).
# Then damaged copies of them, for the errors.
import struct


def frm(path, columns, title="", group="", group_head="", sub="", sub_head="", width=80, lines=58, lmargin=8,
        rmargin=0, double=False, summary=False, eject_group=False, options=0):
    lengths = [0] * 55
    offsets = [0] * 55
    pool = bytearray()
    used = [0]

    def add(text):
        n = used[0]
        used[0] += 1
        offsets[n] = len(pool)
        b = text.encode('cp437') + b'\0'
        lengths[n] = len(b)
        pool.extend(b)
        return n

    fields = bytearray(12)
    for (w, dec, total, expr, head) in columns:
        c = add(expr)
        h = add(head)
        fields += struct.pack('<H3sBHHH', w, b'\0\0\0', ord('Y' if total else 'N'), dec, c, h)
    fields += bytes(300 - len(fields))
    params = struct.pack('<HHHHHHHHHHcccB', add(title), add(group) if group else 0xFFFF,
                         add(sub) if sub else 0xFFFF, add(group_head), add(sub_head), width, lines, lmargin, rmargin,
                         len(columns), b'Y' if double else b'N', b'Y' if summary else b'N',
                         b'Y' if eject_group else b'N', options)
    data = (struct.pack('<HH', 2, len(pool)) + struct.pack('<55H', *lengths) + struct.pack('<55H', *offsets) +
            bytes(pool) + bytes(1440 - len(pool)) + bytes(fields) + params + struct.pack('<H', 2))
    assert len(data) == 1990
    open(path, 'wb').write(data)
    return data


def lbl(path, lines, remark="", height=5, width=35, lmargin=0, between=1, spaces=0, across=1):
    data = bytes([2]) + remark.ljust(60).encode() + struct.pack('<6H', height, width, lmargin, between, spaces, across)
    for i in range(16):
        data += (lines[i] if i < len(lines) else "").ljust(60).encode()
    data += bytes([2])
    assert len(data) == 1034
    open(path, 'wb').write(data)
    return data


def patched(data, at, fmt, *values):
    b = bytearray(data)
    struct.pack_into(fmt, b, at, *values)
    return bytes(b)


sales = frm('SALES.FRM', [(12, 0, False, 'NAME', 'Name'), (8, 2, True, 'AMOUNT', 'Amount;in $'), (4, 0, True, 'QTY', 'Qty')],
            title='Sales report;by region', group='REGION', group_head='Region', lines=20, lmargin=2)
frm('PLAIN.FRM', [(10, 0, False, 'NAME', 'Name'), (7, 1, False, 'AMOUNT*2', 'Twice'), (8, 0, False, 'DAY', 'Day')],
    lines=58, lmargin=0, width=60)
frm('SUB.FRM', [(12, 0, False, 'NAME', 'Name'), (8, 2, True, 'AMOUNT', 'Amount')], group='REGION',
    group_head='Region', sub='KIND', sub_head='Kind', lines=30, lmargin=0)
addr = lbl('ADDR.LBL', ['NAME', 'REGION', '', 'TRIM(KIND)+"-"+STR(QTY,3)'], height=4, width=14, lmargin=1, between=1,
           spaces=2, across=2)

open('EMPTY.FRM', 'wb').write(b'')
open('SHORT.FRM', 'wb').write(sales[:1000])
open('NOTFORM.FRM', 'wb').write(patched(sales, 1988, '<H', 7))
open('FARPTR.FRM', 'wb').write(patched(sales, 114, '<H', 1438))        # expression 0 runs past the pool
open('BADPTR.FRM', 'wb').write(patched(sales, 1964, '<H', 60))         # page title is expression 60 of 55
open('MANYCOLS.FRM', 'wb').write(patched(sales, 1964 + 18, '<H', 40))  # 40 columns of 24 records
open('SHORT.LBL', 'wb').write(addr[:500])
open('TALL.LBL', 'wb').write(patched(addr, 61, '<H', 40))              # 40 lines of 16

# Wrapping character columns, double spacing, a page eject after each group
# and after the report (option 2), short pages.
frm('WRAP.FRM', [(8, 0, False, 'REMARK', 'Note'), (5, 1, True, 'QTY/3', 'Third'), (3, 0, False, 'QTY > 2', 'Big')],
    title='Notes', group='KIND', group_head='Kind', lines=16, lmargin=1, width=40, double=True, eject_group=True,
    options=2)
