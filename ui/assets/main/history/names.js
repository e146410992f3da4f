// The file names the history and steps views propose in save dialogs.

// Every run of the characters Windows forbids in a file name becomes one "_".
const FORBIDDEN_RUN = /[\\/:*?"<>|]+/g;

/**
 * A name cleaned of forbidden characters and cut to 60 UTF-16 units, or the
 * fallback when nothing is left. A cut never splits a surrogate pair: half a
 * character would make the name unusable on the native side.
 */
export function fileBase(name, fallback) {
  let base = String(name ?? '').replace(FORBIDDEN_RUN, '_');
  if (base.length > 60) {
    const end = /[\uD800-\uDBFF]/.test(base[59]) ? 59 : 60;
    base = base.slice(0, end);
  }
  return base || fallback;
}

/** The last part of a path, after its last backslash or slash. */
export function lastPathPart(path) {
  const text = String(path ?? '');
  return text.slice(Math.max(text.lastIndexOf('\\'), text.lastIndexOf('/')) + 1);
}

/** "pdf" for the PDF formats, "zip" for every archive. */
export const extensionOf = (format) => (format === 'pdf' ? 'pdf' : 'zip');

/** The save dialog's options for a name and its extension. */
export function saveOptions(defaultPath, extension) {
  return { defaultPath, filters: [{ name: extension.toUpperCase(), extensions: [extension] }] };
}

const SUFFIX = { pdf: '', md: '_markdown', html: '_web' };

/** A collection export: "a/b:c" as md → "a_b_c_markdown.zip". */
export function collectionExportName(name, format) {
  return `${fileBase(name, 'collection')}${SUFFIX[format] ?? ''}.${extensionOf(format)}`;
}

/** A step guide export: "a/b:c" as html → "a_b_c.zip". */
export function stepsExportName(title, format) {
  return `${fileBase(title, 'steps')}.${extensionOf(format)}`;
}

const pad = (n) => String(n).padStart(2, '0');

/** "bug-report_20260203_090507.zip" for 09:05:07 on 3 February 2026, local time. */
export function bugReportName(now = new Date()) {
  const date = `${String(now.getFullYear()).padStart(4, '0')}${pad(now.getMonth() + 1)}${pad(now.getDate())}`;
  const time = `${pad(now.getHours())}${pad(now.getMinutes())}${pad(now.getSeconds())}`;
  return `bug-report_${date}_${time}.zip`;
}

/** The PDF of the picked captures: "Mirvane_<count>.pdf". */
export const bulkPdfName = (count) => `Mirvane_${count}.pdf`;

/** One capture saved elsewhere: "Mirvane_<id>.png". */
export const saveAsName = (id) => `Mirvane_${id}.png`;
