// DXF tags written into one growing buffer: a group code line, then its value line.

/// Collects "code\nvalue\n" pairs. Texts of drawings older than 2007 are byte strings (each
/// character one byte of the drawing's code page) and are written as those bytes; newer
/// drawings' texts are Unicode and written as UTF-8, as DXF of those versions is.
export class TagWriter {
  constructor(encoding) {
    this.encoding = encoding;
    this.parts = [];
    this.pending = '';
  }

  /// A tag of any type: numbers in their shortest exact form, texts as they are.
  tag(code, value) {
    let text;
    if (typeof value === 'number') {
      text = Number.isFinite(value) ? formatNumber(code, value) : '0';
    } else if (typeof value === 'bigint') {
      text = value.toString(16).toUpperCase();
    } else {
      // A line end inside a value would split the tag in two.
      text = String(value ?? '').replace(/\r?\n/g, ' ');
    }
    this.pending += code + '\n' + text + '\n';
    if (this.pending.length > 65536) this.flush();
  }

  /// A handle tag; null and 0 write "0".
  handle(code, h) {
    this.tag(code, h ? BigInt(h).toString(16).toUpperCase() : '0');
  }

  point(code, p, withZ = true) {
    if (!p) p = { x: 0, y: 0, z: 0 };
    this.tag(code, p.x ?? 0);
    this.tag(code + 10, p.y ?? 0);
    if (withZ) this.tag(code + 20, p.z ?? 0);
  }

  flush() {
    if (this.pending) this.parts.push(Buffer.from(this.pending, this.encoding));
    this.pending = '';
  }

  buffer() {
    this.flush();
    return Buffer.concat(this.parts);
  }
}

// Integer groups must not carry a decimal point, real groups may be written shortest.
function formatNumber(code, value) {
  if (isIntegerCode(code)) return String(Math.trunc(value));
  return String(value);
}

export function isIntegerCode(code) {
  return (code >= 60 && code <= 99) || (code >= 160 && code <= 179) ||
         (code >= 270 && code <= 299) || (code >= 370 && code <= 389) ||
         (code >= 400 && code <= 409) || (code >= 420 && code <= 459) ||
         (code >= 1060 && code <= 1071);
}
