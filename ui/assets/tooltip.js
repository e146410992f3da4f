// The pages' own tooltips. Any element with a `data-tip` gets one: after a
// short rest of the pointer, or at once when the keyboard focuses it. The
// browser's `title` tooltips are not used: a page drawn inside the program's
// own frames never shows them. One tooltip element serves the whole page;
// it is placed inside the window, never catches the pointer, and describes
// its element to assistive technology while shown.

/** How long the pointer rests on an element before its tip shows. */
export const TIP_DELAY_MS = 450;
const GAP = 6; // between the element and its tip
const EDGE = 4; // between the tip and the window's edges
const TIP_ID = 'mv-tooltip';

let tip = null;
let target = null; // the element whose tip is shown
let waiting = null; // the element whose tip is about to show
let timer = 0;
let described = null; // the target's aria-describedby before the tip's id was added

const tipTarget = (node) => (node instanceof Element ? node.closest('[data-tip]') : null);
const tipText = (element) => (element.getAttribute('data-tip') || '').trim();

// A tip that only repeats text shown whole says nothing new.
function repeatsVisibleText(element, text) {
  if (element.textContent.trim() !== text) return false;
  const clipped = (node) => node.scrollWidth > node.clientWidth + 1;
  // A cut part may sit deeper than a child: a file name shortened in its middle.
  return !clipped(element) && ![...element.querySelectorAll('*')].some(clipped);
}

function describe(element) {
  if (element.getAttribute('aria-label') === tipText(element)) return;
  described = element.getAttribute('aria-describedby');
  element.setAttribute('aria-describedby', described ? `${described} ${TIP_ID}` : TIP_ID);
}

function undescribe(element) {
  if (!element.hasAttribute('aria-describedby')) return;
  if (described === null) {
    if (element.getAttribute('aria-describedby') === TIP_ID) element.removeAttribute('aria-describedby');
  } else element.setAttribute('aria-describedby', described);
  described = null;
}

// Below the element, centred on it; above when there is no room below;
// always inside the window.
function place(element) {
  const box = element.getBoundingClientRect();
  const width = tip.offsetWidth;
  const height = tip.offsetHeight;
  const maxLeft = Math.max(EDGE, window.innerWidth - width - EDGE);
  const left = Math.min(Math.max(box.left + box.width / 2 - width / 2, EDGE), maxLeft);
  let top = box.bottom + GAP;
  if (top + height > window.innerHeight - EDGE) top = box.top - GAP - height;
  top = Math.min(Math.max(top, EDGE), Math.max(EDGE, window.innerHeight - height - EDGE));
  tip.style.left = `${Math.round(left)}px`;
  tip.style.top = `${Math.round(top)}px`;
}

function show(element) {
  cancelWait();
  const text = tipText(element);
  if (!text || !element.isConnected || repeatsVisibleText(element, text)) return;
  if (target && target !== element) hideTip();
  target = element;
  tip.textContent = text;
  tip.hidden = false;
  place(element);
  tip.classList.add('show');
  describe(element);
}

function cancelWait() {
  clearTimeout(timer);
  waiting = null;
}

/** Hides the tip shown, and forgets one about to show. */
export function hideTip() {
  cancelWait();
  if (!tip || !target) return;
  undescribe(target);
  target = null;
  tip.classList.remove('show');
  tip.hidden = true;
}

function onPointerOver(event) {
  if (event.pointerType === 'touch') return;
  const element = tipTarget(event.target);
  if (element === target || element === waiting) return;
  hideTip();
  if (!element) return;
  waiting = element;
  timer = setTimeout(() => show(element), TIP_DELAY_MS);
}

function onPointerOut(event) {
  const element = target || waiting;
  if (!element || (event.relatedTarget instanceof Node && element.contains(event.relatedTarget))) return;
  if (element.contains(event.target)) hideTip();
}

function onFocusIn(event) {
  const element = tipTarget(event.target);
  if (element && element === event.target && element.matches(':focus-visible')) show(element);
}

function onFocusOut(event) {
  if (target && target === event.target) hideTip();
}

function onKeyDown(event) {
  // Esc hides the tip; the page still sees the key.
  if (event.key === 'Escape') hideTip();
}

/** Gives every element of the page with a `data-tip` its tooltip; once per page. */
export function installTooltips() {
  if (tip) return;
  tip = document.createElement('div');
  tip.id = TIP_ID;
  tip.className = 'tooltip';
  tip.setAttribute('role', 'tooltip');
  tip.hidden = true;
  document.body.append(tip);
  document.addEventListener('pointerover', onPointerOver, true);
  document.addEventListener('pointerout', onPointerOut, true);
  document.addEventListener('pointerdown', hideTip, true);
  document.addEventListener('focusin', onFocusIn, true);
  document.addEventListener('focusout', onFocusOut, true);
  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('scroll', hideTip, true);
  window.addEventListener('blur', hideTip);
  // Views redraw under the pointer: a tip outlives no element.
  new MutationObserver(() => {
    if ((target && !target.isConnected) || (waiting && !waiting.isConnected)) hideTip();
  }).observe(document.body, { childList: true, subtree: true });
}
