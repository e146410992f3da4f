// The history route: the list with its toolbar, the detail panel of the
// selected capture, the bulk and collection bars, and the compare overlay.
import { bulkActions, bulkBarHtml, collectionBarHtml } from './bulk.js';
import { detailActions, detailHtml, detailOpened } from './detail.js';
import { historyState, listActions, listInputs, onReloaded, reloadHistory, renderHistory } from './list.js';
import { createHistoryState, findItem } from './state.js';

// A detail opened from elsewhere (the home view's recent captures) starts
// its loads once the list holds the capture.
onReloaded((ctx, state) => {
  if (state.selected === null) state.detailFor = null;
  else if (state.selected !== state.detailFor && findItem(state, state.selected)) detailOpened(ctx, state.selected);
});

export const createState = createHistoryState;

export function render(ctx) {
  return renderHistory(ctx, {
    detail: (state, item) => detailHtml(state, item, ctx.store.data?.ocrEngine),
    bulkBar: (state) => bulkBarHtml(ctx, state),
    collectionBar: (state) => collectionBarHtml(ctx, state),
  });
}

export function load(ctx) {
  historyState(ctx);
  return reloadHistory(ctx);
}

export const actions = {
  ...listActions(detailOpened),
  ...detailActions,
  ...bulkActions,
  'h-close': (ctx) => {
    const state = historyState(ctx);
    state.selected = null;
    state.detailFor = null;
    ctx.renderView();
  },
};

export const inputs = listInputs;
