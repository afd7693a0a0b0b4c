#!/usr/bin/python3
"""corpusgen: makes the radar-file forms surveygen does not write, from the
16-bit files it does write, for tools/compare_builds.sh.  Standard library
only; the same input bytes always give the same output bytes.

  corpusgen.py dzt32   IN.DZT OUT.DZT          32-bit samples (value << 16)
  corpusgen.py dzt512  IN.DZT OUT.DZT          older 512-byte headers
  corpusgen.py dztext  IN.DZT OUT.DZT KB       a recent unit's extended header:
                                               the scans start at KB kilobytes
  corpusgen.py dztgainbeyond IN.DZT OUT.DZT  a current unit's header layout on a
                                               DZT with an extended header: each
                                               channel's range-gain block moved
                                               into the extended header (rh_rgain
                                               2048 for one channel), no text,
                                               rh_text 512
  corpusgen.py segy    IN.SGY OUT.SGY FORMAT [be] [ebcdic]
                                               SEG-Y with sample format 1, 2, 3
                                               or 5, big-endian with "be", the
                                               text cards in EBCDIC with "ebcdic"
  corpusgen.py raw     IN.DZT OUT TYPE FILEHDR TRACEHDR
                                               a headerless user-defined layout:
                                               FILEHDR bytes, then per trace
                                               TRACEHDR bytes and the samples
                                               as sample-type code TYPE
  corpusgen.py ramac   IN.DZT OUT.rd3          RAMAC .rd3 with its .rad
  corpusgen.py fieldvalues IN OUT              the survey values of a field unit
                                               that differ from the defaults: a
                                               DZT's antenna name "3207" (100
                                               MHz), 64 scans a second, 0.1 m a
                                               mark and three gain points; a
                                               DT1's HD (copied beside OUT) or a
                                               SEG-Y's cards with TRACES PER
                                               SECOND, METERS PER MARK and three
                                               gain points after SURVEY MODE, at
                                               100 MHz
  corpusgen.py -                               one such command a line, from
                                               standard input

IN.DZT is a DZT file (of 16-bit samples for dzt32, raw and ramac; of one
channel for raw and ramac), IN.SGY a little-endian 16-bit SEG-Y file, both as
surveygen writes them.
"""
import struct
import sys


def u16(b, off):
    return struct.unpack_from("<H", b, off)[0]


def put_u16(b, off, v):
    struct.pack_into("<H", b, off, v & 0xFFFF)


def dzt_checksum(hdr):
    """16-bit sum of the 512 little-endian words of a 1024-byte header,
    the checksum word (byte 126) taken as zero."""
    words = struct.unpack("<512H", bytes(hdr[:1024]))
    return (sum(words) - words[63]) & 0xFFFF


class Dzt:
    """A DZT file as surveygen writes it: nchan 1024-byte headers, then
    the scans (every channel's block of each scan in turn)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.nchan = u16(self.data, 52) or 1
        self.nsamp = u16(self.data, 4)
        self.bits = u16(self.data, 6)
        self.path = path
        self.headers = [bytearray(self.data[1024 * c:1024 * (c + 1)]) for c in range(self.nchan)]
        self.scans = self.data[1024 * self.nchan:]

    def samples(self):
        if self.bits != 16:
            sys.exit("corpusgen: %s: want 16-bit samples, not %d" % (self.path, self.bits))
        n = len(self.scans) // 2
        return struct.unpack("<%dH" % n, self.scans[:2 * n])

    def traces(self):
        """Channel 0's traces as lists of unsigned 16-bit values."""
        s = self.samples()
        per_scan = self.nsamp * self.nchan
        return [s[k:k + self.nsamp] for k in range(0, len(s) - per_scan + 1, per_scan)]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def dzt32(src, dst):
    d = Dzt(src)
    out = bytearray()
    for h in d.headers:
        put_u16(h, 6, 32)   # rh_bits
        put_u16(h, 8, 0)    # rh_zero
        h[97] = 0x05        # rh_dtype: unsigned 32-bit
        put_u16(h, 126, dzt_checksum(h))
        out += h
    for v in d.samples():
        out += struct.pack("<I", v << 16)
    write(dst, out)


def dzt512(src, dst):
    d = Dzt(src)
    out = bytearray()
    for h in d.headers:
        h[512:] = bytes(512)
        # The reader tells 512-byte headers by a zero tail before their end.
        h[460:512] = bytes(52)
        put_u16(h, 2, 512 * d.nchan)  # rh_data: the header bytes
        put_u16(h, 126, dzt_checksum(h))
        out += h[:512]
    out += d.scans
    write(dst, out)


def dztext(src, dst, kb):
    d = Dzt(src)
    out = bytearray()
    for i, h in enumerate(d.headers):
        if i == 0:
            put_u16(h, 2, kb)  # rh_data: kilobytes before the scans
        put_u16(h, 126, dzt_checksum(h))
        out += h
    out += b"\xA5" * (kb * 1024 - len(out))
    out += d.scans
    write(dst, out)


