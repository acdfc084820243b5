#!/usr/bin/env python3
"""Writes kelo/model/PropertyCatalogue.inc, the compiled steel-section catalogue, from its table.

    python3 tools/steel_catalogue.py [table.csv] [output.inc]

The table (default tests/model/data/steel-sections.csv) has one line per catalogue row, in catalogue
order: row, name, area (m2), second moment of area (m4), six dimensions (m; slopes plain) and the source
of the numbers. Its numbers are written to the source as they stand in the table, so that the compiled
doubles are those the table's text reads as.

A few tee rows leave cells empty where no published value was found. Those cells are computed here from
the standard shape of a hot-rolled equal-flange tee (see tee_section) and rounded as the published tee
values are: area to 3 significant figures of cm2, second moment to 3 significant figures of cm4, centroid
distance to 0.1 mm. The rows that hold computed numbers say so in a comment of the generated source.
"""

import csv
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_TABLE = os.path.join(ROOT, "tests", "model", "data", "steel-sections.csv")
DEFAULT_OUTPUT = os.path.join(ROOT, "kelo", "model", "PropertyCatalogue.inc")

ARC_SEGMENTS = 2000


def rounded_polygon(corners, radii):
    """The polygon with each corner replaced by the tangent arc of its radius (0: left sharp)."""
    out = []
    n = len(corners)
    for i, p in enumerate(corners):
        r = radii[i]
        if r <= 0.0:
            out.append(p)
            continue
        a, b = corners[i - 1], corners[(i + 1) % n]
        ux, uy = a[0] - p[0], a[1] - p[1]
        lu = math.hypot(ux, uy)
        ux, uy = ux / lu, uy / lu
        vx, vy = b[0] - p[0], b[1] - p[1]
        lv = math.hypot(vx, vy)
        vx, vy = vx / lv, vy / lv
        half = math.acos(max(-1.0, min(1.0, ux * vx + uy * vy))) / 2.0
        d = r / math.tan(half)
        t1 = (p[0] + ux * d, p[1] + uy * d)
        t2 = (p[0] + vx * d, p[1] + vy * d)
        bx, by = ux + vx, uy + vy
        lb = math.hypot(bx, by)
        c = (p[0] + bx / lb * r / math.sin(half), p[1] + by / lb * r / math.sin(half))
        a1 = math.atan2(t1[1] - c[1], t1[0] - c[0])
        a2 = math.atan2(t2[1] - c[1], t2[0] - c[0])
        sweep = a2 - a1
        while sweep > math.pi:
            sweep -= 2.0 * math.pi
        while sweep < -math.pi:
            sweep += 2.0 * math.pi
        for k in range(ARC_SEGMENTS + 1):
            angle = a1 + sweep * k / ARC_SEGMENTS
            out.append((c[0] + r * math.cos(angle), c[1] + r * math.sin(angle)))
    return out


def polygon_section(points):
    """Area, second moment about the horizontal centroidal axis, and the centroid's height."""
    area = first = second = 0.0
    for i in range(len(points)):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % len(points)]
        cross = x0 * y1 - x1 * y0
        area += cross
        first += (y0 + y1) * cross
        second += (y0 * y0 + y0 * y1 + y1 * y1) * cross
    area /= 2.0
    first /= 6.0
    second /= 12.0
    if area < 0.0:
        area, first, second = -area, -first, -second
    centroid = first / area
    return area, second - area * centroid * centroid, centroid


