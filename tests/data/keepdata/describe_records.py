#!/usr/bin/python3
"""Prints, for a drawing, what ezdxf says of it and of each record of the four tables.

One line "audit N" (the number of audit errors), then per layer, linetype, text style and
dimension style "TYPE NAME OTHERAPP=... STDAPP=yes|no XRECORD=... IGNORED=..." with the
XDATA of OTHERAPP, whether the standards' own application came over, the payload of the
OTHERAPPDATA xrecord of the extension dictionary and the ignore mark's flag. Used by the
tests of fixes that keep other programs' data (the module's and the batch checker's).
"""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
print("audit", len(doc.audit().errors))
for table in (doc.layers, doc.linetypes, doc.styles, doc.dimstyles):
    for record in table:
        other = "-"
        if record.has_xdata("OTHERAPP"):
            other = ",".join(str(t.value) for t in record.get_xdata("OTHERAPP"))
        payload = ignored = "-"
        if record.has_extension_dict:
            xdict = record.get_extension_dict()
            if "OTHERAPPDATA" in xdict:
                payload = ",".join(str(t.value) for t in xdict["OTHERAPPDATA"].tags)
            if "AcStStandard" in xdict and "AcStFlags" in xdict["AcStStandard"]:
                flags = xdict["AcStStandard"]["AcStFlags"]
                ignored = ",".join(str(t.value) for t in flags.tags)
        print(record.dxftype(), record.dxf.name, "OTHERAPP=" + other,
              "STDAPP=" + ("yes" if record.has_xdata("STDAPP") else "no"),
              "XRECORD=" + payload, "IGNORED=" + ignored)
