// Fitting the action row into the card's width.
import { root } from './state.js';

const isClipped = (label) => label.scrollWidth > label.clientWidth + 0.5;

/**
 * Keeps every button of the action row whole: where the labels do not fit
 * beside the icon buttons (long words, eight buttons in a row), labelled
 * buttons give up their labels from the last to the first and become icon
 * buttons, their label still their tooltip and accessible name.
 */
export function fitActions() {
  const row = root.querySelector('.pv-actions');
  if (!row) return;
  const labelled = [...row.querySelectorAll('.pv-labelled')];
  for (const button of labelled) button.classList.remove('btn-icon', 'pv-folded');
  for (const button of labelled.reverse()) {
    const clipped = [...row.querySelectorAll('.pv-labelled:not(.pv-folded) > span')].some(isClipped);
    if (!clipped && row.scrollWidth <= row.clientWidth) break;
    button.classList.add('btn-icon', 'pv-folded');
  }
}
