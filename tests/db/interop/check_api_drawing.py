"""Reads the drawing DxfInteropTest builds through our interface and checks, with ezdxf,
that it holds the values set and that ezdxf's audit finds no error.

Usage: check_api_drawing.py FILE VERSION (R2018 or R2000). Prints every difference and
exits 1 when there is one."""
import math
import sys

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode

failures = []


def expect(what, got, want):
    ok = math.isclose(got, want, rel_tol=1e-9, abs_tol=1e-9) \
        if isinstance(want, float) and isinstance(got, (int, float)) else got == want
    if not ok:
        failures.append(f"{what}: got {got!r}, expected {want!r}")


def text(doc, value):
    """A text as written: DXF before 2007 writes characters outside its code page as
    \\U+XXXX, which ezdxf leaves as they are."""
    return decode_dxf_unicode(value) if doc.dxfversion < "AC1021" else value


def handle_name(doc, handle):
    entity = doc.entitydb.get(handle)
    return entity.dxf.name if entity is not None else f"<no object {handle}>"


def xdata(entity, app):
    try:
        return [(t.code, t.value) for t in entity.get_xdata(app)]
    except ezdxf.DXFValueError:
        return None


def check_layers(doc):
    layer = doc.layers.get
    expect("KT_OFF off", layer("KT_OFF").is_off(), True)
    expect("KT_OFF colour", layer("KT_OFF").color, 3)
    expect("KT_FROZEN frozen", layer("KT_FROZEN").is_frozen(), True)
    expect("KT_LOCKED locked", layer("KT_LOCKED").is_locked(), True)
    expect("KT_NOPLOT plot", layer("KT_NOPLOT").dxf.plot, 0)
    expect("KT_HIDDEN on", layer("KT_HIDDEN").is_on(), True)
    hidden = xdata(layer("KT_HIDDEN"), "KtStandards") or []
    expect("KT_HIDDEN our XDATA", [v for c, v in hidden if c == 1000], ["HIDDEN"])
    expect("KT_RGB true colour", layer("KT_RGB").rgb, (10, 20, 30))
    expect("KT_LW lineweight", layer("KT_LW").dxf.lineweight, 50)
    expect("KT_LW linetype", layer("KT_LW").dxf.linetype, "KT_DASHED")
    named = [l for l in doc.layers if text(doc, l.dxf.name) == "Wände-Стены"]
    expect("Cyrillic and German layer colour", [l.color for l in named], [5])
    note = layer("KT_OFF").get_extension_dict()["KT_NOTE"]
    expect("KT_OFF extension dictionary", [(t.code, t.value) for t in note.tags], [(1, "checked")])


def pattern(doc, name):
    return [(t.code, t.value) for t in doc.linetypes.get(name).pattern_tags.tags]


def check_linetypes(doc, version):
    expect("KT_DASHED description", doc.linetypes.get("KT_DASHED").dxf.description,
           "Dashed __ __ __")
    tags = pattern(doc, "KT_DASHED")
    expect("KT_DASHED dashes", [v for c, v in tags if c == 49], [0.5, -0.25])
    expect("KT_DASHED length", [v for c, v in tags if c == 40], [0.75])
    gas = pattern(doc, "KT_GAS")
    expect("KT_GAS text", [v for c, v in gas if c == 9], ["GAS"])
    expect("KT_GAS flags", [v for c, v in gas if c == 74], [0, 2, 0])
    expect("KT_GAS style", [handle_name(doc, v) for c, v in gas if c == 340], ["Standard"])
    expect("KT_GAS offsets", [v for c, v in gas if c in (44, 45, 46)], [0.1, -0.1, -0.05])
    track = pattern(doc, "KT_TRACK")
    expect("KT_TRACK shape", [v for c, v in track if c == 75], [130])
    expect("KT_TRACK rotation", [v for c, v in track if c == 50], [90.0])
    shx = [doc.entitydb.get(v) for c, v in track if c == 340]
    expect("KT_TRACK shape file", [s.dxf.font for s in shx], ["ltypeshp.shx"])
    expect("KT_TRACK shape style flag", [s.dxf.flags & 1 for s in shx], [1])
    hot = pattern(doc, "HOT_WATER_SUPPLY")
    expect("HOT_WATER_SUPPLY text", [v for c, v in hot if c == 9], ["HW"])


