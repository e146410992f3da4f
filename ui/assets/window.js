// The window that shows this page: its label, focus and close events, and
// the few operations a page may ask of it (drag, maximise, destroy, its
// drag regions).
//
// Window events arrive on the page's event stream under reserved names:
//   "mv-window:focus"            payload true (focused) or false (blurred)
//   "mv-window:close-requested"  the user asked to close the window
import { listen, shellCall, windowLabel } from './shell.js';

class CloseRequest {
  constructor() {
    this.prevented = false;
  }
  preventDefault() {
    this.prevented = true;
  }
  isPreventDefault() {
    return this.prevented;
  }
}

class PageWindow {
  constructor(label) {
    this.label = label;
  }

  /** Calls `handler(focused)` on every focus change; resolves with the stop function. */
  onFocusChanged(handler) {
    return listen('mv-window:focus', (event) => handler({ payload: event.payload === true }));
  }

  /**
   * Calls `handler(request)` when the user asks to close the window. Unless
   * the handler calls `request.preventDefault()`, the window is destroyed
   * once the handler has finished.
   */
  onCloseRequested(handler) {
    return listen('mv-window:close-requested', async () => {
      const request = new CloseRequest();
      try {
        await handler(request);
      } catch (error) {
        console.error(error);
      }
      if (!request.prevented) await this.destroy();
    });
  }

  startDragging() {
    return shellCall('window.startDragging');
  }

  /**
   * Tells the frame where a press moves the window: `{ areas, holes }`,
   * lists of `{ x, y, width, height }` in CSS pixels of the viewport.
   */
  setDragRegions(regions) {
    return shellCall('window.setDragRegions', regions);
  }

  toggleMaximize() {
    return shellCall('window.toggleMaximize');
  }

  destroy() {
    return shellCall('window.destroy');
  }
}

const current = new PageWindow(windowLabel);

/** The window showing this page. */
export function getCurrentWindow() {
  return current;
}
