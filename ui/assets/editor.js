// Annotation editor page: one image at a time, its shapes, crop and frame,
// the stage with its gestures and keys, the export and the automatic
// redaction. Everything runs on the page's one script thread; answers that
// belong to an image no longer open are dropped by the open's tag. This
// module draws the skeleton, wires the parts under editor/ to it and opens
// the first image.
import { commands, listen, setMarkup, startPage, t } from './shared.js';
import { getCurrentWindow } from './window.js';
import { trackDragRegions } from './drag-regions.js';
import { skeletonMarkup } from './editor/markup.js';
import { rebuildOptions, refreshHeader } from './editor/bars.js';
import { onClick } from './editor/clicks.js';
import { endGesture, onDoubleClick, onPointerDown, onPointerMove, onWheel } from './editor/gestures.js';
import { HEADER_NO_DRAG, onHeaderDoubleClick, onHeaderPointerDown } from './editor/header-drag.js';
import { onKeyDown, onKeyUp } from './editor/keys.js';
import { askToDiscard, openDocument } from './editor/opening.js';
import { requestPaint } from './editor/stage-paint.js';
import { fitView } from './editor/stage-view.js';
import { finishTextEdit, sizeTextInput } from './editor/text-edit.js';
import { bindElements, root, stage, state, textInput, view } from './editor/state.js';

function build() {
  document.title = t('editor.title');
  setMarkup(root, skeletonMarkup(state.tool));
  bindElements();
  rebuildOptions();
  refreshHeader();
  root.addEventListener('click', onClick);
  const header = root.querySelector('.ed-top');
  header.addEventListener('pointerdown', onHeaderPointerDown);
  header.addEventListener('dblclick', onHeaderDoubleClick);
  trackDragRegions([header], { noDrag: HEADER_NO_DRAG });
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  stage.addEventListener('pointerdown', onPointerDown);
  stage.addEventListener('pointermove', onPointerMove);
  stage.addEventListener('pointerup', endGesture);
  stage.addEventListener('pointercancel', endGesture);
  stage.addEventListener('dblclick', onDoubleClick);
  stage.addEventListener('wheel', onWheel, { passive: false });
  textInput.addEventListener('input', sizeTextInput);
  textInput.addEventListener('blur', finishTextEdit);
  textInput.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Escape' || (event.key === 'Enter' && (event.ctrlKey || event.metaKey))) {
      event.preventDefault();
      textInput.blur();
    }
  });
  textInput.addEventListener('keyup', (event) => event.stopPropagation());
  new ResizeObserver(() => {
    if (view.fit) fitView();
    requestPaint();
  }).observe(stage);
}

async function startEditor() {
  const payload = await startPage();
  state.autoRedactSwitch = payload?.config?.privacy?.autoRedactInEditor === true;
  build();
  listen('editor:open', async ({ payload: query }) => {
    if (!(await askToDiscard())) return;
    const fresh = await commands.bootstrap().catch(() => null);
    if (fresh) state.autoRedactSwitch = fresh?.config?.privacy?.autoRedactInEditor === true;
    await openDocument(typeof query === 'string' ? query : '');
  });
  getCurrentWindow().onCloseRequested(async (request) => {
    if (!(await askToDiscard())) request.preventDefault();
  });
  await openDocument(location.search);
}

try {
  await startEditor();
} catch (error) {
  console.error(error);
}
root.dataset.ready = 'true';
