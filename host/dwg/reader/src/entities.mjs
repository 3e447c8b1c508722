// Entities of a DWG drawing as DXF: the references checking needs (layer,
// linetype, text style, dimension style, owner) for every entity, and the geometry the
// drawing view draws for the common kinds.
import { lineweightOfIndex } from './dwgfile.mjs';
import { writeColor, writeOwnerGroups, writeXdata } from './common.mjs';
import { entitiesInFileOrder, entityColorIndex, entityLayerName, entityLinetypeName,
         fieldRecordName } from './r12.mjs';

const DEG = 180 / Math.PI;

const DIMENSION_TYPES = {
  DIMENSION_LINEAR: 0, DIMENSION_ALIGNED: 1, DIMENSION_ANG2LN: 2, DIMENSION_DIAMETER: 3,
  DIMENSION_RADIUS: 4, DIMENSION_ANG3PT: 5, DIMENSION_ORDINATE: 6,
};

/// The entities an object owns (a block header its entities, a block reference its
/// attributes, a polyline its vertices), in file order. Found by each entity's owner once
/// for the whole drawing: the library's walk along the owned entities skips some. Before
/// R13 attributes and vertices name no owner: they belong to the reference or polyline
/// before them, up to its SEQEND.
export function ownedEntities(f, owner) {
  if (!owner) return [];
  if (!f.children) {
    f.children = new Map();
    f.seqends = new Map();
    let open = null;
    for (const rec of f.preR13 ? entitiesInFileOrder(f) : f.objects) {
      if (!rec.isEntity || rec.type === 'BLOCK' || rec.type === 'ENDBLK' || rec.type === 'JUMP') {
        continue;
      }
      let o;
      if (f.preR13 && (rec.type === 'SEQEND' || isSubEntity(rec.type))) {
        if (!open) continue;
        if (rec.type === 'SEQEND') {
          f.seqends.set(open, rec);
          open = null;
          continue;
        }
        o = open;
      } else if (rec.type === 'SEQEND') {
        continue;
      } else {
        // Entities of model space (2) and paper space (1) need not name their owner.
        const mode = f.wasm.dwg_object_entity_get_entmode(rec.common);
        o = mode === 2 ? f.modelSpace : mode === 1 ? f.paperSpace : f.owner(rec);
        if (f.preR13) open = hasSubEntities(rec.type) ? rec.handle : null;
      }
      if (!f.children.has(o)) f.children.set(o, []);
      f.children.get(o).push(rec);
    }
  }
  return f.children.get(owner.handle) || [];
}

function isSubEntity(type) {
  return type === 'ATTRIB' || type.startsWith('VERTEX');
}

function hasSubEntities(type) {
  return type === 'INSERT' || type === 'MINSERT' || type.startsWith('POLYLINE_') ||
         type === 'POLYFACE_MESH' || type === 'POLYGON_MESH';
}

/// The SEQEND that closes an entity's attributes or vertices.
function seqendOf(f, rec) {
  if (f.preR13) {
    ownedEntities(f, rec);
    return f.seqends.get(rec.handle);
  }
  return f.record(f.refField(rec, 'seqend'));
}

function subEntities(f, rec) {
  return ownedEntities(f, rec);
}

/// The DXF type of an entity: dimensions of every kind are DIMENSION, 2D and 3D polylines
/// and their vertices POLYLINE and VERTEX.
export function dxfType(type) {
  if (type.startsWith('DIMENSION_')) return 'DIMENSION';
  if (type.startsWith('POLYLINE_') || type === 'POLYFACE_MESH' || type === 'POLYGON_MESH') {
    return 'POLYLINE';
  }
  if (type.startsWith('VERTEX')) return 'VERTEX';
  return type;
}

/// Writes an entity, its attributes or vertices and their SEQEND.
export function writeEntity(f, w, rec, paperSpace) {
  const type = rec.type;
  w.tag(0, dxfType(type));
  w.handle(5, rec.handle);
  writeOwnerGroups(f, w, rec);
  w.tag(100, 'AcDbEntity');
  if (paperSpace) w.tag(67, 1);
  writeEntityCommon(f, w, rec);
  const body = BODIES[type] || (type.startsWith('DIMENSION_') ? writeDimension : null);
  if (body) body(f, w, rec);
  writeXdata(f, w, rec);
  if (hasSubEntities(type)) {
    const subs = subEntities(f, rec);
    for (const s of subs) writeEntity(f, w, s, paperSpace);
    const seqend = seqendOf(f, rec);
    if (subs.length && seqend) writeEntity(f, w, seqend, paperSpace);
  }
}

