// A view whose own module is not plugged in yet: an empty card.
import { html } from '../shared.js';

export function render() {
  return html`<div class="card"><div class="empty"></div></div>`;
}

export const actions = {};
