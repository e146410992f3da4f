// Main window page. Boots into the current language and theme; the frame
// and its views are built on this.
import { html, startPage, t } from './shared.js';

const root = document.getElementById('app');
await startPage().catch(() => null);
root.innerHTML = html`<main class="card card-pad">
  <h1 class="section-title">${t('app.name')}</h1>
  <p class="lead">${t('app.tagline')}</p>
</main>`;
root.setAttribute('aria-busy', 'false');