function writeEntityCommon(f, w, rec) {
  const wasm = f.wasm;
  if (f.preR13) {
    w.tag(8, entityLayerName(f, rec));
    const ltype = entityLinetypeName(f, rec);
    if (ltype) w.tag(6, ltype);
    const color = entityColorIndex(f, rec);
    if (color !== 256) w.tag(62, color);
    return;
  }
  const layer = wasm.dwg_object_entity_get_layer_object_ref(rec.common);
  const layerHandle = layer && layer.absolute_ref ? BigInt(layer.absolute_ref) : 0n;
  w.tag(8, f.nameOf(layerHandle) || '0');
  const ltFlags = wasm.dwg_object_entity_get_ltype_flags(rec.common);
  if (ltFlags === 1) w.tag(6, 'ByBlock');
  else if (ltFlags === 2) w.tag(6, 'Continuous');
  else if (ltFlags === 3) {
    const lt = wasm.dwg_object_entity_get_ltype_object_ref(rec.common);
    const name = lt && lt.absolute_ref ? f.nameOf(BigInt(lt.absolute_ref)) : '';
    if (name) w.tag(6, name);
  }
  writeColor(f, w, wasm.dwg_object_entity_get_color_object(rec.common), 62, false);
  if (f.version >= 1015) {
    const lw = lineweightOfIndex(wasm.dwg_object_entity_get_line_weight(rec.common));
    if (lw !== -1) w.tag(370, lw);
  }
  const ltscale = wasm.dwg_object_entity_get_ltype_scale(rec.common);
  if (ltscale && ltscale !== 1) w.tag(48, ltscale);
  if (wasm.dwg_object_entity_get_invisible(rec.common)) w.tag(60, 1);
}

const num = (v, d = 0) => (typeof v === 'number' ? v : d);
const pt = (v) => (v && typeof v === 'object' ? v : { x: 0, y: 0, z: 0 });

function withElevation(p, z) {
  return { x: num(p.x), y: num(p.y), z: p.z === undefined ? num(z) : p.z };
}

/// The name of the record a reference field of an entity names.
function refName(f, rec, field, control) {
  return f.preR13 ? fieldRecordName(f, rec, field, control) : f.nameOf(f.refField(rec, field));
}

function writeStyle(f, w, rec, code = 7) {
  const name = refName(f, rec, 'style', 'STYLE_CONTROL');
  if (name) w.tag(code, name);
}

function writeTextBody(f, w, rec) {
  const z = f.get(rec, 'elevation');
  w.point(10, withElevation(pt(f.get(rec, 'ins_pt')), z));
  w.tag(40, num(f.get(rec, 'height')));
  w.tag(1, f.text(rec, 'text_value') ?? '');
  const rotation = num(f.get(rec, 'rotation'));
  if (rotation) w.tag(50, rotation * DEG);
  const width = num(f.get(rec, 'width_factor'), 1);
  if (width !== 1) w.tag(41, width);
  const oblique = num(f.get(rec, 'oblique_angle'));
  if (oblique) w.tag(51, oblique * DEG);
  writeStyle(f, w, rec);
  const generation = num(f.get(rec, 'generation'));
  if (generation) w.tag(71, generation);
  const horiz = num(f.get(rec, 'horiz_alignment'));
  const vert = num(f.get(rec, 'vert_alignment'));
  if (horiz) w.tag(72, horiz);
  if (horiz || vert) w.point(11, withElevation(pt(f.get(rec, 'alignment_pt')), z));
  return vert;
}

// An attribute or its definition (which has a prompt): a text, then its own groups.
function writeAttribute(f, w, r, subclass) {
  w.tag(100, 'AcDbText');
  const vert = writeTextBody(f, w, r);
  w.tag(100, subclass);
  if (subclass === 'AcDbAttributeDefinition') w.tag(3, f.text(r, 'prompt') ?? '');
  w.tag(2, f.text(r, 'tag') ?? '');
  w.tag(70, num(f.get(r, 'flags')));
  if (vert) w.tag(74, vert);
}

