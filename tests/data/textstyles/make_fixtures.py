# Writes the text style fix fixtures with ezdxf (run by hand with /usr/bin/python3; the
# files are committed). The R2018 table is added as raw groups: ezdxf writes no ACAD_TABLE.
import ezdxf

def styles(doc, with_truetype):
    doc.styles.new("OLD", dxfattribs={"font": "romans.shx", "width": 0.9})
    doc.styles.new("GONE", dxfattribs={"font": "romans.shx"})
    doc.styles.new("A", dxfattribs={"font": "txt", "width": 0.8})
    doc.styles.new("RENAMEME", dxfattribs={"font": "simplex.shx", "height": 3.0})
    if with_truetype:
        doc.styles.new("NOTES", dxfattribs={"font": "arial.ttf"})
    ds = doc.dimstyles.new("KEEP")
    ds.dxf.dimtxsty = "OLD"
    doc.header["$TEXTSTYLE"] = "OLD"

def texts(doc, r2018):
    blk = doc.blocks.new("TAG")
    blk.add_attdef("NUM", (0, 0), dxfattribs={"style": "OLD", "height": 2.5})
    blk.add_text("tag", dxfattribs={"style": "OLD", "insert": (0, -3)})
    blk.add_text("gone", dxfattribs={"style": "GONE", "insert": (0, -6)})
    msp = doc.modelspace()
    msp.add_text("model", dxfattribs={"style": "OLD", "insert": (0, 10)})
    msp.add_text("gone", dxfattribs={"style": "GONE", "insert": (0, 20)})
    msp.add_text("kept", dxfattribs={"style": "RENAMEME", "insert": (0, 30)})
    ref = msp.add_blockref("TAG", (10, 0))
    ref.add_attrib("NUM", "1", (10, 0), dxfattribs={"style": "OLD", "height": 2.5})
    psp = doc.layout("Layout1")
    psp.add_text("paper", dxfattribs={"style": "OLD", "insert": (0, 0)})
    if r2018:
        msp.add_mtext("model mtext", dxfattribs={"style": "OLD", "insert": (0, 40)})
        psp.add_mtext("paper mtext", dxfattribs={"style": "OLD", "insert": (0, 10)})
        blk.add_mtext("block mtext", dxfattribs={"style": "OLD", "insert": (0, -9)})
        msp.add_text("notes", dxfattribs={"style": "NOTES", "insert": (0, 50)})

def standards(path):
    doc = ezdxf.new("R2018")
    doc.styles.new("A", dxfattribs={"font": "txt", "width": 1.0})
    doc.styles.new("B", dxfattribs={"font": "romans.shx", "height": 2.5})
    notes = doc.styles.new("NOTES", dxfattribs={"font": "arial.ttf"})
    # Bold in the TrueType description: 0x02000000 over pitch and family 34.
    notes.set_xdata("ACAD", [(1000, "Arial"), (1071, 0x02000022)])
    doc.saveas(path)

r12 = ezdxf.new("R12")
styles(r12, False)
texts(r12, False)
r12.saveas("textstyle_merge_r12.dxf")

r2018 = ezdxf.new("R2018")
styles(r2018, True)
texts(r2018, True)
r2018.saveas("textstyle_merge_r2018.dxf")
standards("textstyle_standards.dxf")

# A table in model space whose cell content names OLD by handle (340, as tables of R2008
# and later keep it) and by name (the table-level 7), drawn by its anonymous block. ezdxf
# makes no table style, so the table names none (342) and takes the defaults.
doc = ezdxf.readfile("textstyle_merge_r2018.dxf")
block = doc.blocks.new_anonymous_block(type_char="T")
block.add_mtext("cell", dxfattribs={"style": "OLD", "insert": (1, -21)})
doc.classes.add_class("ACAD_TABLE")
handle = doc.entitydb.next_handle()
msp_record = doc.modelspace().block_record_handle
old = doc.styles.get("OLD").dxf.handle
doc.saveas("textstyle_merge_r2018.dxf")
groups = [
    (0, "ACAD_TABLE"), (5, handle), (330, msp_record), (100, "AcDbEntity"), (8, "0"),
    (100, "AcDbBlockReference"), (2, block.name), (10, "0.0"), (20, "-20.0"), (30, "0.0"),
    (100, "AcDbTable"), (280, "0"), (343, block.block_record_handle),
    (11, "1.0"), (21, "0.0"), (31, "0.0"), (90, "22"), (91, "1"), (92, "1"), (93, "0"),
    (94, "0"), (95, "0"), (96, "0"), (141, "8.0"), (142, "40.0"),
    (171, "1"), (172, "0"), (173, "0"), (174, "0"), (175, "1"), (176, "1"), (91, "0"),
    (178, "0"), (145, "0.0"), (92, "0"), (301, "CELLVALUE"), (93, "0"), (90, "4"),
    (1, "cell"), (94, "0"), (300, ""), (302, "cell"), (304, "ACVALUE_END"),
    (7, "OLD"),
    (300, "CONTENTFORMAT"), (1, "CONTENTFORMAT_BEGIN"), (90, "0"), (91, "0"), (92, "0"),
    (93, "0"), (40, "0.0"), (140, "1.0"), (94, "0"), (62, "0"), (340, old), (144, "2.5"),
    (309, "CONTENTFORMAT_END"),
]
text = open("textstyle_merge_r2018.dxf", encoding="utf-8").read()
raw = "".join("%3d\n%s\n" % g for g in groups)
at = text.index("  0\nENDSEC\n", text.index("  2\nENTITIES\n"))
open("textstyle_merge_r2018.dxf", "w", encoding="utf-8").write(text[:at] + raw + text[at:])
