#!/usr/bin/env python3
"""Draws the program's icons and the about box picture in 16 colours.

Run from anywhere. Writes, next to this script:
  data/icons/NAME.xpm              the 32x32 pictures (reviewable text)
  data/icons/NAME@2x.png, @3x.png  the same drawings at 64x64 and 96x96,
                                   for screens of higher density
  desktop/icons/hicolor/...        the program's icon for the desktop's
                                   icon theme, 16 to 256 pixels and SVG
Every picture is made of a few primitives on a palette grid, drawn in the
32x32 design's coordinates at any scale, so a change to a drawing is a
change to a few lines here and every size follows.
"""
import math
import os
import struct
import zlib

# The classic 16-colour desktop palette, plus a transparent ground.
PALETTE = {
    ' ': None,
    'k': '#000000', 'm': '#800000', 'g': '#008000', 'o': '#808000',
    'n': '#000080', 'p': '#800080', 't': '#008080', 's': '#C0C0C0',
    'd': '#808080', 'r': '#FF0000', 'l': '#00FF00', 'y': '#FFFF00',
    'b': '#0000FF', 'f': '#FF00FF', 'a': '#00FFFF', 'w': '#FFFFFF',
}

# A 5x7 capital font, drawn by hand: '#' is ink. Bold comes from
# drawing each glyph twice, the second time shifted to the right.
FONT = {
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'B': ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    'C': [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    'D': ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    'E': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    'F': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    'G': [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    'H': ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'I': [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    'J': ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    'K': ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'M': ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    'N': ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    'O': [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'P': ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    'Q': [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    'R': ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    'S': [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'U': ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'V': ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    'W': ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    'X': ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    'Y': ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    'Z': ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    ' ': ["     "] * 7,
}

# Four columns wide, for words that must fill a small plate.
NARROW = {
    'A': [" ## ", "#  #", "#  #", "####", "#  #", "#  #", "#  #"],
    'L': ["#   ", "#   ", "#   ", "#   ", "#   ", "#   ", "####"],
}


class Canvas:
    """A w x h design grid drawn at `scale` device pixels per design pixel.

    Primitives take design coordinates. A design pixel (x, y) covers the
    device pixels from x * scale to (x + 1) * scale; round shapes (lines,
    discs, rings, polygons) are sampled at the device pixels' centres, so
    they stay smooth at every scale and equal the 32x32 drawing at scale 1.
    """

    def __init__(self, w, h, ground=' ', scale=1):
        self.w, self.h, self.s = w, h, scale
        self.pw, self.ph = round(w * scale), round(h * scale)
        self.px = [[ground] * self.pw for _ in range(self.ph)]

    def dev(self, v):
        """A design coordinate (a pixel centre) in device coordinates."""
        return (v + 0.5) * self.s - 0.5

    def design(self, p):
        """The design coordinate of device pixel p's centre."""
        return (p + 0.5) / self.s - 0.5

    def span(self, a, b):
        """Device pixels covered by design pixels a..b."""
        lo = round(a * self.s)
        return range(lo, max(lo + 1, round((b + 1) * self.s)))

    def put(self, px, py, c):
        if 0 <= px < self.pw and 0 <= py < self.ph:
            self.px[py][px] = c

    def set(self, x, y, c):
        self.fill(x, y, x, y, c)

    def fill(self, x0, y0, x1, y1, c):
        for py in self.span(y0, y1):
            for px in self.span(x0, x1):
                self.put(px, py, c)

    def frame(self, x0, y0, x1, y1, c):
        self.fill(x0, y0, x1, y0, c)
        self.fill(x0, y1, x1, y1, c)
        self.fill(x0, y0, x0, y1, c)
        self.fill(x1, y0, x1, y1, c)

    def box(self, x0, y0, x1, y1, face='w', edge='k'):
        self.fill(x0, y0, x1, y1, face)
        self.frame(x0, y0, x1, y1, edge)

    def bevel(self, x0, y0, x1, y1, face='s'):
        """A raised grey plate: light top-left, dark bottom-right."""
        self.fill(x0, y0, x1, y1, face)
        for x in range(x0, x1 + 1):
            self.set(x, y0, 'w')
            self.set(x, y1, 'k')
            self.set(x, y1 - 1, 'd')
        for y in range(y0, y1 + 1):
            self.set(x0, y, 'w')
            self.set(x1, y, 'k')
            self.set(x1 - 1, y, 'd')
        self.set(x1 - 1, y0, 'w')
        self.set(x0, y1 - 1, 'w')

    def line(self, x0, y0, x1, y1, c, width=1):
        n = math.ceil(max(abs(x1 - x0), abs(y1 - y0), 1) * 2 * max(1, math.ceil(self.s)))
        r = (width - 1) / 2
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            self.disc(x, y, r, c)

    def disc(self, cx, cy, r, c):
        dx, dy = self.dev(cx), self.dev(cy)
        dr = (r + 0.5) * self.s - 0.5
        for py in range(math.floor(dy - dr) - 1, math.ceil(dy + dr) + 2):
            for px in range(math.floor(dx - dr) - 1, math.ceil(dx + dr) + 2):
                if (px - dx) ** 2 + (py - dy) ** 2 <= dr * dr + 0.25:
                    self.put(px, py, c)

    def ring(self, cx, cy, r0, r1, c):
        for py in range(self.ph):
            for px in range(self.pw):
                d = math.hypot(self.design(px) - cx, self.design(py) - cy)
                if r0 <= d <= r1:
                    self.put(px, py, c)

    def polygon(self, pts, c, edge=None):
        for py in range(self.ph):
            for px in range(self.pw):
                if inside(pts, self.design(px) + 0.5, self.design(py) + 0.5):
                    self.put(px, py, c)
        if edge:
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                self.line(round(ax), round(ay), round(bx), round(by), edge)

    def text(self, x, y, s, c, scale=1, bold=0, font=None, gap=1):
        """Draws `s` with each font pixel `scale` wide; `bold` pixels of smear.

        Above scale 1 the steps of a glyph's diagonals are filled in, so the
        letters are drawn finer rather than with bigger blocks.
        """
        font = font or FONT
        for ch in s:
            glyph = font[ch]
            cell = lambda gx, gy: (0 <= gy < len(glyph) and 0 <= gx < len(glyph[gy])
                                   and glyph[gy][gx] == '#')
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit != '#':
                        continue
                    cx, cy = x + gx * scale, y + gy * scale
                    self.fill(cx, cy, cx + scale - 1 + bold, cy + scale - 1, c)
                    if self.s <= 1:
                        continue
                    for ddx in (-1, 1):  # a diagonal neighbour without a corner between
                        if cell(gx + ddx, gy + 1) and not cell(gx + ddx, gy) and not cell(gx, gy + 1):
                            self.diagonal(cx, cy, cx + ddx * scale, cy + scale, scale, bold, c)
            x += (len(glyph[0]) + gap) * scale + bold

    def diagonal(self, ax, ay, bx, by, size, bold, c):
        """Joins two glyph cells that touch at a corner with a stroke as wide as a cell."""
        half = (size - 1) / 2
        for k in range(bold + 1):
            self.line(ax + half + k, ay + half, bx + half + k, by + half, c, width=size)

    def rows(self):
        return [''.join(r) for r in self.px]

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row}, key=list(PALETTE).index)
        out = ["/* XPM */", "static const char *const %s[] = {" % name,
               '"%d %d %d 1",' % (self.pw, self.ph, len(used))]
        for c in used:
            out.append('"%s c %s",' % (c, PALETTE[c] or 'None'))
        rows = ['"%s"' % r for r in self.rows()]
        out.append(',\n'.join(rows))
        out.append("};")
        return '\n'.join(out) + '\n'

    def png(self):
        """An indexed-colour PNG, the ground transparent."""
        used = sorted({c for row in self.px for c in row}, key=list(PALETTE).index)
        index = {c: i for i, c in enumerate(used)}
        rgb = lambda c: bytes.fromhex((PALETTE[c] or '#000000')[1:])
        raw = b''.join(b'\0' + bytes(index[c] for c in row) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
        out = b'\x89PNG\r\n\x1a\n'
        out += chunk(b'IHDR', struct.pack('>IIBBBBB', self.pw, self.ph, 8, 3, 0, 0, 0))
        out += chunk(b'PLTE', b''.join(rgb(c) for c in used))
        if ' ' in index:
            out += chunk(b'tRNS', bytes(0 if c == ' ' else 255 for c in used))
        out += chunk(b'IDAT', zlib.compress(raw, 9))
        return out + chunk(b'IEND', b'')

    def svg(self):
        """A scalable picture: each row's runs of one colour as rectangles."""
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
               'shape-rendering="crispEdges">' % (self.w, self.h, self.pw, self.ph)]
        for y, row in enumerate(self.rows()):
            x = 0
            while x < len(row):
                end = x
                while end < len(row) and row[end] == row[x]:
                    end += 1
                if row[x] != ' ':
                    out.append('<rect x="%d" y="%d" width="%d" height="1" fill="%s"/>' % (x, y, end - x, PALETTE[row[x]]))
                x = end
        out.append('</svg>')
        return '\n'.join(out) + '\n'


def inside(pts, x, y):
    hit = False
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def sparkle(cv, cx, cy):
    """A four-pointed yellow star with a dark outline."""
    cv.polygon([(cx, cy - 6), (cx + 1.6, cy - 1.6), (cx + 6, cy), (cx + 1.6, cy + 1.6),
                (cx, cy + 6), (cx - 1.6, cy + 1.6), (cx - 6, cy), (cx - 1.6, cy - 1.6)],
               'y', edge='o')
    cv.set(cx, cy, 'w')


def card(cv, x0, y0, x1, y1, lines=False):
    cv.box(x0, y0, x1, y1)
    cv.line(x0 + 1, y0 + 3, x1 - 1, y0 + 3, 'r')
    if lines:
        for y in range(y0 + 6, y1 - 1, 3):
            cv.line(x0 + 3, y, x1 - 3, y, 'd')


def card_file(cv, ox, oy, scale=1.0, flip=None):
    """A rotary card file: white cards on a ring spindle over a red stand.

    `flip` is the angle in degrees of the front card turning over the
    spindle (None: at rest, all cards upright).
    """
    def p(x, y):
        return (ox + x * scale, oy + y * scale)

    def sx(x): return round(ox + x * scale)
    def sy(y): return round(oy + y * scale)

    axle_y = 19
    # Stand: a foot and two side arms holding the spindle ends.
    cv.polygon([p(3, 30), p(29, 30), p(26, 26), p(6, 26)], 'r', edge='m')
    cv.polygon([p(4, 26), p(7, 26), p(8, axle_y), p(6, axle_y)], 'r', edge='m')
    cv.polygon([p(25, 26), p(28, 26), p(26, axle_y), p(24, axle_y)], 'r', edge='m')
    # Cards behind the front one: their tops fan out above each other.
    for i, dy in enumerate((6, 4, 2)):
        top = axle_y - 12 - dy + (i == 0)
        cv.box(sx(9 - i), sy(top), sx(23 + i), sy(axle_y), 'w', 'k')
    # Front card, turning about the spindle.
    height = 12 if flip is None else 12 * math.cos(math.radians(flip))
    bottom = axle_y
    if height >= 1:
        top = axle_y - height
        cv.box(sx(9), sy(top), sx(23), sy(bottom), 'w', 'k')
        if height >= 6:
            cv.line(sx(10), sy(top + 3), sx(22), sy(top + 3), 'r')
            cv.line(sx(11), sy(top + 6), sx(19), sy(top + 6), 'd')
    elif height <= -1:
        cv.box(sx(9), sy(axle_y), sx(23), sy(axle_y - height), 'w', 'k')
        if height <= -6:
            cv.line(sx(10), sy(axle_y - height - 3), sx(22), sy(axle_y - height - 3), 'r')
    else:
        cv.line(sx(8), sy(axle_y - 1), sx(24), sy(axle_y - 1), 'k')
    # Spindle with its ring and knobs.
    cv.line(sx(5), sy(axle_y), sx(27), sy(axle_y), 'd', width=max(1, round(2 * scale)))
    cv.line(sx(5), sy(axle_y), sx(27), sy(axle_y - 1), 'k') if scale < 1 else None
    cv.disc(ox + 4 * scale, oy + axle_y * scale, 2 * scale, 'k')
    cv.disc(ox + 28 * scale, oy + axle_y * scale, 2 * scale, 'k')
    cv.disc(ox + 4 * scale, oy + axle_y * scale, 0.8 * scale, 'd')
    cv.disc(ox + 28 * scale, oy + axle_y * scale, 0.8 * scale, 'd')


def quillet(flip=None, s=1):
    cv = Canvas(32, 32, scale=s)
    card_file(cv, 0, 0, 1.0, flip)
    return cv


def letter(ch, s=1):
    cv = Canvas(32, 32, scale=s)
    cv.bevel(0, 0, 31, 31)
    cv.text(7, 5, ch, 'k', scale=3, bold=2)
    return cv


def all_plate(s=1):
    """The word ALL in letters as tall as the letter bar's, on a grey plate."""
    cv = Canvas(32, 32, scale=s)
    cv.bevel(0, 5, 31, 26)
    cv.text(2, 9, 'ALL', 'k', scale=2, font=NARROW)
    return cv


def new_card(s=1):
    cv = Canvas(32, 32, scale=s)
    card(cv, 6, 9, 29, 26)
    sparkle(cv, 7, 9)
    return cv


def duplicate_cards(s=1):
    cv = Canvas(32, 32, scale=s)
    card(cv, 10, 5, 30, 20)
    card(cv, 3, 12, 23, 27)
    sparkle(cv, 6, 7)
    return cv


def delete_cross(s=1):
    cv = Canvas(32, 32, scale=s)
    cv.line(6, 6, 25, 25, 'm', width=7)
    cv.line(25, 6, 6, 25, 'm', width=7)
    cv.line(6, 6, 25, 25, 'r', width=5)
    cv.line(25, 6, 6, 25, 'r', width=5)
    return cv


def diskette(s=1):
    cv = Canvas(32, 32, scale=s)
    cv.polygon([(3, 3), (26, 3), (29, 6), (29, 29), (3, 29)], 'b', edge='n')
    cv.box(9, 3, 23, 11, 's', 'k')        # metal shutter
    cv.fill(18, 5, 21, 10, 'n')            # its window
    cv.box(7, 16, 25, 28, 'w', 'k')        # label
    for y in (19, 22, 25):
        cv.line(9, y, 23, y, 'b')
    cv.set(5, 27, 'k')
    return cv


def undo_arrow(s=1):
    cv = Canvas(32, 32, scale=s)
    # The shaft: three quarters of a circle, from the lower right up and over.
    for deg in range(-90, 181, 2):
        a = math.radians(deg)
        cv.disc(17 + 9 * math.cos(a), 15 - 9 * math.sin(a), 1.6, 'k')
    # Head at the left end, pointing down-left back towards the start.
    cv.polygon([(3, 13), (14, 13), (8, 22)], 'k')
    return cv


def find_glass(s=1):
    cv = Canvas(32, 32, scale=s)
    card(cv, 2, 10, 24, 28, lines=True)
    cv.line(21, 21, 29, 29, 'k', width=4)      # handle
    cv.line(21, 21, 28, 28, 'o', width=2)
    cv.disc(15, 14, 6.5, 'a')                   # lens
    cv.ring(15, 14, 6.5, 9, 'b')                # blue rim
    cv.ring(15, 14, 8.6, 9.4, 'n')
    cv.set(12, 11, 'w'); cv.set(13, 11, 'w'); cv.set(12, 12, 'w')
    return cv


def arrow(cv, x0, x1, y, face):
    """A broad arrow with a dark outline from x0 to x1 (head at x1)."""
    d = 1 if x1 > x0 else -1
    head = x1 - d * 8
    pts = [(x0, y - 3), (head, y - 3), (head, y - 8), (x1, y),
           (head, y + 8), (head, y + 3), (x0, y + 3)]
    cv.polygon(pts, face, edge='k')


def change_sheet(cv, x0, y0, x1, y1):
    """A sheet of changes: a white page with lines of text."""
    cv.box(x0, y0, x1, y1)
    for y in range(y0 + 2, y1 - 1, 2):
        cv.line(x0 + 2, y, x1 - 2, y, 'd')


def import_export(into, s=1):
    """A card file, a change sheet and a broad arrow between them: green
    into the card file for the import, blue out to the sheet for the export."""
    cv = Canvas(32, 32, scale=s)
    card_file(cv, -2, 9, 0.65)
    change_sheet(cv, 23, 1, 31, 12)
    if into:
        arrow(cv, 31, 11, 21, 'l')
    else:
        arrow(cv, 12, 31, 21, 'a')
    return cv


def maker_picture(s=1):
    """The maker's badge for the about box: a card file and a name plate."""
    cv = Canvas(168, 45, 's', scale=s)
    cv.bevel(0, 0, 167, 44)
    card_file(cv, 4, 3, 1.2)
    cv.fill(48, 6, 162, 38, 'n')
    cv.frame(48, 6, 162, 38, 'k')
    cv.text(56, 9, 'QUILLET', 'y', scale=2, bold=1)
    cv.text(56, 28, 'CARD WORKS', 'w', bold=1)
    return cv


def pictures():
    """Every picture by file name, as a function of the device scale."""
    found = {
        'quillet': lambda s: quillet(None, s),
        'all': all_plate, 'new': new_card, 'duplcate': duplicate_cards,
        'delete': delete_cross, 'save': diskette, 'undo': undo_arrow,
        'find': find_glass, 'import': lambda s: import_export(True, s),
        'export': lambda s: import_export(False, s), 'maker': maker_picture,
    }
    for i, angle in enumerate((36, 72, 108, 144, 180), start=1):
        found['quillet%d' % i] = lambda s, a=angle: quillet(a, s)
    for ch in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ':
        found[ch.lower()] = lambda s, c=ch: letter(c, s)
    return found


# Sizes of the desktop icon theme's folders (pixels).
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in pictures().items():
        with open(os.path.join(out, name + '.xpm'), 'w') as f:
            f.write(draw(1).xpm(name.replace('-', '_') + '_xpm'))
        for s in (2, 3):
            with open(os.path.join(out, '%s@%dx.png' % (name, s)), 'wb') as f:
                f.write(draw(s).png())
    theme = os.path.join(here, 'desktop', 'icons', 'hicolor')
    for size in THEME_SIZES:
        folder = os.path.join(theme, '%dx%d' % (size, size), 'apps')
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'org.example.quillet.png'), 'wb') as f:
            f.write(quillet(None, size / 32).png())
    folder = os.path.join(theme, 'scalable', 'apps')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'org.example.quillet.svg'), 'w') as f:
        f.write(quillet(None, 4).svg())


if __name__ == '__main__':
    main()