function splitText(w, text) {
  let rest = text;
  while (rest.length > 250) {
    w.tag(3, rest.slice(0, 250));
    rest = rest.slice(250);
  }
  w.tag(1, rest);
}

const BODIES = {
  LINE(f, w, r) {
    w.tag(100, 'AcDbLine');
    w.point(10, pt(f.get(r, 'start')));
    w.point(11, pt(f.get(r, 'end')));
  },
  POINT(f, w, r) {
    w.tag(100, 'AcDbPoint');
    w.point(10, { x: num(f.get(r, 'x')), y: num(f.get(r, 'y')), z: num(f.get(r, 'z')) });
  },
  CIRCLE(f, w, r) {
    w.tag(100, 'AcDbCircle');
    w.point(10, pt(f.get(r, 'center')));
    w.tag(40, num(f.get(r, 'radius')));
  },
  ARC(f, w, r) {
    BODIES.CIRCLE(f, w, r);
    w.tag(100, 'AcDbArc');
    w.tag(50, num(f.get(r, 'start_angle')) * DEG);
    w.tag(51, num(f.get(r, 'end_angle')) * DEG);
  },
  ELLIPSE(f, w, r) {
    w.tag(100, 'AcDbEllipse');
    w.point(10, pt(f.get(r, 'center')));
    w.point(11, pt(f.get(r, 'sm_axis')));
    w.tag(40, num(f.get(r, 'axis_ratio'), 1));
    w.tag(41, num(f.get(r, 'start_angle')));
    w.tag(42, num(f.get(r, 'end_angle'), 2 * Math.PI));
  },
  SOLID(f, w, r) {
    w.tag(100, 'AcDbTrace');
    const z = f.get(r, 'elevation');
    for (let i = 1; i <= 4; i++) w.point(9 + i, withElevation(pt(f.get(r, 'corner' + i)), z));
  },
  TEXT(f, w, r) {
    w.tag(100, 'AcDbText');
    const vert = writeTextBody(f, w, r);
    w.tag(100, 'AcDbText');
    if (vert) w.tag(73, vert);
  },
  ATTRIB(f, w, r) {
    writeAttribute(f, w, r, 'AcDbAttribute');
  },
  ATTDEF(f, w, r) {
    writeAttribute(f, w, r, 'AcDbAttributeDefinition');
  },
  MTEXT(f, w, r) {
    w.tag(100, 'AcDbMText');
    w.point(10, pt(f.get(r, 'ins_pt')));
    w.tag(40, num(f.get(r, 'text_height')));
    w.tag(41, num(f.get(r, 'rect_width')));
    w.tag(71, num(f.get(r, 'attachment'), 1));
    w.tag(72, num(f.get(r, 'flow_dir'), 1));
    splitText(w, f.text(r, 'text') ?? '');
    writeStyle(f, w, r);
    w.point(11, pt(f.get(r, 'x_axis_dir')));
    const spacing = num(f.get(r, 'linespace_factor'));
    if (spacing) w.tag(44, spacing);
  },
  INSERT(f, w, r) {
    w.tag(100, 'AcDbBlockReference');
    if (f.get(r, 'has_attribs')) w.tag(66, 1);
    w.tag(2, refName(f, r, 'block_header', 'BLOCK_CONTROL'));
    w.point(10, pt(f.get(r, 'ins_pt')));
    const s = pt(f.get(r, 'scale'));
    if (num(s.x, 1) !== 1) w.tag(41, s.x);
    if (num(s.y, 1) !== 1) w.tag(42, s.y);
    if (num(s.z, 1) !== 1) w.tag(43, s.z);
    const rotation = num(f.get(r, 'rotation'));
    if (rotation) w.tag(50, rotation * DEG);
  },
  LWPOLYLINE(f, w, r) {
    w.tag(100, 'AcDbPolyline');
    const n = num(f.get(r, 'num_points'));
    w.tag(90, n);
    const flag = num(f.get(r, 'flag'));
    w.tag(70, (flag & 512 ? 1 : 0) | (flag & 256 ? 128 : 0));
    const width = num(f.get(r, 'const_width'));
    if (width) w.tag(43, width);
    const elevation = num(f.get(r, 'elevation'));
    if (elevation) w.tag(38, elevation);
    const heap = f.wasm.HEAPF64;
    const points = f.get(r, 'points');
    const nb = num(f.get(r, 'num_bulges'));
    const bulges = f.get(r, 'bulges');
    const nw = num(f.get(r, 'num_widths'));
    const widths = f.get(r, 'widths');
    for (let i = 0; i < n && points; i++) {
      w.tag(10, heap[(points >> 3) + 2 * i]);
      w.tag(20, heap[(points >> 3) + 2 * i + 1]);
      if (i < nw && widths) {
        const sw = heap[(widths >> 3) + 2 * i];
        const ew = heap[(widths >> 3) + 2 * i + 1];
        if (sw || ew) {
          w.tag(40, sw);
          w.tag(41, ew);
        }
      }
      if (i < nb && bulges && heap[(bulges >> 3) + i]) w.tag(42, heap[(bulges >> 3) + i]);
    }
  },
  LEADER(f, w, r) {
    w.tag(100, 'AcDbLeader');
    w.tag(3, f.nameOf(f.refField(r, 'dimstyle')));
    w.tag(71, num(f.get(r, 'arrowhead_on')));
    w.tag(72, num(f.get(r, 'path_type')));
    const n = num(f.get(r, 'num_points'));
    const points = f.get(r, 'points');
    const list = n && points ? (f.wasm.dwg_ptr_to_point3d_array(points, n)?.data ?? []) : [];
    w.tag(76, list.length);
    for (const p of list) w.point(10, p);
  },
  TOLERANCE(f, w, r) {
    w.tag(100, 'AcDbFcf');
    w.tag(3, f.nameOf(f.refField(r, 'dimstyle')));
    w.point(10, pt(f.get(r, 'ins_pt')));
    w.tag(1, f.text(r, 'text_value') ?? '');
    w.point(11, pt(f.get(r, 'x_direction')));
  },
  ARCALIGNEDTEXT(f, w, r) {
    w.tag(100, 'AcDbArcAlignedText');
    w.tag(1, f.text(r, 'text_value') ?? '');
    writeStyle(f, w, r);
  },
};