def check_styles(doc):
    ttf = doc.styles.get("KT_TTF")
    expect("KT_TTF font", ttf.dxf.font, "arial.ttf")
    expect("KT_TTF TrueType description", ttf.get_extended_font_data(), ("Arial", True, True))
    expect("KT_TTF packed flags", [v for c, v in xdata(ttf, "ACAD") if c == 1071],
           [0x03000022])
    shx = doc.styles.get("KT_SHX")
    expect("KT_SHX font", shx.dxf.font, "romans.shx")
    expect("KT_SHX big font", shx.dxf.bigfont, "gbcbig.shx")
    expect("KT_SHX height", shx.dxf.height, 2.5)
    expect("KT_SHX width", shx.dxf.width, 0.8)
    expect("KT_SHX oblique", shx.dxf.oblique, 15.0)
    expect("KT_SHX backwards", shx.is_backward, True)
    expect("KT_SHX upside down", shx.is_upside_down, True)
    expect("KT_VERT vertical", doc.styles.get("KT_VERT").is_vertical_stacked, True)
    anno = xdata(doc.styles.get("KT_ANNO"), "AcadAnnotative")
    expect("KT_ANNO annotative", anno, [(1000, "AnnotativeData"), (1002, "{"), (1070, 1),
                                        (1070, 1), (1002, "}")])


def check_dimstyle(doc, version):
    ds = doc.dimstyles.get("KT_ISO")
    for attr, want in (("dimasz", 2.5), ("dimtxt", 3.5), ("dimexe", 1.25), ("dimexo", 0.625),
                       ("dimgap", 0.625), ("dimdec", 2), ("dimtad", 1), ("dimdsep", 44),
                       ("dimzin", 8), ("dimclrd", 1), ("dimlwd", 25), ("dimpost", "<> mm"),
                       ("dimtxsty", "KT_SHX"), ("dimblk", "_KtArrow"),
                       ("dimldrblk", "_KtArrow")):
        expect("KT_ISO " + attr, ds.dxf.get(attr), want)
    arrow = doc.blocks.get("_KtArrow")
    expect("arrow block entities", [(e.dxftype(), e.dxf.layer) for e in arrow],
           [("POINT", "KT_ARROWS")])
    if version == "R2018":
        expect("KT_ISO dimltype", ds.dxf.get("dimltype"), "KT_DASHED")
        expect("KT_ISO dimltex1", ds.dxf.get("dimltex1"), "KT_DASHED")
        expect("KT_ISO dimfxlon", ds.dxf.get("dimfxlon"), 1)
        expect("KT_ISO dimfxl", ds.dxf.get("dimfxl"), 2.0)
        expect("KT_ISO dimtfill", ds.dxf.get("dimtfill"), 1)
        expect("KT_ISO dimjogang", ds.dxf.get("dimjogang"), math.degrees(0.5))
    else:
        # DXF 2000 keeps the variables of later versions as XDATA of their own names.
        def handle_of(app):
            data = xdata(ds, app) or []
            return [handle_name(doc, v) for c, v in data if c == 1005]
        expect("KT_ISO DIMLTYPE XDATA", handle_of("ACAD_DSTYLE_DIM_LINETYPE"), ["KT_DASHED"])
        expect("KT_ISO DIMLTEX1 XDATA", handle_of("ACAD_DSTYLE_DIM_EXT1_LINETYPE"), ["KT_DASHED"])
        expect("KT_ISO DIMFXLON XDATA", xdata(ds, "ACAD_DSTYLE_DIMEXT_ENABLED"),
               [(1070, 383), (1070, 1)])
        expect("KT_ISO DIMFXL XDATA", xdata(ds, "ACAD_DSTYLE_DIMEXT_LENGTH"),
               [(1070, 378), (1040, 2.0)])
        expect("KT_ISO DIMTFILL XDATA", xdata(ds, "ACAD_DSTYLE_DIMTEXT_FILL"),
               [(1070, 376), (1070, 1)])
        for attr in ("dimltype", "dimfxl", "dimfxlon", "dimtfill", "dimjogang"):
            expect("KT_ISO no 2007 group " + attr, ds.dxf.hasattr(attr), False)
        for app in ("ACAD_DSTYLE_DIM_LINETYPE", "ACAD_DSTYLE_DIMEXT_LENGTH"):
            expect("registered " + app, doc.appids.has_entry(app), True)


