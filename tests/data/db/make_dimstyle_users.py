# Writes the dimension style fix fixtures with ezdxf: dimensions and leaders using the style
# MyDims (current) in model space, paper space and a block definition, and one on Standard;
# the _xref variant also has an attached external reference whose block holds a MyDims one.
# Run: /usr/bin/python3 make_dimstyle_users.py (in this folder).
import ezdxf


def build(version, path, xref=False):
    doc = ezdxf.new(version, setup=False)
    ds = doc.dimstyles.new("MyDims")
    ds.dxf.dimasz = 3.0
    ds.dxf.dimtxt = 3.5
    msp = doc.modelspace()
    msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0), dimstyle="MyDims").render()
    msp.add_aligned_dim(p1=(0, 0), p2=(10, 10), distance=2, dimstyle="MyDims").render()
    msp.add_radius_dim(center=(20, 0), radius=5, angle=45, dimstyle="MyDims").render()
    msp.add_linear_dim(base=(0, 15), p1=(0, 10), p2=(10, 10), dimstyle="Standard").render()
    if version != "R12":
        msp.add_leader([(0, 0), (5, 5), (8, 5)], dimstyle="MyDims")
    doc.layout().add_linear_dim(base=(0, 5), p1=(0, 0), p2=(20, 0), dimstyle="MyDims").render()
    blk = doc.blocks.new("DETAIL")
    blk.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(4, 0), dimstyle="MyDims").render()
    if version != "R12":
        blk.add_leader([(0, 0), (2, 2)], dimstyle="MyDims")
    msp.add_blockref("DETAIL", (30, 30))
    if xref:
        doc.add_xref_def("site.dxf", "SITE")
        site = doc.blocks.get("SITE")
        site.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(4, 0), dimstyle="MyDims").render()
        msp.add_blockref("SITE", (0, 0))
    doc.header["$DIMSTYLE"] = "MyDims"
    doc.saveas(path)


build("R2018", "dimstyle_users_r2018.dxf")
build("R2018", "dimstyle_users_xref_r2018.dxf", xref=True)
build("R12", "dimstyle_users_r12.dxf")
