"""Lays out the board outline exactly as the game places its pieces, so the art can be
checked around real board shapes before any game code runs.

Coordinates follow the game: y grows upwards, a piece's anchor is a fraction of its
own size, a cell is CELL x CELL with (0, 0) at its bottom-left corner.
"""
from PIL import Image

CELL = 91


def _at(m, r, c):
    if 0 <= r < len(m) and 0 <= c < len(m[0]):
        return m[r][c]
    return 0


def outer_border_type(row, col, own, m):
    if own <= 0:
        return 16
    left, up = _at(m, row, col - 1), _at(m, row + 1, col)
    right, down = _at(m, row, col + 1), _at(m, row - 1, col)
    open_sides = (left == 0, up == 0, right == 0, down == 0)
    table = {
        (1, 1, 0, 0): 1, (0, 1, 0, 0): 2, (0, 1, 1, 0): 3, (0, 0, 1, 0): 4,
        (0, 0, 1, 1): 5, (0, 0, 0, 1): 6, (1, 0, 0, 1): 7, (1, 0, 0, 0): 8,
        (1, 1, 1, 0): 9, (1, 0, 1, 1): 10, (1, 1, 0, 1): 11, (0, 1, 1, 1): 12,
        (1, 1, 1, 1): 13, (1, 0, 1, 0): 14, (0, 1, 0, 1): 15,
    }
    return table.get(tuple(int(v) for v in open_sides), 16)


def inner_flags(row, col, own, m):
    """(leftTop, rightTop, rightBottom, leftBottom)"""
    L, U = _at(m, row, col - 1) > 0, _at(m, row + 1, col) > 0
    R, D = _at(m, row, col + 1) > 0, _at(m, row - 1, col) > 0
    UL, UR = _at(m, row + 1, col - 1) > 0, _at(m, row + 1, col + 1) > 0
    DR, DL = _at(m, row - 1, col + 1) > 0, _at(m, row - 1, col - 1) > 0
    if own <= 0:
        return (L and U, R and U, R and D, L and D)
    return (UL and (not L or not U), UR and (not R or not U),
            DR and (not R or not D), DL and (not L or not D))


class Layout:
    """Collects (image name, bottom-left x, bottom-left y) in one cell's coordinates."""

    def __init__(self, sizes):
        self.sizes = sizes
        self.placed = []

    def size(self, name):
        return self.sizes[name]

    def put(self, name, anchor, pos, parent=(0.0, 0.0)):
        w, h = self.size(name)
        x = parent[0] + pos[0] - anchor[0] * w
        y = parent[1] + pos[1] - anchor[1] * h
        self.placed.append((name, x, y))
        return (x, y)


def _line(n):
    return "grid/outer-line%d.png" % n


def _single(lay, side, f1, f2):
    W = H = CELL
    if side == "left":
        if f1 and f2:
            lay.put(_line(4), (1, 0.5), (0, H / 2))
        elif f1:
            lay.put(_line(5), (1, 0), (0, 0))
        elif f2:
            lay.put(_line(5), (1, 1), (0, H))
        else:
            lay.put(_line(6), (1, 0), (0, 0))
    elif side == "top":
        if f1 and f2:
            lay.put(_line(1), (0.5, 0), (W / 2, H))
        elif f1:
            lay.put(_line(2), (1, 0), (W, H))
        elif f2:
            lay.put(_line(2), (0, 0), (0, H))
        else:
            lay.put(_line(3), (0, 0), (0, H))
    elif side == "right":
        if f1 and f2:
            lay.put(_line(4), (0, 0.5), (W, H / 2))
        elif f1:
            lay.put(_line(5), (0, 0), (W, 0))
        elif f2:
            lay.put(_line(5), (0, 1), (W, H))
        else:
            lay.put(_line(6), (0, 0), (W, 0))
    elif side == "bottom":
        if f1 and f2:
            lay.put(_line(1), (0.5, 1), (W / 2, 0))
        elif f1:
            lay.put(_line(2), (1, 1), (W, 0))
        elif f2:
            lay.put(_line(2), (0, 1), (0, 0))
        else:
            lay.put(_line(3), (0, 1), (0, 0))


