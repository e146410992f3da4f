// The bug report of one or more captures, from the detail panel and the bulk bar.
import { commands, errorText, saveDialog, t, toast } from '../../shared.js';
import { bugReportName, lastPathPart, saveOptions } from './names.js';

/** Asks where to save, then writes the report; nothing for no ids. */
export async function saveBugReport(ids) {
  if (!ids.length) return;
  const path = await saveDialog(saveOptions(bugReportName(new Date()), 'zip'));
  if (typeof path !== 'string') return;
  toast(t('history.bugReportWorking'));
  try {
    const written = await commands.historyBugReport(ids, path);
    toast(t('history.bugReportSaved', { name: lastPathPart(written) }));
  } catch (error) {
    toast(errorText(error), 'error');
  }
}
