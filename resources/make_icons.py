#!/usr/bin/env python3
"""Draws the program's icons and the about box picture as 16-colour XPM files.

Run from anywhere: writes resources/data/icons/*.xpm next to this script.
Every picture is made of a few primitives on a palette grid, so a change to
a drawing is a change to a few lines here, and the XPMs stay reviewable.
"""
import math
import os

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


class Canvas:
    def __init__(self, w, h, ground=' '):
        self.w, self.h = w, h
        self.px = [[ground] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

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
        n = max(abs(x1 - x0), abs(y1 - y0), 1) * 2
        r = (width - 1) / 2
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            self.disc(x, y, r, c)

    def disc(self, cx, cy, r, c):
        for y in range(math.floor(cy - r), math.ceil(cy + r) + 1):
            for x in range(math.floor(cx - r), math.ceil(cx + r) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.25:
                    self.set(x, y, c)

    def ring(self, cx, cy, r0, r1, c):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if r0 <= d <= r1:
                    self.set(x, y, c)

    def polygon(self, pts, c, edge=None):
        for y in range(self.h):
            for x in range(self.w):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)
        if edge:
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                self.line(round(ax), round(ay), round(bx), round(by), edge)

    def text(self, x, y, s, c, scale=1, bold=0):
        """Draws `s` with each font pixel `scale` wide; `bold` pixels of smear."""
        for ch in s:
            glyph = FONT[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == '#':
                        self.fill(x + gx * scale, y + gy * scale,
                                  x + gx * scale + scale - 1 + bold, y + gy * scale + scale - 1, c)
            x += 6 * scale + bold

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row}, key=list(PALETTE).index)
        out = ["/* XPM */", "static const char *const %s[] = {" % name,
               '"%d %d %d 1",' % (self.w, self.h, len(used))]
        for c in used:
            out.append('"%s c %s",' % (c, PALETTE[c] or 'None'))
        rows = ['"%s"' % ''.join(r) for r in self.px]
        out.append(',\n'.join(rows))
        out.append("};")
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


def quillet(flip=None):
    cv = Canvas(32, 32)
    card_file(cv, 0, 0, 1.0, flip)
    return cv


def letter(ch):
    cv = Canvas(32, 32)
    cv.bevel(0, 0, 31, 31)
    cv.text(7, 5, ch, 'k', scale=3, bold=2)
    return cv


def all_plate():
    cv = Canvas(32, 32)
    cv.bevel(2, 8, 29, 23)
    cv.text(6, 12, 'ALL', 'k', bold=1)
    return cv


def new_card():
    cv = Canvas(32, 32)
    card(cv, 6, 9, 29, 26)
    sparkle(cv, 7, 9)
    return cv


def duplicate_cards():
    cv = Canvas(32, 32)
    card(cv, 10, 5, 30, 20)
    card(cv, 3, 12, 23, 27)
    sparkle(cv, 6, 7)
    return cv


def delete_cross():
    cv = Canvas(32, 32)
    cv.line(6, 6, 25, 25, 'm', width=7)
    cv.line(25, 6, 6, 25, 'm', width=7)
    cv.line(6, 6, 25, 25, 'r', width=5)
    cv.line(25, 6, 6, 25, 'r', width=5)
    return cv


def diskette():
    cv = Canvas(32, 32)
    cv.polygon([(3, 3), (26, 3), (29, 6), (29, 29), (3, 29)], 'b', edge='n')
    cv.box(9, 3, 23, 11, 's', 'k')        # metal shutter
    cv.fill(18, 5, 21, 10, 'n')            # its window
    cv.box(7, 16, 25, 28, 'w', 'k')        # label
    for y in (19, 22, 25):
        cv.line(9, y, 23, y, 'b')
    cv.set(5, 27, 'k')
    return cv


def undo_arrow():
    cv = Canvas(32, 32)
    # The shaft: three quarters of a circle, from the lower right up and over.
    for deg in range(-90, 181, 2):
        a = math.radians(deg)
        cv.disc(17 + 9 * math.cos(a), 15 - 9 * math.sin(a), 1.6, 'k')
    # Head at the left end, pointing down-left back towards the start.
    cv.polygon([(3, 13), (14, 13), (8, 22)], 'k')
    return cv


def find_glass():
    cv = Canvas(32, 32)
    card(cv, 2, 10, 24, 28, lines=True)
    cv.line(21, 21, 29, 29, 'k', width=4)      # handle
    cv.line(21, 21, 28, 28, 'o', width=2)
    cv.disc(15, 14, 6.5, 'a')                   # lens
    cv.ring(15, 14, 6.5, 9, 'b')                # blue rim
    cv.ring(15, 14, 8.6, 9.4, 'n')
    cv.set(12, 11, 'w'); cv.set(13, 11, 'w'); cv.set(12, 12, 'w')
    return cv


def arrow(cv, x0, x1, y):
    """A yellow arrow with a dark outline from x0 to x1 (head at x1)."""
    d = 1 if x1 > x0 else -1
    head = x1 - d * 6
    pts = [(x0, y - 2), (head, y - 2), (head, y - 6), (x1, y),
           (head, y + 6), (head, y + 2), (x0, y + 2)]
    cv.polygon(pts, 'y', edge='k')


def import_export(into):
    cv = Canvas(32, 32)
    card_file(cv, 0, 6, 0.7)
    if into:
        arrow(cv, 31, 17, 14)
    else:
        arrow(cv, 16, 31, 14)
    return cv


def maker_picture():
    """The maker's badge for the about box: a card file and a name plate."""
    cv = Canvas(168, 45, 's')
    cv.bevel(0, 0, 167, 44)
    card_file(cv, 4, 3, 1.2)
    cv.fill(48, 6, 162, 38, 'n')
    cv.frame(48, 6, 162, 38, 'k')
    cv.text(56, 9, 'QUILLET', 'y', scale=2, bold=1)
    cv.text(56, 28, 'CARD WORKS', 'w', bold=1)
    return cv


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    pictures = {
        'quillet': quillet(),
        'all': all_plate(), 'new': new_card(), 'duplcate': duplicate_cards(),
        'delete': delete_cross(), 'save': diskette(), 'undo': undo_arrow(),
        'find': find_glass(), 'import': import_export(True),
        'export': import_export(False), 'maker': maker_picture(),
    }
    for i, angle in enumerate((36, 72, 108, 144, 180), start=1):
        pictures['quillet%d' % i] = quillet(angle)
    for ch in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ':
        pictures[ch.lower()] = letter(ch)
    for name, cv in pictures.items():
        with open(os.path.join(out, name + '.xpm'), 'w') as f:
            f.write(cv.xpm(name.replace('-', '_') + '_xpm'))


if __name__ == '__main__':
    main()
