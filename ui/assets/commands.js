// The native commands, one method each. A method puts its arguments, in
// order, under their keys into one JSON object; an argument left out is
// left out of the object too, so the native side applies its default.

// method name, command name, argument keys
const TABLE = [
  ['bootstrap', 'get_bootstrap'],
  ['saveConfig', 'save_config', 'config'],
  ['resetHotkeys', 'reset_hotkeys'],
  ['suspendHotkeys', 'suspend_hotkeys', 'suspend'],
  ['capture', 'capture', 'mode'],
  ['getCapture', 'get_capture', 'id'],
  ['copy', 'capture_copy', 'id'],
  ['save', 'capture_save', 'id'],
  ['saveAs', 'capture_save_as', 'id', 'path'],
  ['deleteFile', 'capture_delete_file', 'id'],
  ['reveal', 'capture_reveal', 'id'],
  ['openFolder', 'open_folder', 'kind'],
  ['openExternal', 'open_external', 'target'],
  ['closePreview', 'close_preview'],
  ['copyText', 'copy_text', 'text'],
  ['diagnostics', 'diagnostics'],
  ['previewFileName', 'preview_file_name', 'pattern'],
  ['captureDelayed', 'capture_delayed', 'mode', 'seconds'],
  ['pin', 'capture_pin', 'id'],
  ['pinsCloseAll', 'pins_close_all'],
  ['pinsRelease', 'pins_release'],
  ['history', 'history_list', 'query'],
  ['historyStats', 'history_stats'],
  ['startupNotices', 'startup_notices'],
  ['historyCopy', 'history_copy', 'id'],
  ['historyPin', 'history_pin', 'id'],
  ['historyFavorite', 'history_favorite', 'id', 'favorite'],
  ['historyTags', 'history_tags', 'id', 'tags'],
  ['historyDelete', 'history_delete', 'id'],
  ['historyReveal', 'history_reveal', 'id'],
  ['historySaveAs', 'history_save_as', 'id', 'path'],
  ['historyClear', 'history_clear', 'includeFavorites'],
  ['onboarding', 'onboarding', 'step'],
  ['historyBulk', 'history_bulk', 'ids', 'action'],
  ['historyExportPdf', 'history_export_pdf', 'ids', 'path'],
  ['historyExportFolder', 'history_export_folder', 'ids', 'dir'],
  ['historyCopyFiles', 'history_copy_files', 'ids'],
  ['editCapture', 'editor_open', 'capture'],
  ['editHistory', 'editor_open', 'history'],
  ['historyBugReport', 'history_bug_report', 'ids', 'path'],
  ['collectionCreate', 'collection_create', 'name', 'ids'],
  ['collectionRename', 'collection_rename', 'id', 'name'],
  ['collectionDelete', 'collection_delete', 'id'],
  ['collectionAdd', 'collection_add', 'id', 'ids'],
  ['collectionRemove', 'collection_remove', 'id', 'ids'],
  ['collectionsOf', 'collections_of', 'id'],
  ['captureToCollection', 'capture_to_collection', 'id', 'collection'],
  ['collectionExport', 'collection_export', 'id', 'format', 'path'],
  ['historySetEdit', 'history_set_edit', 'id', 'base', 'doc'],
  ['historyEditState', 'history_edit_state', 'id'],
  ['gifInfo', 'gif_info', 'id'],
  ['gifCopy', 'gif_copy', 'id'],
  ['gifReveal', 'gif_reveal', 'id'],
  ['gifDelete', 'gif_delete', 'id'],
  ['gifSaveAs', 'gif_save_as', 'id', 'path'],
  ['gifStop', 'gif_stop'],
  ['stepsState', 'steps_state'],
  ['stepsStart', 'steps_start'],
  ['stepsStop', 'steps_stop'],
  ['stepsSetText', 'steps_set_text', 'uid', 'text'],
  ['stepsSetTitle', 'steps_set_title', 'title'],
  ['stepsDelete', 'steps_delete', 'uid'],
  ['stepsMove', 'steps_move', 'uid', 'up'],
  ['stepsDiscard', 'steps_discard'],
  ['stepsExport', 'steps_export', 'format', 'path'],
  ['privacyClearText', 'privacy_clear_text'],
  ['ocrCapture', 'ocr_capture', 'id'],
  ['ocrHistory', 'ocr_history', 'id', 'force'],
  ['ocrLanguages', 'ocr_languages'],
  ['openTextAction', 'open_text_action', 'kind', 'value'],
];

/** The command of the editor's export, which sends raw bytes through `invoke`. */
export const EDITOR_EXPORT = 'editor_export';

/** The command object over an `invoke(name, args)` function. */
export function makeCommands(invoke) {
  const commands = {};
  for (const [method, command, ...keys] of TABLE) {
    commands[method] = (...values) => {
      const args = {};
      keys.forEach((key, i) => {
        if (values[i] !== undefined) args[key] = values[i];
      });
      return invoke(command, args);
    };
  }
  commands.ocrHistory = (id, force = false) => invoke('ocr_history', { id, force });
  commands.openTextAction = (action) => invoke('open_text_action', { kind: action?.kind, value: action?.value });
  return Object.freeze(commands);
}
