// The automatic redaction: the open image's text is read, and what looks
// sensitive and is not yet covered gets a mosaic, in one undo step.
import { commands, errorText, t, toast } from '../shared.js';
import { cellFor, countKinds, redactAreas, uncoveredAreas } from './redaction.js';
import { commitChange } from './changes.js';
import { $, state } from './state.js';

export function setRedactBusy(busy) {
  $('btn-redact').disabled = busy;
}

export async function autoRedact() {
  if (state.redaction || !state.session) return;
  const run = { session: state.session };
  state.redaction = run;
  setRedactBusy(true);
  toast(t('redact.working'));
  try {
    let answer = null;
    if (state.source?.capture !== undefined) answer = await commands.ocrCapture(state.source.capture);
    else if (state.baseHistoryId !== null) answer = await commands.ocrHistory(state.baseHistoryId, true);
    // Boxes are pixels of the image they were read from; a newer image drops them.
    if (state.session !== run.session) return;
    const found = redactAreas(answer?.lines);
    const areas = uncoveredAreas(found, run.session.doc.shapes);
    if (areas.length === 0) {
      toast(t(found.length ? 'redact.already' : 'redact.none'));
      return;
    }
    const shapes = areas.map((area) => ({
      id: run.session.takeId(),
      type: 'pixelate',
      color: '#000000',
      width: 2,
      box: area.box,
      cell: cellFor(area.box),
    }));
    commitChange((d) => d.shapes.push(...shapes));
    const detail = countKinds(areas)
      .map(([kind, n]) => `${t(`redact.kind.${kind}`)} ${n}`)
      .join(', ');
    toast(t('redact.done', { n: shapes.length, detail }));
  } catch (error) {
    if (state.session === run.session) toast(errorText(error, 'ocr.failed'), 'error');
  } finally {
    if (state.redaction === run) {
      state.redaction = null;
      setRedactBusy(false);
    }
  }
}
