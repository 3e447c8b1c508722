"""Prints, one a line and sorted, what ezdxf's audit reports about a drawing: its errors and
the fixes it had to make (the codes with the messages' entity handles left out, so that two
versions of one drawing compare).

Usage: audit_messages.py FILE"""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
lines = [f"error {e.code}" for e in auditor.errors] + [f"fix {f.code}" for f in auditor.fixes]
for line in sorted(lines):
    print(line)
