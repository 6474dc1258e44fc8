#!/usr/bin/env python3
"""Writes a small FLI animation of our own: a ball bouncing across a 320x200
screen over a sky that darkens row by row, 24 frames at 1/10 s each, every
frame a full byte-run frame (chunk 15), the first with its palette (chunk 11),
and the ring frame back to the first.

    scripts/make-fli.py [OUT.fli]      (default: examples/ball.fli)
"""
import math
import struct
import sys

WIDTH, HEIGHT, FRAMES = 320, 200, 24
SPEED = 7  # in 1/70 s


def chunk(kind, data):
    return struct.pack("<IH", len(data) + 6, kind) + data


def frame(chunks):
    body = b"".join(chunks)
    return struct.pack("<IHH8x", len(body) + 16, 0xF1FA, len(chunks)) + body


def palette():
    # 0-63 the sky (deep blue to pale), 64 the ball, 65 its shadow, 66 ground.
    colours = [(i // 3, i // 2, 20 + i * 43 // 63) for i in range(64)]
    colours += [(63, 48, 0), (10, 10, 10), (8, 30, 8)]
    data = struct.pack("<HBB", 1, 0, len(colours))
    for r, g, b in colours:
        data += bytes((r, g, b))
    return chunk(11, data)


def brun(pixels):
    out = bytearray()
    for y in range(HEIGHT):
        row = pixels[y * WIDTH:(y + 1) * WIDTH]
        packets = bytearray()
        count = 0
        x = 0
        while x < WIDTH:
            run = 1
            while x + run < WIDTH and run < 127 and row[x + run] == row[x]:
                run += 1
            packets += bytes((run, row[x]))
            count += 1
            x += run
        out.append(min(count, 255))
        out += packets
    return chunk(15, bytes(out))


def picture(n):
    ground = 170
    pixels = bytearray(WIDTH * HEIGHT)
    for y in range(HEIGHT):
        colour = 66 if y >= ground else y * 63 // ground
        pixels[y * WIDTH:(y + 1) * WIDTH] = bytes((colour,)) * WIDTH
    cx = 20 + (WIDTH - 40) * n // (FRAMES - 1)
    cy = ground - 16 - int(abs(math.sin(n * math.pi / 6)) * 100)
    for y in range(max(0, cy - 15), min(HEIGHT, cy + 16)):
        for x in range(max(0, cx - 15), min(WIDTH, cx + 16)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= 15 * 15:
                pixels[y * WIDTH + x] = 64
    for x in range(max(0, cx - 14), min(WIDTH, cx + 15)):
        pixels[(ground + 2) * WIDTH + x] = 65
    return pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "examples/ball.fli"
    records = [frame([palette(), brun(picture(0))])]
    records += [frame([brun(picture(n))]) for n in range(1, FRAMES)]
    records.append(frame([brun(picture(0))]))  # the ring frame
    body = b"".join(records)
    header = struct.pack("<IHHHHHHH", 128 + len(body), 0xAF11, FRAMES, WIDTH, HEIGHT, 8, 3, SPEED)
    header += bytes(128 - len(header))
    with open(out, "wb") as f:
        f.write(header + body)
    print(f"make-fli: wrote {out} ({FRAMES} frames, {WIDTH}x{HEIGHT})")


if __name__ == "__main__":
    main()
