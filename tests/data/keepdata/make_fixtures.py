#!/usr/bin/python3
"""Writes the fixtures of fixes that keep other programs' data on the records they touch.

In each of the four categories the drawing has a record to fix in place (same name as the
standard, other values), one to rename (its standard name is not in the drawing) and one
to merge into a record of the standard name that the drawing has, which carries an ignore
mark. Every one of these records carries XDATA of another application and an extension
dictionary with that application's XRECORD; the standards records carry data of their
own, which a fix must not bring into the drawing.

Run with Debian's python3-ezdxf: /usr/bin/python3 make_fixtures.py (from this folder).
The .dxf files are committed; the script says how they were made.
"""
import ezdxf

# Per category: (fixed in place, renamed from -> to, merged from -> into).
NAMES = {
    "layers": ("WALL", "OLDWALL", "NEWWALL", "DUPWALL", "MAINWALL"),
    "linetypes": ("DASHED", "OLDDASH", "NEWDASH", "DUPDASH", "MAINDASH"),
    "styles": ("NOTES", "OLDNOTES", "NEWNOTES", "DUPNOTES", "MAINNOTES"),
    "dimstyles": ("DIMS", "OLDDIMS", "NEWDIMS", "DUPDIMS", "MAINDIMS"),
}


def carry(doc, record, app, text):
    """XDATA of `app` and an XRECORD of its own in the record's extension dictionary."""
    record.set_xdata(app, [(1000, text), (1070, 7)])
    xdict = record.new_extension_dict()
    xrec = xdict.add_xrecord(app + "DATA")
    xrec.extend([(1, "payload-" + text)])


def ignore_mark(doc, record):
    """The mark a user's "ignore this violation" leaves: AcStStandard/AcStFlags."""
    xdict = record.get_extension_dict()
    marks = xdict.dictionary.add_new_dict("AcStStandard")
    flags = doc.objects.add_xrecord(marks.dxf.handle)
    flags.extend([(90, 1), (300, "drafter")])
    marks["AcStFlags"] = flags


def add(doc, category, name, variant):
    """A record of the category; `variant` picks its values (0 is the standard's)."""
    if category == "layers":
        return doc.layers.add(name, color=1 + variant)
    if category == "linetypes":
        return doc.linetypes.add(name, pattern=[0.75 + variant, 0.5 + variant, -0.25])
    if category == "styles":
        return doc.styles.add(name, font=["txt.shx", "romans.shx", "simplex.shx"][variant % 3])
    style = doc.dimstyles.new(name)
    style.dxf.dimasz = 0.18 + variant
    return style


def standards():
    doc = ezdxf.new("R2018", setup=False)
    doc.appids.add("STDAPP")
    for category, (fixed, _, renamed, _, merged) in NAMES.items():
        for name in (fixed, renamed, merged):
            carry(doc, add(doc, category, name, 0), "STDAPP", "standards-" + name)
    doc.saveas("standards.dxf")


def drawing():
    doc = ezdxf.new("R2018", setup=False)
    doc.appids.add("OTHERAPP")
    msp = doc.modelspace()
    for category, (fixed, old, _, dup, main) in NAMES.items():
        for name in (fixed, old, dup, main):
            record = add(doc, category, name, 1)
            carry(doc, record, "OTHERAPP", "keep-" + name)
            if name == main:
                ignore_mark(doc, record)
            attribs = {
                "layers": {"layer": name},
                "linetypes": {"linetype": name},
                "styles": {"style": name},
                "dimstyles": {},
            }[category]
            if category == "styles":
                msp.add_text(name, dxfattribs=attribs)
            elif category == "dimstyles":
                msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(3, 0), dimstyle=name).render()
            else:
                msp.add_line((0, 0), (1, 0), dxfattribs=attribs)
    doc.saveas("drawing.dxf")


if __name__ == "__main__":
    standards()
    drawing()
