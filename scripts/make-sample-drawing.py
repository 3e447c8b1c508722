#!/usr/bin/python3
"""Draws the small office plan of data/samples/office-drawing.dxf: walls, doors, windows, the
structural grid with its columns, room tags (a block with attributes), texts and a dimension.
The drawing's records stay as they are (the sample's violations are the point of it); only its
entities and the blocks they use are made again. Needs Debian's python3-ezdxf.
usage: /usr/bin/python3 scripts/make-sample-drawing.py [data/samples/office-drawing.dxf]"""
import sys

import ezdxf

path = sys.argv[1] if len(sys.argv) > 1 else "data/samples/office-drawing.dxf"


def dimstyle_table(text):
    """The DIMSTYLE table as the file has it."""
    start = text.rindex("  0\nTABLE\n", 0, text.index("  2\nDIMSTYLE\n"))
    return text[start:text.index("  0\nENDTAB\n", start) + len("  0\nENDTAB\n")]


# ezdxf writes its own defaults into the dimension style; the sample's stays as it was.
with open(path, encoding="utf-8") as f:
    original_dimstyles = dimstyle_table(f.read())
doc = ezdxf.readfile(path)
msp = doc.modelspace()
msp.delete_all_entities()
for name in ("DOOR", "ROOMTAG"):
    if name in doc.blocks:
        doc.blocks.delete_block(name, safe=False)
for block in list(doc.blocks):
    if block.name.startswith("*D"):
        doc.blocks.delete_block(block.name, safe=False)
# Plan in millimetres at 1:100: patterns and dimension sized for it.
doc.header["$LTSCALE"] = 20.0

# A door: its leaf and its swing, on layer 0 so that each reference takes its own layer.
door = doc.blocks.new("DOOR", base_point=(0, 0))
door.add_line((0, 0), (0, 900))
door.add_arc((0, 0), 900, 0, 90)
# A room tag: a frame and two attributes.
tag = doc.blocks.new("ROOMTAG", base_point=(0, 0))
tag.add_lwpolyline([(-700, -300), (700, -300), (700, 300), (-700, 300)], close=True)
tag.add_attdef("NAME", (0, 60), dxfattribs={"height": 180}).set_placement(
    (0, 60), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
tag.add_attdef("AREA", (0, -170), dxfattribs={"height": 120}).set_placement(
    (0, -170), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)

walls = {"layer": "A-WALL"}
msp.add_lwpolyline([(0, 0), (12000, 0), (12000, 8000), (0, 8000)], close=True, dxfattribs=walls)
msp.add_lwpolyline([(250, 250), (11750, 250), (11750, 7750), (250, 7750)], close=True,
                   dxfattribs=walls)
# The partition between the offices: one wide polyline, with a rounded end at the corridor.
msp.add_lwpolyline([(6000, 250, 100, 100, 0), (6000, 3600, 100, 100, 0)],
                   format="xyseb", dxfattribs=walls)
msp.add_lwpolyline([(6000, 4600, 100, 100, 0), (6000, 7750, 100, 100, 0)],
                   format="xyseb", dxfattribs=walls)

doors = {"layer": "a-door"}
# Office 2's door, and the double door of the entrance: one leaf mirrored.
msp.add_blockref("DOOR", (6100, 3650), dxfattribs=doors)
msp.add_blockref("DOOR", (2000, 250), dxfattribs=doors)
msp.add_blockref("DOOR", (4000, 250), dxfattribs={**doors, "xscale": -1})

for x0, x1, y in ((1200, 4200, 7875), (7800, 10800, 7875), (7800, 10800, 125)):
    msp.add_line((x0, y), (x1, y), dxfattribs={"layer": "A-GLAZ"})
msp.add_arc((9000, 8000), 1200, 0, 180, dxfattribs={"layer": "A-GLAZ"})

grid = {"layer": "S-GRID"}
for i, x in enumerate((0, 6000, 12000)):
    msp.add_line((x, -600), (x, 8900), dxfattribs=grid)
    msp.add_circle((x, 9300), 400, dxfattribs={**grid, "linetype": "Continuous"})
    msp.add_text(str(i + 1), height=300, dxfattribs=grid).set_placement(
        (x, 9300), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    for y in (0, 8000):
        column = msp.add_hatch(color=256, dxfattribs=grid)
        column.paths.add_polyline_path(
            [(x - 150, y - 150), (x + 150, y - 150), (x + 150, y + 150), (x - 150, y + 150)])
for j, y in enumerate((0, 8000)):
    msp.add_line((-600, y), (12600, y), dxfattribs=grid)
    msp.add_circle((-1000, y), 400, dxfattribs={**grid, "linetype": "Continuous"})
    msp.add_text("AB"[j], height=300, dxfattribs=grid).set_placement(
        (-1000, y), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)

text = {"layer": "TEXT"}
for x, name, area in ((3000, "OFFICE 1", "43.9 m²"), (9000, "OFFICE 2", "43.9 m²")):
    ref = msp.add_blockref("ROOMTAG", (x, 5600), dxfattribs=text)
    ref.add_auto_attribs({"NAME": name, "AREA": area})
msp.add_text("GROUND FLOOR PLAN", height=400, dxfattribs=text).set_placement((0, -2600))
msp.add_text("ENTRANCE", height=200, dxfattribs=text).set_placement(
    (3000, -500), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
msp.add_mtext("All dimensions in millimetres.\\PDo not scale from this drawing.",
              dxfattribs={**text, "char_height": 160, "insert": (12000, -2200),
                          "attachment_point": 3})

dim = msp.add_linear_dim(base=(0, -1300), p1=(0, 0), p2=(12000, 0), dimstyle="Standard",
                         override={"dimscale": 100, "dimtxt": 2.5, "dimasz": 2.5})
dim.render()
doc.saveas(path)
with open(path, encoding="utf-8") as f:
    written = f.read()
with open(path, "w", encoding="utf-8") as f:
    f.write(written.replace(dimstyle_table(written), original_dimstyles))