def dztgainbeyond(src, dst):
    with open(src, "rb") as f:
        data = bytearray(f.read())
    nchan = u16(data, 52) or 1
    at = 1024 * (nchan + 1)  # past every header, from the start of each one
    if u16(data, 2) * 1024 < 1024 * nchan + at + 1024:
        sys.exit("corpusgen: %s: want an extended header of %d KB or more" % (src, 2 * nchan + 2))
    for c in range(nchan):
        h = data[1024 * c:1024 * (c + 1)]
        rgain, nrgain = u16(h, 40), u16(h, 42)
        block = h[rgain:rgain + nrgain] if rgain + nrgain <= 1024 else b""
        data[1024 * c + at:1024 * c + at + len(block)] = block
        h[128:1024] = bytes(896)
        struct.pack_into("<6H", h, 40, at, len(block), 512, 0, 512, 0)
        put_u16(h, 126, dzt_checksum(h))
        data[1024 * c:1024 * (c + 1)] = h
    write(dst, data)


# Trace-header field widths in order: (count, width).
TRACE_RUNS = ((7, 4), (4, 2), (8, 4), (2, 2), (4, 4), (46, 2), (30, 2))


def reverse_run(b, off, count, width):
    for i in range(count):
        p = off + i * width
        b[p:p + width] = b[p:p + width][::-1]


# ASCII to EBCDIC (code page 037) for the characters of text cards; any
# other character becomes an EBCDIC blank.
EBCDIC = {" ": 0x40, ".": 0x4B, "<": 0x4C, "(": 0x4D, "+": 0x4E, "&": 0x50, "*": 0x5C, ")": 0x5D,
          ";": 0x5E, "-": 0x60, "/": 0x61, ",": 0x6B, "%": 0x6C, "_": 0x6D, ">": 0x6E, ":": 0x7A,
          "=": 0x7E}
for _i, _c in enumerate("ABCDEFGHI"):
    EBCDIC[_c], EBCDIC[_c.lower()] = 0xC1 + _i, 0x81 + _i
for _i, _c in enumerate("JKLMNOPQR"):
    EBCDIC[_c], EBCDIC[_c.lower()] = 0xD1 + _i, 0x91 + _i
for _i, _c in enumerate("STUVWXYZ"):
    EBCDIC[_c], EBCDIC[_c.lower()] = 0xE2 + _i, 0xA2 + _i
for _i in range(10):
    EBCDIC[str(_i)] = 0xF0 + _i


def segy(src, dst, fmt, big, ebcdic=False):
    with open(src, "rb") as f:
        data = f.read()
    reel = bytearray(data[:3600])
    if u16(reel, 3224) != 3:
        sys.exit("corpusgen: %s: want 16-bit SEG-Y" % src)
    nsamp = u16(reel, 3220)
    put_u16(reel, 3224, fmt)
    if ebcdic:
        reel[:3200] = bytes(EBCDIC.get(chr(c), 0x40) for c in reel[:3200])
    if big:
        reverse_run(reel, 3200, 3, 4)
        reverse_run(reel, 3212, 24, 2)
        reverse_run(reel, 3260, 170, 2)
    out = bytearray(reel)
    trace_bytes = 240 + 2 * nsamp
    endian = ">" if big else "<"
    for off in range(3600, len(data) - trace_bytes + 1, trace_bytes):
        th = bytearray(data[off:off + 240])
        if big:
            p = 0
            for count, width in TRACE_RUNS:
                reverse_run(th, p, count, width)
                p += count * width
        out += th
        vals = struct.unpack_from("<%dh" % nsamp, data, off + 240)
        if fmt == 3:
            out += struct.pack(endian + "%dh" % nsamp, *vals)
        elif fmt == 2:
            out += struct.pack(endian + "%di" % nsamp, *[v * 256 for v in vals])
        else:
            out += struct.pack(endian + "%df" % nsamp, *[v * 0.5 for v in vals])
    write(dst, out)


# Sample-type codes of user-defined layouts: (struct letter, value from an
# unsigned 16-bit sample).
RAW_TYPES = {
    -1: ("B", lambda v: v >> 8),
    1: ("b", lambda v: (v >> 8) - 128),
    -2: ("H", lambda v: v),
    2: ("h", lambda v: v - 32768),
    -5: ("H", lambda v: v >> 4),
    -3: ("I", lambda v: v << 16),
    3: ("i", lambda v: (v - 32768) << 16),
    -6: ("I", lambda v: v << 8),
}


