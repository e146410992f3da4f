// Undo and redo of one document: whole snapshots, the newest last.

export class EditHistory {
  constructor(limit = 100) {
    this.limit = limit;
    this.past = [];
    this.future = [];
  }

  /** Records the state before a change; a new change forgets what was undone. */
  push(snapshot) {
    this.past.push(snapshot);
    while (this.past.length > this.limit) this.past.shift();
    this.future = [];
  }

  /** The state before the last change, or null; `current` becomes redoable. */
  undo(current) {
    if (this.past.length === 0) return null;
    const snapshot = this.past.pop();
    this.future.push(current);
    return snapshot;
  }

  /** The state the last undo left, or null; `current` becomes undoable. */
  redo(current) {
    if (this.future.length === 0) return null;
    const snapshot = this.future.pop();
    this.past.push(current);
    return snapshot;
  }

  canUndo() {
    return this.past.length > 0;
  }

  canRedo() {
    return this.future.length > 0;
  }
}

/**
 * One open image's document with its history and counters. Every recorded
 * change, recorded drag, undo and redo counts as one edit; the counter never
 * goes down, so unsaved changes exist until an export catches up with it.
 */
export class EditSession {
  constructor(doc, { limit = 100, clone = structuredClone } = {}) {
    this.doc = doc;
    this.clone = clone;
    this.history = new EditHistory(limit);
    this.edits = 0;
    this.savedMark = 0;
    let top = 0;
    for (const shape of doc.shapes) if (shape.id > top) top = shape.id;
    this.nextId = top + 1;
  }

  /** A fresh id; ids are never given twice while the image is open. */
  takeId() {
    const id = this.nextId;
    this.nextId += 1;
    return id;
  }

  /** One undo step: `mutate(doc)` changes the document in place. */
  commitChange(mutate) {
    this.history.push(this.clone(this.doc));
    mutate(this.doc);
    this.edits += 1;
  }

  /** A drag that changed the document live since `snapshot` was taken. */
  recordDrag(snapshot) {
    this.history.push(snapshot);
    this.edits += 1;
  }

  /** True when a snapshot came back. */
  undo() {
    return this.restore(this.history.undo(this.clone(this.doc)));
  }

  redo() {
    return this.restore(this.history.redo(this.clone(this.doc)));
  }

  restore(snapshot) {
    if (!snapshot) return false;
    this.doc = snapshot;
    this.edits += 1;
    return true;
  }

  hasUnsaved() {
    return this.edits !== this.savedMark;
  }

  /** Marks the edits up to `counter` (taken when an export began) as saved. */
  markSaved(counter) {
    this.savedMark = counter;
  }
}
