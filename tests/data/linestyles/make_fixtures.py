#!/usr/bin/python3
"""Writes the line style fixtures: a standards drawing and R12 and R2018 drawings to fix.

Run with Debian's python3-ezdxf: /usr/bin/python3 make_fixtures.py (from this folder).
The .dxf files are committed; the script says how they were made.
"""
import ezdxf

STANDARD_DASHED = [0.75, 0.5, -0.25]


def standards():
    doc = ezdxf.new("R2018", setup=False)
    doc.linetypes.add("DASHED", pattern=STANDARD_DASHED, description="Dashed __ __")
    doc.linetypes.add("HIDDEN2", pattern=[0.375, 0.25, -0.125], description="Hidden (.5x)")
    doc.styles.add("GASFONT", font="txt.shx")
    doc.linetypes.add(
        "GAS_LINE",
        pattern='A,.5,-.2,["GAS",GASFONT,S=.1,U=0.0,X=-0.1,Y=-.05],-.25',
        description="Gas line ----GAS----",
        length=0.95,
    )
    doc.saveas("office-linetypes.dxf")


def drawing(version, name):
    doc = ezdxf.new(version, setup=False)
    doc.header["$MEASUREMENT"] = 0
    doc.linetypes.add("DASHED", pattern=[0.8, 0.5, -0.3], description="Dashed, our own")
    doc.linetypes.add("OLDDASH", pattern=[0.75, 0.5, -0.25], description="Old dash")
    doc.linetypes.add("KEEPDASH", pattern=[1.0, 0.5, -0.5], description="Used by a dimstyle")
    doc.linetypes.add("GAS_LINE", pattern=[0.7, 0.5, -0.2], description="Gas, simple")
    doc.layers.add("WALL", linetype="OLDDASH", color=1)
    doc.layers.add("A", linetype="DASHED", color=2)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "WALL", "linetype": "OLDDASH"})
    msp.add_line((0, 1), (10, 1), dxfattribs={"layer": "A", "linetype": "DASHED"})
    msp.add_line((0, 2), (10, 2), dxfattribs={"linetype": "KEEPDASH"})
    msp.add_line((0, 3), (10, 3), dxfattribs={"linetype": "GAS_LINE"})
    blk = doc.blocks.new("BLK")
    blk.add_line((0, 0), (1, 1), dxfattribs={"linetype": "OLDDASH"})
    blk.add_attdef("TAG", (0, 0), dxfattribs={"linetype": "OLDDASH", "height": 0.2})
    ref = msp.add_blockref("BLK", (5, 5))
    ref.add_attrib("TAG", "value", (5, 5), dxfattribs={"linetype": "OLDDASH", "height": 0.2})
    if version != "R12":
        psp = doc.layout("Layout1")
        psp.add_line((0, 0), (1, 0), dxfattribs={"linetype": "OLDDASH"})
        # A block of an external reference: what it draws is another drawing's business.
        xr = doc.blocks.new("XR", dxfattribs={"flags": 4 | 32, "xref_path": "site.dxf"})
        xr.add_line((0, 0), (2, 2), dxfattribs={"linetype": "OLDDASH"})
        dim = doc.dimstyles.new("KEEPER")
        dim.dxf.dimltype = "KEEPDASH"
    doc.header["$CELTYPE"] = "OLDDASH"
    doc.saveas(name)


if __name__ == "__main__":
    standards()
    drawing("R2018", "plan-r2018.dxf")
    drawing("R12", "plan-r12.dxf")
