// DWG drawings older than R13 as DXF R12.
import { DwgError } from './dwgfile.mjs';

export function drawingToDxfR12(f) {
  throw new DwgError(`DWG version ${f.acadver} (before R13) is not read`);
}
