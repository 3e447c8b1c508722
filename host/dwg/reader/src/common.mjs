// What every DXF record carries: owner, extension dictionary, colour and extended data.

/// The colour index of a DWG colour (256 ByLayer, 0 ByBlock); negative for a layer that is
/// off, which the DWG keeps as the sign of the index as DXF does.
export function colorIndex(c, wasm) {
  if (!c) return 256;
  const method = c.method || (c.rgb >>> 24);
  const off = c.index < 0;
  let index;
  if (method === 0xc0) index = 256;
  else if (method === 0xc1) index = 0;
  else if (method === 0xc3) index = Math.abs(c.index) || (c.rgb & 0xff);
  else if (method === 0xc2) {
    index = Math.abs(c.index);
    if (!index && wasm) index = wasm.dwg_find_color_index(c.rgb & 0xffffff) || 7;
  } else index = Math.abs(c.index);
  return off ? -index : index;
}

/// The colour groups: 62 (left out when ByLayer and `always` is false) and 420 for a true
/// colour.
export function writeColor(f, w, c, code, always) {
  const index = colorIndex(c, f.wasm);
  if (always || index !== 256) w.tag(code, index);
  if (c && (c.method || c.rgb >>> 24) === 0xc2) w.tag(420, c.rgb & 0xffffff);
}

/// The extension dictionary and the owner, as DXF writes them before the first subclass.
export function writeOwnerGroups(f, w, rec, owner) {
  const xdict = f.extensionDictionary(rec);
  if (xdict && f.record(xdict)) {
    w.tag(102, '{ACAD_XDICTIONARY');
    w.handle(360, xdict);
    w.tag(102, '}');
  }
  w.handle(330, owner ?? f.owner(rec));
}

/// The extended data of an object, each application's group after a 1001 with its name.
export function writeXdata(f, w, rec) {
  for (const group of f.xdata(rec)) {
    // Data whose application is no registered one (a converter's slip: one names a
    // linetype) cannot be told apart from another program's: it is left out.
    const owner = f.record(group.app);
    const app = owner && owner.type === 'APPID' ? f.nameOf(group.app) : '';
    if (!app) continue;
    w.tag(1001, app);
    for (const [code, value] of group.items) {
      if (code === 1003) w.tag(1003, f.nameOf(value));
      else if (code === 1005) w.handle(1005, value);
      else if (code >= 1010 && code <= 1013) {
        w.tag(code, value[0]);
        w.tag(code + 10, value[1]);
        w.tag(code + 20, value[2]);
      } else w.tag(code, value);
    }
  }
}
