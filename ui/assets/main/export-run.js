// One export at a time for the whole page: while a long one (a PDF of
// hundreds of captures) runs, its buttons say so and start nothing more.
import { t } from '../shared.js';

/** True while an export started from this page has not answered. */
export const isExporting = (ctx) => Boolean(ctx.page.exporting);

/** The label of an export button: its own, or the running text. */
export const exportLabel = (ctx, key) => t(isExporting(ctx) ? 'history.exporting' : key);

/** Runs `work` as the page's one export; does nothing while another runs. */
export async function runExport(ctx, work) {
  if (isExporting(ctx)) return;
  ctx.page.exporting = true;
  ctx.renderView();
  try {
    await work();
  } finally {
    ctx.page.exporting = false;
    ctx.renderView();
  }
}
