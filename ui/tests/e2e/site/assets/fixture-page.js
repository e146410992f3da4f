// Exposes the page side of the host to the browser tests.
import * as shell from '/assets/shell.js';
import { getCurrentWindow } from '/assets/window.js';

const received = [];
window.mvTest = {
  shell,
  window: getCurrentWindow(),
  received,
  listenAll(names) {
    return Promise.all(names.map((name) => shell.listen(name, (event) => received.push(event))));
  },
};
document.body.dataset.ready = 'yes';
