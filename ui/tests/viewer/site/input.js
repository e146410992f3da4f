// Records what reaches the page, for the viewer's input tests.
window.recorded = [];
const keep = (event) => {
  const entry = { type: event.type, target: event.target?.id || event.target?.nodeName || '' };
  if ('clientX' in event)
    Object.assign(entry, {
      x: event.clientX,
      y: event.clientY,
      button: event.button,
      buttons: event.buttons,
      detail: event.detail,
    });
  if ('deltaY' in event) Object.assign(entry, { deltaX: event.deltaX, deltaY: event.deltaY });
  if ('key' in event)
    Object.assign(entry, { key: event.key, code: event.code, repeat: event.repeat, location: event.location });
  if ('ctrlKey' in event) Object.assign(entry, { ctrl: event.ctrlKey, shift: event.shiftKey, alt: event.altKey });
  if ('data' in event) Object.assign(entry, { data: event.data, inputType: event.inputType });
  window.recorded.push(entry);
};
for (const type of [
  'mousedown',
  'mouseup',
  'click',
  'dblclick',
  'mousemove',
  'wheel',
  'keydown',
  'keyup',
  'input',
  'compositionstart',
  'compositionupdate',
  'compositionend',
  'focus',
  'blur',
]) {
  window.addEventListener(type, keep, { capture: true });
}
document.getElementById('own').addEventListener('keydown', (event) => {
  if (event.ctrlKey && event.key.toLowerCase() === 'c') {
    event.preventDefault();
    window.recorded.push({ type: 'own-copy' });
  }
});
document.body.dataset.ready = 'yes';
