#!/usr/bin/env python3
"""Writes the pictures that declare more than they hold, for the image loader's fuzz corpus.
  scripts/picture-seeds.py FOLDER [gif|png ...]   (default: both)
gif: an 8192 x 16380 screen (512 MB decoded) and one 1 x 1 frame, padded with a comment to
     33 KB, so its length alone is enough for its screen (committed in fuzz/seeds).
png: 8000 x 8000 RGBA (256 MB decoded) whose image data is one deflate block of repeated
     "258 zeros again" codes, 1.6 MB: made when fuzzing, not committed.
The tests make the same two in tests/imaging/ImagingSamples.h."""
import os
import struct
import sys
import zlib


def padded_gif():
    head = b"GIF89a" + struct.pack("<HH", 8192, 16380) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff"
    comment = b"\x21\xfe" + (b"\xff" + b"x" * 255) * 132 + b"\x00"
    frame = b"," + struct.pack("<HHHH", 0, 0, 1, 1) + b"\x00" + b"\x02\x02\x44\x01\x00"
    return head + comment + frame + b";"


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, n):  # least significant bit first
        self.acc |= value << self.count
        self.count += n
        while self.count >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.count -= 8

    def code(self, value, n):  # a Huffman code, most significant bit first
        self.put(int(format(value, "0%db" % n)[::-1], 2), n)


def expanding_png(w, h):
    total = h * (1 + 4 * w)
    bits = Bits()
    bits.put(1, 1)
    bits.put(1, 2)
    bits.code(0x30, 8)
    runs, left = divmod(total - 1, 258)
    # Eight codes of 13 bits fill 13 bytes: the same bytes once the stream is aligned.
    for _ in range(runs):
        bits.code(0xC5, 8)
        bits.code(0, 5)
    for _ in range(left):
        bits.code(0x30, 8)
    bits.code(0, 7)
    if bits.count:
        bits.out.append(bits.acc & 0xFF)
    deflate = b"\x78\x01" + bytes(bits.out) + struct.pack(">I", (total % 65521) << 16 | 1)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">II", w, h) + b"\x08\x06\x00\x00\x00")
            + chunk(b"IDAT", deflate) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    wanted = sys.argv[2:] or ["gif", "png"]
    os.makedirs(folder, exist_ok=True)
    if "gif" in wanted:
        with open(os.path.join(folder, "gif-padded-screen-8192x16380.gif"), "wb") as f:
            f.write(padded_gif())
    if "png" in wanted:
        with open(os.path.join(folder, "png-expanding-8000x8000.png"), "wb") as f:
            f.write(expanding_png(8000, 8000))


main()