def raw(src, dst, code, file_hdr, trace_hdr):
    d = Dzt(src)
    letter, conv = RAW_TYPES[code]
    out = bytearray(bytes(range(256)) * (file_hdr // 256 + 1))[:file_hdr]
    for k, t in enumerate(d.traces()):
        out += struct.pack("<I", k + 1)[:min(4, trace_hdr)] + bytes(max(0, trace_hdr - 4))
        out += struct.pack("<%d%s" % (len(t), letter), *[conv(v) for v in t])
    write(dst, out)


def ramac(src, dst):
    d = Dzt(src)
    traces = d.traces()
    out = bytearray()
    for t in traces:
        out += struct.pack("<%dh" % len(t), *[v - 32768 for v in t])
    write(dst, out)
    window = struct.unpack_from("<f", d.headers[0], 26)[0]
    lines = ["SAMPLES:%d" % d.nsamp, "FREQUENCY:%f" % (1000.0 * d.nsamp / window), "FREQUENCY STEPS:1",
             "DISTANCE INTERVAL:0.020000", "ANTENNAS:250 MHz shielded", "ANTENNA SEPARATION:0.300000",
             "TIME INTERVAL:0.100000", "DISTANCE FLAG:1", "TIME FLAG:0", "PROGRAM FLAG:0",
             "TIMEWINDOW:%f" % window, "LAST TRACE:%d" % len(traces), "COMMENT:corpus line"]
    rad = dst.rsplit(".", 1)[0] + ".rad"
    write(rad, "".join(l + "\r\n" for l in lines).encode("ascii"))


FIELD_KEYS = ["TRACES PER SECOND    = 64.000000", "METERS PER MARK      = 0.100000",
              "NUMBER OF GAIN PTS   = 3", "GAIN POINTS (db) =  -2.500  18.250  36.500"]


def with_field_keys(lines, prefix=""):
    """The key lines after the SURVEY MODE line, the frequency 100 MHz."""
    out = []
    for line in lines:
        if any(line.startswith(k[:k.index(" = ")].rstrip()) for k in FIELD_KEYS):
            continue  # stated once, below
        if "NOMINAL FREQUENCY" in line:
            line = line[:line.index("=") + 1] + " 100.000000"
        out.append(line)
        if "SURVEY MODE" in line:
            out += [prefix + k for k in FIELD_KEYS]
    return out


def fieldvalues(src, dst):
    with open(src, "rb") as f:
        data = bytearray(f.read())
    if src.upper().endswith(".DZT"):
        h = data[:1024]
        h[98:112] = b"3207".ljust(14, b"\0")  # rh_antname
        struct.pack_into("<f", h, 10, 64.0)     # rh_sps
        struct.pack_into("<f", h, 18, 0.1)      # rh_mpm
        # Three gain points at byte 128; the blocks after the gain block
        # (text, coded history) move up to make room.
        # A current unit's gain block beyond the header (rh_rgain 2048)
        # leaves no block inside: the blocks after byte 128 move up alone.
        rgain = u16(h, 40)
        end = rgain + 2 + 4 * u16(h, rgain) if rgain + 2 <= 1024 else 128
        h[128 + 14:1024] = h[end:end + 1024 - 128 - 14]
        for off in (44, 48):  # rh_text, rh_proc
            put_u16(h, off, u16(h, off) - end + 128 + 14)
        put_u16(h, 40, 128)
        put_u16(h, 42, 14)
        struct.pack_into("<H3f", h, 128, 3, -2.5, 18.25, 36.5)
        put_u16(h, 126, dzt_checksum(h))
        data[:1024] = h
        write(dst, data)
    elif src.upper().endswith(".DT1"):
        write(dst, data)
        with open(src[:-4] + ".HD", "rb") as f:
            lines = f.read().decode("ascii").split("\r\n")
        write(dst[:-4] + ".HD", "\r\n".join(with_field_keys(lines)).encode("ascii"))
    else:
        cards = [data[80 * k:80 * k + 80].decode("ascii") for k in range(40)]
        texts = [c[4:].rstrip(" \0") for c in cards]
        used = max(k for k in range(40) if texts[k]) + 1
        texts = with_field_keys(texts[:used])[:40]
        for k, t in enumerate(texts):
            data[80 * k:80 * k + 80] = ("C%02d %s" % (k + 1, t)).ljust(80)[:80].encode("ascii")
        write(dst, data)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    kind, src, dst = argv[0], argv[1], argv[2]
    rest = argv[3:]
    if kind == "dzt32":
        dzt32(src, dst)
    elif kind == "dzt512":
        dzt512(src, dst)
    elif kind == "dztext":
        dztext(src, dst, int(rest[0]))
    elif kind == "dztgainbeyond":
        dztgainbeyond(src, dst)
    elif kind == "segy":
        segy(src, dst, int(rest[0]), "be" in rest[1:], "ebcdic" in rest[1:])
    elif kind == "raw":
        raw(src, dst, int(rest[0]), int(rest[1]), int(rest[2]))
    elif kind == "ramac":
        ramac(src, dst)
    elif kind == "fieldvalues":
        fieldvalues(src, dst)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    if sys.argv[1:] == ["-"]:
        for line in sys.stdin:
            if line.split():
                main(line.split())
    else:
        main(sys.argv[1:])
