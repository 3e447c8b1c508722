#!/usr/bin/python3
"""Writes drawings whose dimension styles name records in another letter case than the
standards file: an R12 drawing as a commercial program's R12 export writes it (text
style "STANDARD", arrow block "_ARCHTICK") and an R2018 drawing, against a modern
standards file ("Standard", "_ArchTick", "Notes", "Dashed").

Styles CASEONLY and NOTESCASE differ from the standard only in the case of what they
name; SIZED also in its arrow size; LTCASE (R2018) in the case of its linetype.

Run with Debian's python3-ezdxf: /usr/bin/python3 make_fixtures.py (from this folder).
The .dxf files are committed; the script says how they were made.
"""
import ezdxf


def styles(doc, notes, dashed, sized_arrow):
    doc.styles.add(notes, font="romans.shx")
    if doc.dxfversion > "AC1009":
        doc.linetypes.add(dashed, pattern=[0.75, 0.5, -0.25])
    for name, text_style, arrow in (
        ("CASEONLY", "Standard", 0.18),
        ("NOTESCASE", notes, 0.18),
        ("SIZED", "Standard", sized_arrow),
    ):
        style = doc.dimstyles.new(name)
        style.dxf.dimtxsty = text_style
        style.dxf.dimasz = arrow
        style.set_arrows(blk="ArchTick")
    if doc.dxfversion > "AC1009":
        style = doc.dimstyles.new("LTCASE")
        style.dxf.dimltype = dashed


def rewrite(path, old, new):
    """Renames a record by its name lines, as another program would have written it."""
    with open(path) as f:
        lines = f.read().split("\n")
    with open(path, "w") as f:
        f.write("\n".join(new if line == old else line for line in lines))


def standards():
    doc = ezdxf.new("R2018", setup=False)
    styles(doc, "Notes", "Dashed", 0.25)
    doc.saveas("standards.dxf")
    rewrite("standards.dxf", "_ARCHTICK", "_ArchTick")


def drawing(version, path):
    doc = ezdxf.new(version, setup=False)
    styles(doc, "NOTES", "DASHED", 0.18)
    msp = doc.modelspace()
    for name in ("CASEONLY", "NOTESCASE", "SIZED"):
        msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(3, 0), dimstyle=name).render()
    doc.saveas(path)
    if version == "R12":
        rewrite(path, "Standard", "STANDARD")


if __name__ == "__main__":
    standards()
    drawing("R12", "r12.dxf")
    drawing("R2018", "r2018.dxf")
