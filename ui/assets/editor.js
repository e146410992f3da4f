// Annotation editor page. Boots into the language and theme of the start-up
// payload; the document, canvas and tools are built on this.
import { startPage } from './shared.js';

await startPage().catch(() => null);
document.getElementById('editor').dataset.ready = 'true';