def check_entities(doc):
    msp = doc.modelspace()
    kinds = [e.dxftype() for e in msp]
    expect("model space", kinds[-3:], ["TEXT", "INSERT", "POINT"])  # after the template's
    txt = msp.query("TEXT")[0]
    expect("TEXT string", text(doc, txt.dxf.text), "Hello ÄЖ")
    expect("TEXT style", txt.dxf.style, "KT_SHX")
    expect("TEXT layer", txt.dxf.layer, "KT_LW")
    insert = msp.query("INSERT")[0]
    expect("INSERT block", insert.dxf.name, "KT_BLOCK")
    expect("INSERT layer", insert.dxf.layer, "KT_RGB")
    point = msp.query("POINT")[0]
    expect("POINT linetype", point.dxf.linetype, "KT_DASHED")
    expect("POINT true colour", point.rgb, (1, 2, 3))
    expect("POINT lineweight", point.dxf.lineweight, 35)
    expect("POINT XDATA", xdata(point, "KT_APP"), [(1000, "payload"), (1070, 42)])
    block = doc.blocks.get("KT_BLOCK")
    expect("KT_BLOCK entities", [(e.dxftype(), e.dxf.layer) for e in block],
           [("POINT", "KT_LOCKED"), ("TEXT", "0")])


def check_objects(doc):
    inner = doc.rootdict["KT_ROOT"]["KT_INNER"]
    record = inner["KT_REC"]
    tags = [(t.code, t.value) for t in record.tags]
    expect("KT_REC values", [(c, v) for c, v in tags if c in (1, 40, 70)],
           [(1, "text"), (40, 2.5), (70, 7)])
    points = [tuple(v) for c, v in tags if c == 10]
    expect("KT_REC point", points, [(1.0, 2.0, 3.0)])
    expect("KT_REC reference", [handle_name(doc, v) for c, v in tags if c == 340], ["KT_OFF"])
    ours = doc.rootdict["KtStandards_Variables"]
    values = [(t.code, t.value) for t in ours.tags]
    expect("STANDARDSVIOLATION stored", values[:2], [(1, "STANDARDSVIOLATION"), (70, 0)])


def check_header(doc):
    header = doc.header
    for name, want in (("$CLAYER", "KT_LW"), ("$CELTYPE", "KT_DASHED"),
                       ("$TEXTSTYLE", "KT_SHX"), ("$DIMSTYLE", "KT_ISO"),
                       ("$MEASUREMENT", 1), ("$DIMASZ", 2.5), ("$DIMSCALE", 4.0)):
        expect(name, header.get(name), want)


def main(path, version):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for error in auditor.errors:
        failures.append(f"audit: {error.message}")
    for fix in auditor.fixes:
        failures.append(f"audit had to fix: {fix.message}")
    expect("version", doc.dxfversion, {"R2018": "AC1032", "R2000": "AC1015"}[version])
    for check in (check_layers, check_styles, check_entities, check_objects, check_header):
        try:
            check(doc)
        except Exception as e:  # one broken part must not hide the others
            failures.append(f"{check.__name__}: {type(e).__name__}: {e}")
    for check in (check_linetypes, check_dimstyle):
        try:
            check(doc, version)
        except Exception as e:
            failures.append(f"{check.__name__}: {type(e).__name__}: {e}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
