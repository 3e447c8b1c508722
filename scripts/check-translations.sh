#!/bin/sh
# Brings translations/*.ts up to date with the sources (the lupdate target) and lists every
# text whose translation is unfinished; exit 1 when there is one. Not part of the tests:
# a new text must not break everyone's build before it is translated.
# usage: scripts/check-translations.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
# lupdate's warnings name the tr() calls whose context it had to guess: check those by hand.
cmake --build "$BUILD" --target lupdate 2>&1 |
  grep -E 'without context|lacks Q_OBJECT|Found' || true
status=0
# A text passed through a macro's parameter or a variable is invisible to lupdate.
if grep -rnE 'QT_TRANSLATE_NOOP\("[^"]*", *[^" ]' KtStandards host tools; then
  echo "these texts are not literals where they are marked: lupdate cannot read them"
  status=1
fi
# A free helper that hands its argument to translate() hides the texts of its callers (a
# member tr() is seen in its own class; the warnings above name callers in other classes).
if grep -rnE '^QString \w+\(const char\* \w+\).*translate\(' KtStandards host tools; then
  echo "texts given to these helpers are invisible to lupdate: use Q_DECLARE_TR_FUNCTIONS"
  status=1
fi
for ts in translations/*.ts; do
  /usr/bin/python3 - "$ts" <<'PY' || status=1
import sys, xml.etree.ElementTree as ET
ts = sys.argv[1]
left = [(c.findtext('name'), m.findtext('source'))
        for c in ET.parse(ts).getroot().iter('context') for m in c.iter('message')
        if m.find('translation').get('type') == 'unfinished']
for context, source in left:
    print(f'{ts}: unfinished: {context}: {source!r}')
print(f'{ts}: {len(left)} unfinished')
sys.exit(1 if left else 0)
PY
done
exit $status
