// The drag regions a page tells its window: where a press moves the window
// as its title bar does, and a double click maximises it. A frame that
// draws the page answers its own hit test with them, so such presses never
// reach the page; the page keeps them current as its layout changes.
import { getCurrentWindow } from './window.js';

const rectOf = (element) => {
  const r = element.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
};
const shown = (rect) => rect.width > 0 && rect.height > 0;

// The controls within `area`, less those inside another one.
const controls = (area, noDrag) =>
  [...area.querySelectorAll(noDrag)].filter((element) => !element.parentElement.closest(noDrag));

/**
 * The rectangles of `areas` and, as holes, those of the elements within
 * them that match `noDrag` (their controls), in CSS pixels of the viewport.
 */
export function measureDragRegions(areas, noDrag) {
  return {
    areas: areas.map(rectOf).filter(shown),
    holes: areas.flatMap((area) => controls(area, noDrag).map(rectOf)).filter(shown),
  };
}

/**
 * Reports the regions of `areas` now and after every change that may move
 * them (a resize, content or attributes changing within), until `signal`
 * aborts. A report the window did not take is sent again with the next one.
 */
export function trackDragRegions(areas, { noDrag, signal } = {}) {
  let last = '';
  let timer = null;
  const resizes = new ResizeObserver(() => queue());
  const observeSizes = () => {
    resizes.disconnect();
    for (const area of areas) {
      resizes.observe(area);
      for (const control of controls(area, noDrag)) resizes.observe(control);
    }
  };
  const report = () => {
    timer = null;
    if (signal?.aborted) return;
    const regions = measureDragRegions(areas, noDrag);
    const text = JSON.stringify(regions);
    if (text === last) return;
    last = text;
    getCurrentWindow()
      .setDragRegions(regions)
      .catch(() => {
        if (last === text) last = '';
      });
  };
  function queue() {
    if (timer === null && !signal?.aborted) timer = setTimeout(report, 0);
  }
  const mutations = new MutationObserver(() => {
    observeSizes();
    queue();
  });
  for (const area of areas)
    mutations.observe(area, { subtree: true, childList: true, attributes: true, characterData: true });
  observeSizes();
  window.addEventListener('resize', queue, { signal });
  document.fonts?.ready.then(queue);
  signal?.addEventListener('abort', () => {
    resizes.disconnect();
    mutations.disconnect();
    clearTimeout(timer);
  });
  queue();
}
