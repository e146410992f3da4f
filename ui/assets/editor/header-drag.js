// The header as the window's title bar. It moves the window, and a double
// click on it maximises; its buttons and the frame pop-over are not part of
// the drag region. A frame that draws the page does both itself, from the
// regions the page reports.
import { getCurrentWindow } from '../window.js';

export const HEADER_NO_DRAG = 'button, .ed-pop';
const onDragRegion = (event) => event.target.closest('.ed-top') && !event.target.closest(HEADER_NO_DRAG);

export function onHeaderPointerDown(event) {
  if (event.button !== 0 || !onDragRegion(event)) return;
  getCurrentWindow()
    .startDragging()
    .catch(() => null);
}

export function onHeaderDoubleClick(event) {
  if (!onDragRegion(event)) return;
  getCurrentWindow()
    .toggleMaximize()
    .catch(() => null);
}
