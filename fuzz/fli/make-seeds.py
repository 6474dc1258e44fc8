#!/usr/bin/env python3
# Makes the starting inputs of the FLI fuzz targets, one folder a target under
# seeds/: a few hand-made chunks, each behind the 6 bytes every chunk target
# takes first (lines or width, row pitch, frame size: three little-endian
# words), and a few small animation files for the player's file walk.
import os, struct

here = os.path.dirname(os.path.abspath(__file__))

def write(target, name, data):
    folder = os.path.join(here, 'seeds', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

def params(lines, pitch, size):
    return struct.pack('<HHH', lines, pitch, size)

def brun_rows(width, height, colour_of):
    out = b''
    for y in range(height):
        row = [colour_of(x, y) for x in range(width)]
        packets = b''
        count = 0
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 127 and row[x + run] == row[x]:
                run += 1
            if run > 2:
                packets += struct.pack('<bB', run, row[x])
            else:
                n = min(width - x, 64)
                packets += struct.pack('<b', -n) + bytes(row[x:x + n])
                run = n
            x += run
            count += 1
        out += bytes([count & 0xFF]) + packets
    return out

def lc(first, rows):
    out = struct.pack('<HH', first, len(rows))
    for packets in rows:
        out += bytes([len(packets)])
        for skip, size, payload in packets:
            out += struct.pack('<Bb', skip, size) + payload
    return out

def colour(packets):
    out = struct.pack('<H', len(packets))
    for skip, rgb in packets:
        out += bytes([skip, len(rgb) // 3 & 0xFF]) + rgb
    return out

def chunk(kind, data):
    return struct.pack('<IH', len(data) + 6, kind) + data

def frame(chunks, kind=0xF1FA):
    body = b''.join(chunks)
    return struct.pack('<IHH', len(body) + 16, kind, len(chunks)) + bytes(8) + body

def animation(magic, width, height, speed, frames, records):
    h = struct.pack('<IHHHHHH', 0, magic, frames, width, height, 8, 3)
    h += struct.pack('<I', speed) if magic == 0xAF12 else struct.pack('<HH', speed, 0)
    h += bytes(128 - len(h))
    data = h + b''.join(records)
    return struct.pack('<I', len(data)) + data[4:]

grad = lambda x, y: (x // 8 + y) & 0xFF
palette = bytes((i * 3 + c) & 63 for i in range(256) for c in range(3))

write('fuzz_fli_brun', 'gradient_320x200', params(200, 320, 64000) + brun_rows(320, 200, grad))
write('fuzz_fli_brun', 'edges', params(3, 320, 700) + bytes([2, 0, 9, 0x7F, 3, 1, 0x80]) + bytes(range(128)) + bytes([0]))
write('fuzz_fli_brun', 'narrow_pitch', params(8, 16, 128) + brun_rows(16, 8, lambda x, y: x ^ y))
write('fuzz_fli_lc', 'rows', params(0, 320, 64000) + lc(10, [[(255, 1, b'\x04')], [(0, -128, b'\x05'), (3, 0, b'')], []]))
write('fuzz_fli_lc', 'copies', params(0, 320, 64000) + lc(0, [[(2, 4, b'abcd'), (1, -3, b'z')]] * 5))
write('fuzz_flc_word_delta', 'ops', params(320, 320, 64000) +
      struct.pack('<HHH', 2, 0xFFFE, 0x802A) + struct.pack('<H', 2) + bytes([1, 2, 5, 6, 7, 8, 3, 0xFE, 9, 9]) +
      struct.pack('<H', 1) + bytes([0, 1, 1, 2]))
write('fuzz_fli_color_palette', 'full', params(0, 0, 0) + colour([(0, palette)]))
write('fuzz_fli_color_palette', 'skips', params(0, 0, 0) + colour([(0, b'\x01\x02\x03'), (2, b'\x04\x05\x06'), (250, b'\x3f' * 12)]))
write('fuzz_fli_color_dac', 'wrap', params(0, 0, 0) + colour([(254, b'\x01\x02\x03' * 4), (43, b'\x0d\x0e\x0f')]))
write('fuzz_fli_color_dac', 'full', params(0, 0, 0) + colour([(0, palette)]))

small = lambda c: frame([chunk(11, colour([(c, bytes([c & 63, 10, 20]))])), chunk(15, brun_rows(64, 40, lambda x, y: c))])
write('fuzz_fli_play', 'fli_ring.fli', animation(0xAF11, 64, 40, 5, 2, [small(1), small(2), small(1)]))
write('fuzz_fli_play', 'fli_lc.fli', animation(0xAF11, 320, 20, 5, 2,
      [frame([chunk(11, colour([(0, palette)])), chunk(15, brun_rows(320, 20, grad))]),
       frame([chunk(12, lc(3, [[(10, 5, b'hello'), (2, -20, b'\x07')]] * 4))]),
       frame([chunk(13, b''), chunk(16, bytes(range(256)) * 25)])]))
write('fuzz_fli_play', 'flc_prefix_stamp_delta.flc', animation(0xAF12, 64, 40, 40, 2,
      [frame([chunk(1, b'1234')], 0xF100),
       frame([chunk(18, bytes(30)), chunk(4, colour([(0, bytes(range(96)))])), chunk(15, brun_rows(64, 40, grad))]),
       frame([chunk(7, struct.pack('<HHH', 2, 0xFFFD, 1) + bytes([4, 2, 1, 2, 3, 4]) + struct.pack('<H', 1) + bytes([0, 0xFC, 8, 9]))])]))
write('fuzz_fli_play', 'flc_640.flc', animation(0xAF12, 640, 8, 10, 1, [frame([chunk(15, brun_rows(640, 8, grad))])]))
