"""Writes a drawing with ezdxf whose values DxfInteropTest reads back: write_ezdxf_drawing.py OUT VERSION."""
import sys

import ezdxf


def main(path, version):
    doc = ezdxf.new({"R2018": "R2018", "R2000": "R2000", "R12": "R12"}[version])
    doc.linetypes.new("EZ_DASHED", dxfattribs={"description": "EZ dashed",
                                               "pattern": [0.9, 0.6, -0.3]})
    doc.layers.new("EZ_WALLS", dxfattribs={"color": 1, "linetype": "EZ_DASHED"})
    off = doc.layers.new("EZ_OFF", dxfattribs={"color": 4})
    off.off()
    doc.layers.new("EZ_FROZEN").freeze()
    doc.layers.new("EZ_LOCKED").lock()
    doc.styles.new("EZ_STYLE", dxfattribs={"font": "romans.shx", "width": 0.75, "oblique": 10})
    dim = doc.dimstyles.new("EZ_DIM")
    dim.dxf.dimasz = 3.0
    dim.dxf.dimtxt = 2.0
    dim.dxf.dimdec = 3
    dim.dxf.dimtxsty = "EZ_STYLE"
    block = doc.blocks.new("EZ_BLOCK")
    block.add_line((0, 0), (1, 1), dxfattribs={"layer": "EZ_LOCKED"})
    msp = doc.modelspace()
    msp.add_text("EZ text ÄÖ", dxfattribs={"layer": "EZ_WALLS", "style": "EZ_STYLE"})
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "EZ_OFF"})
    msp.add_blockref("EZ_BLOCK", (5, 5), dxfattribs={"layer": "EZ_WALLS"})
    if version != "R12":
        msp.add_mtext("EZ mtext", dxfattribs={"layer": "EZ_WALLS"})
        data = doc.rootdict.add_new_dict("EZ_DATA")
        record = data.add_xrecord("EZ_RECORD")
        record.reset([(1, "ezdxf value"), (40, 1.5)])
    doc.header["$CLAYER"] = "EZ_WALLS"
    doc.header["$DIMSCALE"] = 2.0
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
