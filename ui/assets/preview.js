// Preview card page. Boots into the language and theme of the start-up
// payload; the card's views are built on this.
import { startPage } from './shared.js';

await startPage().catch(() => null);
document.getElementById('preview').dataset.ready = 'true';