function writeDimension(f, w, r) {
  const kind = DIMENSION_TYPES[r.type] ?? 0;
  w.tag(100, 'AcDbDimension');
  const block = refName(f, r, 'block', 'BLOCK_CONTROL');
  if (block) w.tag(2, block);
  w.point(10, pt(f.get(r, 'def_pt')));
  const mid = pt(f.get(r, 'text_midpt'));
  w.point(11, withElevation(mid, f.get(r, 'elevation')));
  w.tag(70, kind | 32);
  const text = f.text(r, 'user_text');
  if (text) w.tag(1, text);
  // Before R13 a dimension names no style: it has the drawing's current one.
  const style = refName(f, r, 'dimstyle', 'DIMSTYLE_CONTROL');
  if (style || !f.preR13) w.tag(3, style || 'Standard');
  if (kind === 0 || kind === 1) {
    w.tag(100, 'AcDbAlignedDimension');
    w.point(13, pt(f.get(r, 'xline1_pt')));
    w.point(14, pt(f.get(r, 'xline2_pt')));
    if (kind === 0) {
      const angle = num(f.get(r, 'dim_rotation'));
      if (angle) w.tag(50, angle * DEG);
      w.tag(100, 'AcDbRotatedDimension');
    }
  } else if (kind === 3 || kind === 4) {
    w.tag(100, kind === 3 ? 'AcDbDiametricDimension' : 'AcDbRadialDimension');
    w.point(15, pt(f.get(r, 'first_arc_pt')));
    w.tag(40, num(f.get(r, 'leader_len')));
  } else if (kind === 6) {
    w.tag(100, 'AcDbOrdinateDimension');
    w.point(13, pt(f.get(r, 'feature_location_pt')));
    w.point(14, pt(f.get(r, 'leader_endpt')));
  } else {
    w.tag(100, kind === 2 ? 'AcDb2LineAngularDimension' : 'AcDb3PointAngularDimension');
    w.point(13, pt(f.get(r, 'xline1start_pt') ?? f.get(r, 'xline1_pt')));
    w.point(14, pt(f.get(r, 'xline1end_pt') ?? f.get(r, 'xline2_pt')));
    w.point(15, pt(f.get(r, 'xline2start_pt') ?? f.get(r, 'center_pt')));
  }
}