def _corner(lay, which, vline, hline, vflag=None, hflag=None, cpos=None):
    """One corner builder: the corner piece and the lines that hang on it.
    vline/hline: None (no line) or 'auto' (choose by flag) or a fixed line number."""
    W = H = CELL
    cname = "grid/outer-%s.png" % which
    wc, hc = lay.size(cname)
    v = None if vline is None else (_line(4) if (vline == 4 or (vline == "auto" and vflag)) else _line(5))
    h = None if hline is None else (_line(1) if (hline == 1 or (hline == "auto" and hflag)) else _line(2))
    wv = lay.size(v)[0] if v else lay.size(_line(5))[0]
    ht = lay.size(h)[1] if h else lay.size(_line(2))[1]
    placement = {
        "top-left": ((0, 1), (-wv, H + ht), (0, 1), (0, 0), (0, 1), (wc, hc)),
        "top-right": ((1, 1), (W + wv, H + ht), (1, 1), (wc, 0), (1, 1), (0, hc)),
        "bottom-right": ((1, 0), (W + wv, -ht), (1, 0), (wc, hc), (1, 0), (0, 0)),
        "bottom-left": ((0, 0), (-wv, -ht), (0, 0), (0, hc), (0, 0), (wc, 0)),
    }[which]
    c_anchor, c_pos, v_anchor, v_pos, h_anchor, h_pos = placement
    origin = lay.put(cname, c_anchor, c_pos)
    if v:
        lay.put(v, v_anchor, v_pos, origin)
    if h:
        lay.put(h, h_anchor, h_pos, origin)


def cell_pieces(border, flags, own, sizes):
    lt, rt, rb, lb = flags
    lay = Layout(sizes)
    W = H = CELL
    if own <= 0:
        for flag, name, anchor, pos in ((lt, "top-left", (0, 1), (0, H)), (rt, "top-right", (1, 1), (W, H)),
                                        (rb, "bottom-right", (1, 0), (W, 0)),
                                        (lb, "bottom-left", (0, 0), (0, 0))):
            if flag:
                lay.put("grid/inner-%s.png" % name, anchor, pos)
        return lay.placed
    if border == 8:
        _single(lay, "left", lt, lb)
    elif border == 2:
        _single(lay, "top", lt, rt)
    elif border == 4:
        _single(lay, "right", rt, rb)
    elif border == 6:
        _single(lay, "bottom", lb, rb)
    elif border == 14:
        _single(lay, "left", lt, lb)
        _single(lay, "right", rt, rb)
    elif border == 15:
        _single(lay, "top", lt, rt)
        _single(lay, "bottom", lb, rb)
    elif border == 1:
        _corner(lay, "top-left", "auto", "auto", lb, rt)
    elif border == 3:
        _corner(lay, "top-right", "auto", "auto", rb, lt)
    elif border == 5:
        _corner(lay, "bottom-right", "auto", "auto", rt, lb)
    elif border == 7:
        _corner(lay, "bottom-left", "auto", "auto", lt, rb)
    elif border == 9:
        _corner(lay, "top-left", "auto", 1, lb)
        _corner(lay, "top-right", "auto", None, rb)
    elif border == 12:
        _corner(lay, "top-right", 4, "auto", None, lt)
        _corner(lay, "bottom-right", None, "auto", None, lb)
    elif border == 10:
        _corner(lay, "bottom-right", "auto", 1, rt)
        _corner(lay, "bottom-left", "auto", None, lt)
    elif border == 11:
        _corner(lay, "bottom-left", 4, "auto", None, rb)
        _corner(lay, "top-left", None, "auto", None, rt)
    elif border == 13:
        wl = lay.size(_line(4))[0]
        ht = lay.size(_line(1))[1]
        lay.put(_line(4), (1, 0.5), (0, H / 2))
        lay.put(_line(4), (0, 0.5), (W, H / 2))
        lay.put(_line(1), (0.5, 0), (W / 2, H))
        lay.put(_line(1), (0.5, 1), (W / 2, 0))
        lay.put("grid/outer-top-left.png", (0, 1), (-wl, H + ht))
        lay.put("grid/outer-bottom-left.png", (0, 0), (-wl, -ht))
        lay.put("grid/outer-bottom-right.png", (1, 0), (W + wl, -ht))
        lay.put("grid/outer-top-right.png", (1, 1), (W + wl, H + ht))
    return lay.placed


def compose(tile_map, images, cell_image, margin=40, background=None):
    """tile_map: rows top-down as in a level file. images: name -> RGBA image.
    cell_image(row, col, code) -> RGBA image or None. Returns the composed board."""
    m = list(reversed(tile_map))        # m[0] is the bottom row
    rows, cols = len(m), len(m[0])
    sizes = {k: v.size for k, v in images.items()}
    W, H = cols * CELL + 2 * margin, rows * CELL + 2 * margin
    out = background.copy() if background is not None else Image.new("RGBA", (W, H), (0, 0, 0, 0))

    def paste(img, x, y):
        # board y-up to image y-down
        ix = int(round(margin + x))
        iy = int(round(H - margin - y - img.size[1]))
        out.alpha_composite(img, (ix, iy))

    for r in range(rows):
        for c in range(cols):
            img = cell_image(r, c, m[r][c])
            if img is not None:
                paste(img, c * CELL, r * CELL)
    # Cells are drawn in board order with their pieces as children, as the game does.
    for r in range(rows):
        for c in range(cols):
            own = m[r][c]
            border = outer_border_type(r, c, own, m)
            flags = inner_flags(r, c, own, m)
            for name, x, y in cell_pieces(border, flags, own, sizes):
                paste(images[name], c * CELL + x, r * CELL + y)
    return out
