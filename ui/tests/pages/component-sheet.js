// Every shared component once, for looking at both themes.
import { ICON_NAMES, applyTheme, html, icon } from '/assets/shared.js';

applyTheme(new URLSearchParams(location.search).get('theme') || 'system');
document.getElementById('app').innerHTML =
  html`<div class="sheet" style="display: flex; flex-direction: column; gap: 16px; padding: 20px 20px 80px; max-width: 920px">
  <div class="actions">
    <button class="btn">${icon('copy')} Copy</button>
    <button class="btn btn-primary">${icon('save')} Save</button>
    <button class="btn btn-ghost">Ghost</button>
    <button class="btn btn-danger">${icon('trash')} Delete</button>
    <button class="btn btn-sm">Small</button>
    <button class="btn btn-icon" title="Pin">${icon('pin')}</button>
    <button class="btn btn-ghost btn-icon btn-sm" title="Close">${icon('x', 16)}</button>
    <button class="btn" disabled>Disabled</button>
    <span class="kbd-group"><kbd>Ctrl</kbd><kbd>Shift</kbd><span class="kbd">S</span></span>
  </div>
  <section class="card">
    <div class="row">
      <div class="row-text">
        <div class="row-title">Launch at startup</div>
        <div class="row-desc">Start Mirvane when Windows starts.</div>
        <div class="row-status ok">${icon('check', 14)} Active</div>
      </div>
      <div class="row-control"><button class="switch" role="switch" aria-checked="true"></button><button class="switch" role="switch" aria-checked="false"></button></div>
    </div>
    <div class="row">
      <div class="row-text"><div class="row-title row-title-icon">${icon('sliders', 16)} Theme</div><div class="row-status warn">${icon('alert', 14)} Warning</div></div>
      <div class="row-control">
        <div class="segmented" role="radiogroup"><button role="radio" aria-checked="true">${icon('monitor', 14)} System</button><button role="radio" aria-checked="false">Light</button><button role="radio" aria-checked="false">Dark</button></div>
      </div>
    </div>
    <div class="row">
      <div class="row-text"><div class="row-title">Folder</div><span class="path"><bdi>C:\\Users\\someone\\Pictures\\Screenshots\\very\\deep\\folder\\final-name</bdi></span> <span class="hint">{yyyy}{MM}{dd}</span></div>
      <div class="row-control"><select class="select"><option>Image</option></select><input class="input input-sm mono" value="Screenshot_{yyyy}" /></div>
    </div>
    <div class="row">
      <div class="row-text"><div class="row-title">Region</div><div class="row-status err">${icon('x', 14)} Hotkey already in use</div></div>
      <div class="row-control"><button class="hotkey-btn"><kbd>PrintScreen</kbd></button><button class="hotkey-btn recording"><span>Press keys…</span></button></div>
    </div>
  </section>
  <div class="actions">
    <span class="chip">${icon('tag', 14)}<span>bug-report</span></span>
    <span class="chip chip-static">${icon('folder', 14)}<span>Quick collection</span><button class="chip-x">${icon('x', 12)}</button></span>
    <span class="badge badge-ok">Saved</span>
    <span class="spinner"></span>
    <div class="progress"><i style="width: 60%"></i></div>
  </div>
  <div class="banner">${icon('alert')}<p>The Snipping Tool holds PrintScreen.</p><button class="btn btn-sm">Fix</button></div>
  <div class="card"><div class="tabs"><button aria-selected="true">Details</button><button aria-selected="false">Text</button></div>
    <div class="card-pad"><dl class="meta-list"><dt>Size</dt><dd>1920 × 1080</dd><dt>App</dt><dd>Code.exe</dd></dl>
    <div class="thumb"></div></div></div>
  <div class="card empty"><div class="empty-icon">${icon('history', 28)}</div><p>No captures yet</p></div>
  <div class="dlg-panel"><h3 class="dlg-title">Export</h3><div class="dlg-options"><button class="dlg-option">${icon('file')}<span>PDF<small>One page per capture</small></span></button></div>
    <div class="dlg-actions"><button class="btn">Cancel</button><button class="btn btn-primary">OK</button></div></div>
  <div class="card card-pad actions">${ICON_NAMES.map((name) => html`<span title="${name}">${icon(name, 22)}</span>`)}</div>
  <div id="toast" class="toast show" role="status">Copied to the clipboard</div>
</div>`;
document.getElementById('app').dataset.ready = 'true';
