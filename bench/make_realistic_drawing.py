#!/usr/bin/python3
# Writes a drawing as offices make them, for the drawing-view benchmark: floors of rooms with
# walls as wide polylines on heavy layers, doors, desks and chairs as blocks, room names as
# texts and multiline texts, and dimensions with their blocks; about SIZE MB.
# Usage: /usr/bin/python3 make_realistic_drawing.py OUT.dxf [SIZE_MB]
import math, os, random, sys

import ezdxf
from ezdxf.enums import TextEntityAlignment

out = sys.argv[1]
target = float(sys.argv[2]) if len(sys.argv) > 2 else 100.0
random.seed(7)
doc = ezdxf.new("R2018", setup=True)
msp = doc.modelspace()
layers = [("A-WALL", 5, 70), ("A-WALL-INT", 5, 50), ("A-DOOR", 3, 25), ("A-FURN", 8, 18),
          ("A-ANNO-TEXT", 7, 25), ("A-ANNO-DIMS", 1, 18), ("S-GRID", 8, 35), ("A-GLAZ", 4, 35)]
for name, colour, weight in layers:
    doc.layers.add(name, color=colour, lineweight=weight)

desk = doc.blocks.new("DESK")
desk.add_lwpolyline([(0, 0), (1600, 0), (1600, 800), (0, 800)], close=True)
desk.add_line((100, 700), (1500, 700))
chair = doc.blocks.new("CHAIR")
chair.add_circle((250, 250), 250)
chair.add_lwpolyline([(50, 450), (450, 450), (450, 550), (50, 550)], close=True)
door = doc.blocks.new("DOOR")
door.add_line((0, 0), (0, 900))
door.add_arc((0, 0), 900, 0, 90)
plant = doc.blocks.new("PLANT")
for i in range(12):
    a = i * math.pi / 6
    plant.add_line((0, 0), (300 * math.cos(a), 300 * math.sin(a)))
plant.add_circle((0, 0), 320)

room = 6000.0
rooms_per_row = 20


def add_floor(floor):
    for r in range(rooms_per_row * rooms_per_row):
        # The floors side by side, ten to a row, as on a sheet of plans.
        x0 = (r % rooms_per_row) * room + (floor % 10) * rooms_per_row * room * 1.1
        y0 = (r // rooms_per_row) * room + (floor // 10) * rooms_per_row * room * 1.1
        msp.add_lwpolyline([(x0, y0), (x0 + room, y0), (x0 + room, y0 + room), (x0, y0 + room)],
                           close=True, dxfattribs={"layer": "A-WALL"})
        msp.add_line((x0 + room / 2, y0), (x0 + room / 2, y0 + room / 3),
                     dxfattribs={"layer": "A-WALL-INT", "lineweight": 50})
        msp.add_blockref("DOOR", (x0 + 600, y0), dxfattribs={"layer": "A-DOOR"})
        for d in range(4):
            dx = x0 + 700 + (d % 2) * 2400
            dy = y0 + 1500 + (d // 2) * 2200
            msp.add_blockref("DESK", (dx, dy), dxfattribs={"layer": "A-FURN"})
            msp.add_blockref("CHAIR", (dx + 500, dy + 850),
                             dxfattribs={"layer": "A-FURN",
                                         "rotation": random.choice([0, 15, -15])})
        msp.add_blockref("PLANT", (x0 + room - 600, y0 + room - 600),
                         dxfattribs={"layer": "A-FURN"})
        msp.add_text(f"OFFICE {floor}.{r:03d}", height=250,
                     dxfattribs={"layer": "A-ANNO-TEXT"}).set_placement(
            (x0 + room / 2, y0 + room / 2), align=TextEntityAlignment.MIDDLE_CENTER)
        msp.add_mtext(f"Area {room * room / 1e6:.1f} m2\\PFloor {floor}",
                      dxfattribs={"layer": "A-ANNO-TEXT", "char_height": 120,
                                  "insert": (x0 + 300, y0 + room - 300)})
        msp.add_line((x0 + room - 100, y0 + 100), (x0 + room - 100, y0 + room - 100),
                     dxfattribs={"layer": "A-GLAZ"})
        if r % 4 == 0:
            dim = msp.add_linear_dim(base=(x0, y0 - 800), p1=(x0, y0), p2=(x0 + room, y0),
                                     dxfattribs={"layer": "A-ANNO-DIMS"})
            dim.render()


# One floor tells how many make the size; the drawing is saved once more at the end.
add_floor(0)
doc.saveas(out)
floors = max(1, round(target / (os.path.getsize(out) / 1e6)))
for floor in range(1, floors):
    add_floor(floor)
doc.saveas(out)
print(f"{floors} floors: {os.path.getsize(out) / 1e6:.1f} MB", file=sys.stderr)
