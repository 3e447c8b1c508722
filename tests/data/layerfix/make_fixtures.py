#!/usr/bin/python3
"""Writes the layer-fix fixtures: a drawing whose layer OLD is merged or renamed, and its
standards drawing. Run with Debian's python3-ezdxf from this folder; the files are committed.
"""
import ezdxf


def standards():
    doc = ezdxf.new("R2018", setup=False)
    a = doc.layers.add("A", color=5)
    a.rgb = (10, 20, 200)  # a true colour; the index beside it is the nearest one
    doc.layers.add("B", color=3)
    doc.layers.add("TXT", color=7)
    doc.saveas("standards.dxf")


def drawing():
    doc = ezdxf.new("R2018", setup=False)
    old = doc.layers.add("OLD", color=1)
    old.off()
    old.freeze()
    doc.layers.add("A", color=2)
    doc.layers.add("TXT", color=7)
    blk = doc.blocks.new("TAGGED")
    blk.add_line((0, 0), (1, 0))
    blk.add_attdef("T1", (0, 0), dxfattribs={"height": 0.2})
    blk.add_attdef("T2", (0, 1), dxfattribs={"height": 0.2})
    msp = doc.modelspace()
    # An insert on OLD: one attribute deliberately on TXT, one on OLD.
    r1 = msp.add_blockref("TAGGED", (0, 0), dxfattribs={"layer": "OLD"})
    r1.add_attrib("T1", "on txt", (0, 0), dxfattribs={"layer": "TXT", "height": 0.2})
    r1.add_attrib("T2", "on old", (0, 1), dxfattribs={"layer": "OLD", "height": 0.2})
    # An insert on TXT whose attribute is on OLD.
    r2 = msp.add_blockref("TAGGED", (5, 0), dxfattribs={"layer": "TXT"})
    r2.add_attrib("T1", "old in txt", (5, 0), dxfattribs={"layer": "OLD", "height": 0.2})
    # A 2D polyline on OLD: its vertices and SEQEND carry the layer too.
    msp.add_polyline2d([(0, 5), (5, 5), (5, 10)], dxfattribs={"layer": "OLD"})
    msp.add_line((0, 20), (10, 20), dxfattribs={"layer": "OLD"})
    doc.saveas("drawing.dxf")


if __name__ == "__main__":
    standards()
    drawing()