def tee_section(h, b, s):
    """Area, second moment about the axis parallel to the flange, and the centroid's distance from the
    flange's outer face, of the standard hot-rolled equal-flange tee of height h, width b and thickness s
    (flange and stem alike):
    - the flange's underside slopes 2 % towards the tips, s thick at a quarter of the width from the centre;
    - each side of the stem slopes 2 %, the stem s wide at half the height;
    - root radius s between flange and stem, toe radius s/2 under the flange tips, s/4 at the stem's end;
      the outer corners of the flange are sharp.
    Fitted against the published tee values of the sizes that have them: areas within 0.3 %, centroid
    distances within 0.4 %; second moments within 0.7 %, but for two sizes whose published values stray
    from their neighbours' trend by about 2 %."""
    slope = 0.02

    def flange_depth(x):
        return s + slope * (b / 4.0 - abs(x))

    def stem_half_width(depth):
        return s / 2.0 + slope * (h / 2.0 - depth)

    x = s / 2.0
    for _ in range(200):   # where the flange's underside meets the stem's side
        x = stem_half_width(flange_depth(x))
    root = (x, -flange_depth(x))
    tip = (b / 2.0, -flange_depth(b / 2.0))
    end = (stem_half_width(h), -h)
    corners = [(-b / 2.0, 0.0), (-tip[0], tip[1]), (-root[0], root[1]), (-end[0], end[1]), end, root, tip,
               (b / 2.0, 0.0)]
    radii = [0.0, s / 2.0, s, s / 4.0, s / 4.0, s, s / 2.0, 0.0]
    area, inertia, centroid = polygon_section(rounded_polygon(corners, radii))
    return area, inertia, -centroid


def significant(value, digits):
    """value rounded to the given significant figures, as the shortest decimal text that reads back as it."""
    if value == 0.0:
        return "0.0"
    exponent = math.floor(math.log10(abs(value)))
    return repr(round(value, digits - 1 - exponent))


def number_text(value):
    """A real of the generated source: the shortest text that reads back as the same double."""
    return repr(float(value))


def generate(table, output):
    with open(table, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    if len(rows) != 251:
        raise SystemExit(f"{table}: {len(rows)} rows, the catalogue has 251")
    columns = ["area_m2", "inertia_m4", "d0", "d1", "d2", "d3", "d4", "d5"]
    lines = []
    computed = []
    for i, row in enumerate(rows):
        if int(row["row"]) != i:
            raise SystemExit(f"{table}: row {row['row']} stands at place {i}")
        name = row["name"]
        cells = [row[c].strip() for c in columns]
        missing = [k for k, text in enumerate(cells) if text == ""]
        note = ""
        if missing:
            if not name.startswith("T") or any(k not in (0, 1, 7) for k in missing):
                raise SystemExit(f"{table}: {name} has an empty cell that no rule fills")
            h, b, s = float(cells[2]), float(cells[3]), float(cells[4])
            area, inertia, centroid = tee_section(h * 1000.0, b * 1000.0, s * 1000.0)   # mm
            values = {0: significant(area / 100.0, 3) + "e-4",        # cm2 -> m2
                      1: significant(inertia / 1.0e4, 3) + "e-8",     # cm4 -> m4
                      7: repr(round(centroid, 1)) + "e-3"}            # mm -> m
            for k in missing:
                cells[k] = repr(float(values[k]))
            what = {0: "area", 1: "second moment", 7: "centroid distance"}
            note = "  // computed: " + ", ".join(what[k] for k in missing)
            computed.append(name)
        texts = [number_text(float(text)) for text in cells]
        lines.append(f'    {{"{name}", {{{", ".join(texts)}}}}},{note}')
    header = [
        "// Generated by tools/steel_catalogue.py from tests/model/data/steel-sections.csv; edit the table and",
        "// run the generator again rather than editing this file.",
        "//",
        "// One row per section: name, then area (m2), second moment of area (m4) and the six dimensions (m) of",
        "// its series, as the published section tables give them. The rows marked \"computed\" hold values that",
        "// no published table gave: they come from the standard shape of the hot-rolled equal-flange tee",
        "// (tapered flange and stem, root and toe radii), rounded as the published tee values. They are:",
        "//   " + ", ".join(computed) + ".",
        "constexpr CatalogueRow kCatalogue[251] = {",
    ]
    text = "\n".join(header + lines + ["};", ""])
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    generate(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_TABLE,
             sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT)
